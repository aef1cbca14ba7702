/*
 * Turns a reported text into a showable one; padding is trimmed from the end before any character
 * is replaced.
 */
#include "core/base/ShownField.h"

namespace quelnet {

namespace {

bool ControlCharacter(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString ShownField(const QString& field) {
    qsizetype end = field.size();
    // For example, "AB\0 \0" keeps "AB", and "A\0B" becomes "A B".
    while (end > 0 && (field[end - 1] == QChar(0) || field[end - 1] == u' '))
        --end;
    QString shown = field.left(end);
    for (QChar& c : shown) {
        if (c == QChar(0))
            c = u' ';
        else if (ControlCharacter(c.unicode()))
            c = u'?';
    }
    return shown;
}

} // namespace quelnet
