#pragma once
// Opening the display: Qt ends a program that finds no display (no DISPLAY or
// WAYLAND_DISPLAY, an X server that cannot be reached) with an abort after a
// few lines of its own about platform plugins. While a DisplayGuard lives,
// that ending is one line on standard error that says what is missing, and
// exit status 1; the other messages of the start are held and passed on when
// the display opened.
#include <QtMessageHandler>

namespace quelnet {

class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

private:
    QtMessageHandler m_previous;
};

} // namespace quelnet
