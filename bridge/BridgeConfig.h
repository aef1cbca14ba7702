#pragma once
// The bridge's configuration: the broker, the topic layout and the
// controllers with their circuits. Read from a small INI-like file (the format
// is described in bridge/README.md); every fault is reported with the file,
// the line and the field it concerns.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace quelnet::bridge {

struct BrokerConfig {
    QString host = QStringLiteral("127.0.0.1");
    std::uint16_t port = 1883;
    QString clientId = QStringLiteral("quelnet-bridge");
    QString user;
    QString password; // read from password_file; never logged
    QString passwordFile;
    QString caFile, certFile, keyFile; // TLS when caFile is set
    int keepaliveS = 30;

    bool operator==(const BrokerConfig&) const = default;
};

struct BridgeSettings {
    QString prefix = QStringLiteral("quelnet");
    QString discoveryPrefix = QStringLiteral("homeassistant"); // empty: no discovery
    int republishPeriods = 20; // a value is published at least every N reads
    QString stateFile;         // discovery topics published last time
    int linkTimeoutMs = 5000;  // connect and reply time-out of one exchange
    int retryMaxMs = 60000;    // longest pause before a dead controller is tried again
    // Set for one of several bridges sharing a configuration ("2of3"): its
    // status topic, client id and state file are its own.
    QString shard;

    bool operator==(const BridgeSettings&) const = default;
};

struct CircuitConfig {
    QString name;
    bool analog = false;
    bool output = false;
    std::uint32_t periodMs = 1000;
    // Analog outputs: the range offered to the user and the step of a value.
    double min = 0, max = 100, step = 1;
    int line = 0; // where it was configured (0 when derived)

    // How Home Assistant shows the entity ("CIRCUIT.KEY = VALUE" lines);
    // empty (or -1) leaves the key out of the discovery.
    QString friendlyName;      // name (else the circuit's name)
    QString unit;              // unit_of_measurement (analog)
    QString deviceClass;       // device_class
    QString stateClass;        // state_class (analog inputs; else measurement)
    QString icon;              // icon, "mdi:NAME"
    int displayPrecision = -1; // suggested_display_precision (analog inputs)

    bool operator==(const CircuitConfig&) const = default;
};

// The control password of a controller whose configuration does not set one.
inline const QString FactoryPassword = QStringLiteral("3958");

struct ControllerConfig {
    QString name;
    QString address;
    std::uint16_t port = 7080;
    std::uint16_t httpPort = 80; // its web page, Home Assistant's configuration_url
    QString password = FactoryPassword;
    QString passwordFile; // as written, when the password came from a file
    QList<CircuitConfig> circuits;
    int line = 0;

    bool operator==(const ControllerConfig&) const = default;
};

// The same controller polled the same way: equal but for where the file says
// it (lines move when other sections are edited).
bool SamePolling(const ControllerConfig& a, const ControllerConfig& b);

struct BridgeConfig {
    QString source; // the configuration file, or the panel it was derived from
    BrokerConfig broker;
    BridgeSettings bridge;
    QList<ControllerConfig> controllers;
    // Controllers of the same configuration that other bridges of a group
    // poll (--shard): their entities are never removed by this bridge.
    QList<ControllerConfig> elsewhere;
};

struct ConfigError {
    QString file;
    int line = 0;    // 0: the file as a whole
    QString field;   // the key, or a section name
    QString message;
    QString Text() const; // "FILE:LINE: field 'port': ..."
};

struct ConfigResult {
    BridgeConfig config;
    QList<ConfigError> errors;
    // The configuration is usable, but see to these: whole lines, such as a
    // password that the group or others may read.
    QStringList warnings;
    bool Ok() const { return errors.isEmpty(); }
};

// Parses the text of a configuration file. `file` names it in the errors and
// is the base of relative password files.
ConfigResult ParseBridgeConfig(const QString& file, const QString& text);
// Reads and parses a file (an unreadable file is one error on line 0).
ConfigResult ReadBridgeConfig(const QString& file);

// A number as Home Assistant writes one (and as the configuration takes it):
// an optional '-', digits, optionally '.' and digits, optionally an exponent
// ("5", "5.5", "-0.25", "1e-3"), whatever the locale. Nothing for any other
// form: a comma, a leading '+', hexadecimal, thousands separators, inf, nan.
std::optional<double> ReadNumber(const QByteArray& text);

// Names that go into topics: letters, digits, '_' and '-'.
bool IsTopicName(const QString& name);

// Two circuits whose entities would get one unique_id in Home Assistant
// (controller "hall" with circuit "2_IN1" and "hall_2" with "IN1"): one error
// for each, at the later circuit, naming both places.
QList<ConfigError> UniqueIdCollisions(const BridgeConfig& config);

// "[controller NAME]", with the file and line where it was configured.
QString Where(const BridgeConfig& config, const ControllerConfig& controller);

// The configuration in the file's own format. No secret is written out: a
// password file is named, a password written in the configuration (or taken
// from a panel) shows as MaskedPassword, which the parser refuses, and the
// factory password is left out (it is what a controller without one gets).
inline const QString MaskedPassword = QStringLiteral("********");
QString FormatBridgeConfig(const BridgeConfig& config);

// Keeps the controllers of shard `index` (0-based) out of `count`: a stable
// hash of the controller's name decides, so every bridge of a group agrees.
QList<ControllerConfig> ShardControllers(const QList<ControllerConfig>& all, int index, int count);
// The configuration of shard `index` of `count`: its controllers, and a
// client id, state file and status topic of its own (count 1: unchanged).
BridgeConfig Shard(const BridgeConfig& config, int index, int count);

} // namespace quelnet::bridge
