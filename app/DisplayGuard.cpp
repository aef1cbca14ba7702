/*
 * Installs Hold as the Qt message handler while the guard lives: a fatal message ends the process
 * at once with status 1 and one line on standard error showing DISPLAY and WAYLAND_DISPLAY, and
 * every other message is copied into a process-wide list. The destructor puts the previous handler
 * back and replays the list in order through qt_message_output.
 */
#include "app/DisplayGuard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <unistd.h>

namespace quelnet {

namespace {

// The context strings are copied into owned byte arrays, so the replay does not depend on pointers
// that were handed to the handler call.
struct HeldMessage {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};

QList<HeldMessage>& Held() {
    static QList<HeldMessage> held;
    return held;
}

QByteArray Variable(const char* name) {
    const QByteArray value = qgetenv(name);
    // An unset or empty variable gets fixed wording; a set one is shown in double quotes.
    return value.isEmpty() ? QByteArrayLiteral("nie ustawiona") : '"' + value + '"';
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray line = "quelnet: nie można otworzyć okna: brak dostępu do ekranu (DISPLAY " +
                                Variable("DISPLAY") + ", WAYLAND_DISPLAY " + Variable("WAYLAND_DISPLAY") +
                                "). Tylko --help i --version działają bez ekranu.\n";
        // Written straight to stderr, not through Qt logging, since this function is the installed
        // handler; _exit skips atexit handlers and static destructors.
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        ::_exit(1);
    }
    Held().append({type, context.category, context.file, context.function, context.line, text});
}

} // namespace

DisplayGuard::DisplayGuard() : m_previous(qInstallMessageHandler(Hold)) {}

DisplayGuard::~DisplayGuard() {
    qInstallMessageHandler(m_previous);
    // std::exchange leaves the list empty, so a later guard does not replay these messages again.
    for (const HeldMessage& m : std::exchange(Held(), {})) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}

} // namespace quelnet
