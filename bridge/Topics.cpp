/*
 * Builds every topic name from the settings' prefix, formats state payloads, checks incoming
 * commands against a circuit, and assembles Home Assistant discovery messages. The topic builders
 * are shared: Discovery points each entity at the same state, set and availability topics that
 * StateTopic, SetTopic, AvailabilityTopic and BridgeStatusTopic give the publisher, and
 * SplitSetTopic reverses SetTopic for the messages SetPattern subscribes to. ParseCommand and the
 * payload functions use the same ON/OFF words that the discovery configuration declares.
 */
#include "bridge/Topics.h"

#include "core/base/ProgramVersion.h"
#include "core/base/ShownField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cmath>

// The project's home page (cmake/Install.cmake), named in the origin of
// every entity; empty: none.
#ifndef QUELNET_HOMEPAGE
#define QUELNET_HOMEPAGE ""
#endif

namespace quelnet::bridge {

namespace {

// Topic prefixes may hold '/'; identifiers may not.
QString Flat(const QString& s) {
    // Example: prefix "home/quelnet" becomes "home_quelnet".
    QString out = s;
    out.replace(u'/', u'_');
    return out;
}

// The Home Assistant component follows the two flags: analog output number, analog input sensor,
// digital output switch, digital input binary_sensor.
QString Component(const CircuitConfig& c) {
    if (c.analog)
        return c.output ? QStringLiteral("number") : QStringLiteral("sensor");
    return c.output ? QStringLiteral("switch") : QStringLiteral("binary_sensor");
}

} // namespace

QString StateTopic(const BridgeSettings& s, const QString& controller, const QString& circuit) {
    return s.prefix + u'/' + controller + u'/' + circuit + QStringLiteral("/state");
}

QString SetTopic(const BridgeSettings& s, const QString& controller, const QString& circuit) {
    return s.prefix + u'/' + controller + u'/' + circuit + QStringLiteral("/set");
}

// Each '+' matches exactly one level, the controller and the circuit, matching the three parts
// SplitSetTopic accepts.
QString SetPattern(const BridgeSettings& s) {
    return s.prefix + QStringLiteral("/+/+/set");
}

QString AvailabilityTopic(const BridgeSettings& s, const QString& controller) {
    return s.prefix + u'/' + controller + QStringLiteral("/availability");
}

// Without a shard: PREFIX/bridge/status; with shard "2of3": PREFIX/bridge/2of3/status.
QString BridgeStatusTopic(const BridgeSettings& s) {
    // Bridges sharing the controllers of one configuration each have their own.
    return s.prefix + (s.shard.isEmpty() ? QStringLiteral("/bridge/status") : QStringLiteral("/bridge/") + s.shard + QStringLiteral("/status"));
}

// The output strings are written only when the topic matches. Example: prefix "home", topic
// "home/plc_502/R1/set" gives controller "plc_502" and circuit "R1"; "home/plc_502/R1/state" or
// "home/plc_502/set" give false.
bool SplitSetTopic(const BridgeSettings& s, const QString& topic, QString* controller, QString* circuit) {
    const QString head = s.prefix + u'/';
    if (!topic.startsWith(head))
        return false;
    const QStringList parts = topic.mid(head.size()).split(u'/');
    // Exactly three levels after the prefix, the last "set"; deeper topics are refused.
    if (parts.size() != 3 || parts[2] != u"set")
        return false;
    *controller = parts[0];
    *circuit = parts[1];
    return true;
}

QByteArray DigitalPayload(bool on) {
    return on ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF");
}

// Four fixed decimals, then trailing zeros and a bare point are cut: 1.5 gives "1.5000" then
// "1.5", 100 gives "100", and a tiny negative value gives "-0.0000", then "-0", which is sent as
// "0".
QByteArray AnalogPayload(float value) {
    QByteArray text = QByteArray::number(double(value), 'f', 4);
    // The '.' test stops the trimming at the integer part, so the zeros of "100" survive.
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text == "-0" ? QByteArrayLiteral("0") : text;
}

// Only outputs take commands; the result carries either the mode or value with ok set, or the
// reason in why.
Command ParseCommand(const CircuitConfig& circuit, const QByteArray& payload) {
    Command c;
    if (!circuit.output) {
        c.why = QStringLiteral("%1 is an input").arg(circuit.name);
        return c;
    }
    // Whitespace around the payload and letter case are ignored, so " on\n" counts as ON.
    const QByteArray word = payload.trimmed().toUpper();
    if (!circuit.analog) {
        // OFF gives mode 0, ON 1, TOGGLE 2.
        if (word == "ON" || word == "OFF" || word == "TOGGLE") {
            c.ok = true;
            c.mode = word == "OFF" ? 0 : word == "ON" ? 1 : 2;
        } else {
            c.why = QStringLiteral("%1 takes ON, OFF or TOGGLE").arg(circuit.name);
        }
        return c;
    }
    const std::optional<double> v = ReadNumber(word);
    // On a step of the range, as Home Assistant offers the values; a little
    // room for the decimal fractions a double cannot hold exactly.
    const double steps = v ? (*v - circuit.min) / circuit.step : 0;
    // A value must lie in the range and on a step counted from min. Example: min 0, step 0.5: 1.5
    // is 3 steps and is taken, 1.25 is 2.5 steps and is refused. The refusal shows at most 32
    // bytes of the payload.
    if (!v || *v < circuit.min || *v > circuit.max || std::abs(steps - std::round(steps)) > 1e-6) {
        c.why = QStringLiteral(
                    "%1 takes a number from %2 to %3 in steps of %4 ('.' as the decimal point), not '%5'")
                    .arg(circuit.name)
                    .arg(circuit.min)
                    .arg(circuit.max)
                    .arg(circuit.step)
                    .arg(ShownField(QString::fromUtf8(payload.left(32))));
        return c;
    }
    c.ok = true;
    c.value = float(*v);
    return c;
}

// Example: prefix "home/q", controller "plc", circuit "R1" give "home_q_plc_R1".
QString UniqueId(const BridgeSettings& s, const QString& controller, const QString& circuit) {
    return Flat(s.prefix) + u'_' + controller + u'_' + circuit;
}

DiscoveryMessage Discovery(const BridgeSettings& s, const ControllerConfig& controller,
                           const CircuitConfig& circuit, const Identity& identity, bool ownSerial) {
    // The node id also serves as the device identifier, so all circuits of one controller end up
    // in one device.
    const QString node = Flat(s.prefix) + u'_' + controller.name;
    const QString component = Component(circuit);
    // The controller's own web page.
    QUrl page;
    page.setScheme(QStringLiteral("http"));
    page.setHost(controller.address);
    // The port is written only when it is not 80, the default of http.
    if (controller.httpPort != 80)
        page.setPort(controller.httpPort);
    page.setPath(QStringLiteral("/"));
    QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{node}},
                       {QStringLiteral("name"), controller.name},
                       {QStringLiteral("manufacturer"), QStringLiteral("Quelnet")}};
    // Home Assistant refuses the whole entity over an address that is no URL.
    if (page.isValid() && !page.host().isEmpty())
        device[QStringLiteral("configuration_url")] = page.toString();
    if (!identity.serial.isEmpty()) {
        // The serial joins the identifiers only when it belongs to this controller alone;
        // serial_number is still shown either way.
        if (ownSerial)
            device[QStringLiteral("identifiers")] =
                QJsonArray{node, QStringLiteral("quelnet_serial_") + identity.serial};
        device[QStringLiteral("serial_number")] = identity.serial;
    }
    if (!identity.board.isEmpty()) {
        device[QStringLiteral("model")] = QStringLiteral("Quelnet ") + identity.board;
        device[QStringLiteral("hw_version")] = identity.board;
    }
    if (!identity.version.isEmpty())
        device[QStringLiteral("sw_version")] = identity.version;

    // Who publishes the entity.
    QJsonObject origin{{QStringLiteral("name"), QStringLiteral("quelnet-bridge")},
                       {QStringLiteral("sw_version"), QString::fromLatin1(ProgramVersion)}};
    // The support link is added only when a home page was set at build time.
    if (const QString home = QStringLiteral(QUELNET_HOMEPAGE); !home.isEmpty())
        origin[QStringLiteral("support_url")] = home;

    // The entity is available only while both its controller and the bridge report online
    // (availability_mode all). The label, when there is one, is the display name; the circuit name
    // stays in the id and topics.
    QJsonObject config{
        {QStringLiteral("name"), circuit.friendlyName.isEmpty() ? circuit.name : circuit.friendlyName},
        {QStringLiteral("unique_id"), UniqueId(s, controller.name, circuit.name)},
        {QStringLiteral("state_topic"), StateTopic(s, controller.name, circuit.name)},
        {QStringLiteral("availability"),
         QJsonArray{QJsonObject{{QStringLiteral("topic"), AvailabilityTopic(s, controller.name)}},
                    QJsonObject{{QStringLiteral("topic"), BridgeStatusTopic(s)}}}},
        {QStringLiteral("availability_mode"), QStringLiteral("all")},
        {QStringLiteral("payload_available"), QStringLiteral("online")},
        {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
        {QStringLiteral("device"), device},
        {QStringLiteral("origin"), origin},
    };
    // Digital entities state the same ON/OFF words DigitalPayload sends and ParseCommand accepts.
    if (!circuit.analog) {
        config[QStringLiteral("payload_on")] = QStringLiteral("ON");
        config[QStringLiteral("payload_off")] = QStringLiteral("OFF");
    }
    if (circuit.output)
        config[QStringLiteral("command_topic")] = SetTopic(s, controller.name, circuit.name);
    if (circuit.output && !circuit.analog) {
        config[QStringLiteral("state_on")] = QStringLiteral("ON");
        config[QStringLiteral("state_off")] = QStringLiteral("OFF");
    }
    // A number entity gets the same range and step ParseCommand enforces, entered as a box.
    if (circuit.analog && circuit.output) {
        config[QStringLiteral("min")] = circuit.min;
        config[QStringLiteral("max")] = circuit.max;
        config[QStringLiteral("step")] = circuit.step;
        config[QStringLiteral("mode")] = QStringLiteral("box");
    }
    // Analog inputs default to the measurement state class; a negative display precision means
    // none is suggested.
    if (circuit.analog && !circuit.output) {
        config[QStringLiteral("state_class")] =
            circuit.stateClass.isEmpty() ? QStringLiteral("measurement") : circuit.stateClass;
        if (circuit.displayPrecision >= 0)
            config[QStringLiteral("suggested_display_precision")] = circuit.displayPrecision;
    }
    if (!circuit.unit.isEmpty())
        config[QStringLiteral("unit_of_measurement")] = circuit.unit;
    if (!circuit.deviceClass.isEmpty())
        config[QStringLiteral("device_class")] = circuit.deviceClass;
    if (!circuit.icon.isEmpty())
        config[QStringLiteral("icon")] = circuit.icon;
    // The discovery topic is DISCOVERY/COMPONENT/NODE/CIRCUIT/config, so each circuit has its own
    // retained configuration.
    return {s.discoveryPrefix + u'/' + component + u'/' + node + u'/' + circuit.name + QStringLiteral("/config"),
            QJsonDocument(config).toJson(QJsonDocument::Compact)};
}

} // namespace quelnet::bridge
