/*
 * Reads a named circuit through the device link, trying the digital kind before the analog one and
 * caching the kind that answered. It also formats analog values as short decimals for text and
 * JSON.
 */
#include "cli/CircuitReader.h"

#include "cli/CliTexts.h"

#include "core/base/InterfaceTexts.h"

#include <charconv>

namespace quelnet::cli {

QString AnalogText(float value) {
    // The float's own shortest form, not that of the double it widens to
    // (11.3f is 11.300000190734863 as a double).
    char digits[64];
    // With the fixed format and no precision given, to_chars writes the shortest digits that read
    // back as the same float.
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    return QString::fromLatin1(digits, end - digits);
}

QJsonValue AnalogJson(float value) {
    // Reading that short text back as a double gives 11.3 for 11.3f.
    return QJsonValue(AnalogText(value).toDouble());
}

bool IsMissingCircuit(const QString& error, bool analog) {
    return error.startsWith(Pl(analog ? lt::NoAnalogCircuit : lt::NoDigitalCircuit));
}

QString CircuitValue::Text() const {
    if (analog)
        return AnalogText(value);
    return Tx(on ? txt::StateOn : txt::StateOff);
}

QJsonValue CircuitValue::Json() const {
    return analog ? AnalogJson(value) : QJsonValue(on);
}

QString CircuitValue::KindKey() const {
    return analog ? QStringLiteral("analog") : QStringLiteral("digital");
}

CircuitValue CircuitReader::ReadAs(const QString& name, bool analog) {
    CircuitValue v;
    v.analog = analog;
    v.ok = analog ? m_io.GetInpAnal(m_target.host, m_target.port, m_password, name, m_point, v.value)
                  : m_io.GetInpDigi(m_target.host, m_target.port, m_password, name, m_point, v.on);
    if (!v.ok) {
        v.error = m_io.GetLastError();
        v.missing = IsMissingCircuit(v.error, analog);
    }
    return v;
}

CircuitValue CircuitReader::Read(const QString& name) {
    // A cached kind gets a single read. An unknown name is read as digital, then as analog only
    // when the digital read reports the circuit missing, and the kind is cached only after a
    // success.
    if (const auto known = m_analog.constFind(name); known != m_analog.constEnd())
        return ReadAs(name, *known);
    CircuitValue v = ReadAs(name, false);
    if (v.missing)
        v = ReadAs(name, true);
    if (v.ok) {
        m_analog.insert(name, v.analog);
    } else if (v.missing) {
        v.error = Tx(txt::NoSuchCircuit).arg(name) + QStringLiteral(" (%1 ).").arg(m_target.Text());
    }
    return v;
}

} // namespace quelnet::cli
