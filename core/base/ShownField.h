#pragma once
// Texts a controller reports about itself (version, build, serial number,
// language) hold whatever bytes it sends: an erased serial number is eight
// 0xFF bytes, a field may carry anything after its zero byte. ShownField makes
// such a text fit to show in a window, on a terminal, in a log line or a JSON
// value: the padding at its end (zero bytes and blanks) goes, a zero byte
// inside becomes a blank, and every other control character (C0, DEL and the
// C1 range 0x80-0x9F, which a terminal may take for the start of an escape
// sequence) becomes '?'. Other characters stay as they are (0xFF shows as ÿ).
#include <QString>

namespace quelnet {

QString ShownField(const QString& field);

} // namespace quelnet
