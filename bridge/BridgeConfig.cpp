/*
 * Turns the bridge's line-based configuration text into a BridgeConfig, and a BridgeConfig back
 * into text. ParseBridgeConfig feeds each line with its number to a Parser, which sends KEY =
 * VALUE lines to the handler of the current section, builds one ControllerConfig at a time and
 * appends it when the next section line or Finish closes it. A problem does not stop the parse:
 * each becomes a ConfigError with file, line and field, and loose file modes become warnings.
 * Finish adds checks that need the whole file, such as unique_id collisions and certificate pairs.
 * FormatBridgeConfig prints a configuration in the same syntax with passwords masked, Shard splits
 * controllers across processes by a stable hash, and SamePolling tells a reload whether a
 * controller changed.
 */
#include "bridge/BridgeConfig.h"

#include "bridge/Topics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace quelnet::bridge {

namespace {

// Circuit names travel in the request's 8 name bytes.
constexpr int MaxCircuitName = 8;
// The bridge's own status lives at PREFIX/bridge/status.
const QString ReservedName = QStringLiteral("bridge");

// Holds the state of one parse: the section being read, the controller being built with its
// deferred circuit keys, every controller name met so far, and the lines Finish names in its
// messages. Line must be called for each line in order, then Finish once; results go straight into
// the ConfigResult passed in, which must outlive the Parser.
class Parser {
public:
    Parser(const QString& file, ConfigResult& out) : m_file(file), m_out(out) {}

    // Takes one raw line and its 1-based number; blank lines and lines starting with # or ; are
    // skipped.
    void Line(int no, const QString& raw);
    // Closes the last controller and runs the checks that need the whole file; call it once, after
    // the last Line.
    void Finish();

private:
    void Error(int line, const QString& field, const QString& message) {
        m_out.errors.append({m_file, line, field, message});
    }
    // Records an error and returns false when value is not a whole number within lo..hi; v may
    // then hold the out-of-range number.
    bool Int(int line, const QString& field, const QString& value, long long lo, long long hi, long long& v);
    // Uses ReadNumber, so only plain decimal forms with '.' pass; v is written only on success.
    bool Real(int line, const QString& field, const QString& value, double& v);
    // Returns the first line of the file at path, or an empty string with an error recorded when
    // it cannot be opened.
    QString ReadSecret(int line, const QString& field, const QString& path);
    // A path as written, taken from the configuration file's folder.
    QString Resolve(const QString& path) const { return QDir(QFileInfo(m_file).absolutePath()).absoluteFilePath(path); }
    void Broker(int line, const QString& key, const QString& value);
    void Bridge(int line, const QString& key, const QString& value);
    void Controller(int line, const QString& key, const QString& value);
    void Circuit(int line, const QString& value);
    void CircuitKeys();
    void EndController();

    enum class Section { None, Broker, Bridge, Controller };
    QString m_file;
    ConfigResult& m_out;
    // None until the first valid section line, and again after every section line, so keys under a
    // malformed or unknown header are reported as outside a section.
    Section m_section = Section::None;
    // The controller being filled; EndController copies it into the result.
    ControllerConfig m_controller;
    // "CIRCUIT.KEY = VALUE" lines of the section, taken once it is complete.
    struct CircuitKey {
        int line;
        QString circuit, key, value;
    };
    // Deferred so that a CIRCUIT.KEY line may come before or after the circuit line it refers to.
    QList<CircuitKey> m_circuitKeys;
    // Set by an address line; EndController refuses a controller without one.
    bool m_hasAddress = false;
    // Every controller name met, refused ones included, so a second use is reported as named
    // twice.
    QSet<QString> m_names;
    // Lines of cert_file and key_file, used by Finish to place its pairing errors.
    int m_certLine = 0, m_keyLine = 0;
    int m_passwordLine = 0; // the first password written in the file itself
};

// How a file's mode lets others than its owner read it ("the group",
// "others", "the group and others"); empty when it does not. `mode` gets
// the permission bits.
QString ReadersBesidesOwner(const QString& path, unsigned* mode) {
    // A path that cannot be stat'ed gives an empty result and leaves mode unwritten.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    *mode = unsigned(st.st_mode & 07777);
    // Only read bits count: 0644 gives 'the group and others', 0640 'the group', 0604 'others',
    // and 0600 or 0620 an empty string.
    const bool group = st.st_mode & S_IRGRP, others = st.st_mode & S_IROTH;
    return group && others ? QStringLiteral("the group and others")
           : group         ? QStringLiteral("the group")
           : others        ? QStringLiteral("others")
                           : QString();
}

// Four octal digits with leading zeros, so the bits 0600 print as '0600'.
QString Octal(unsigned mode) {
    return QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
}

bool Parser::Int(int line, const QString& field, const QString& value, long long lo, long long hi,
                 long long& v) {
    bool ok = false;
    v = value.toLongLong(&ok);
    // Example: port '70000' parses but exceeds 65535, so the error reads 'from 1 to 65535'; '1.5'
    // or an empty value fails the parse itself.
    if (!ok || v < lo || v > hi) {
        Error(line, field, QStringLiteral("'%1' is not a whole number from %2 to %3").arg(value).arg(lo).arg(hi));
        return false;
    }
    return true;
}

bool Parser::Real(int line, const QString& field, const QString& value, double& v) {
    // The value's UTF-8 is passed; any non-ASCII byte then fails ReadNumber's pattern.
    const std::optional<double> number = ReadNumber(value.toUtf8());
    if (!number) {
        Error(line, field,
              QStringLiteral("'%1' is not a number (digits, '.' as the decimal point)").arg(value));
        return false;
    }
    v = *number;
    return true;
}

QString Parser::ReadSecret(int line, const QString& field, const QString& path) {
    // Under systemd, secrets are handed over as credentials.
    QString expanded = path;
    // When the variable is unset it is replaced by an empty string, so '$CREDENTIALS_DIRECTORY/pw'
    // becomes '/pw'; only this exact spelling is expanded.
    expanded.replace(QStringLiteral("$CREDENTIALS_DIRECTORY"), qEnvironmentVariable("CREDENTIALS_DIRECTORY"));
    // A relative path is taken from the configuration file's folder, not the working directory.
    const QString full = Resolve(expanded);
    QFile f(full);
    if (!f.open(QIODevice::ReadOnly)) {
        Error(line, field, QStringLiteral("cannot read '%1': %2").arg(full, f.errorString()));
        return {};
    }
    // As a password file of the broker's own: readable by its owner only.
    unsigned mode = 0;
    // A loose mode only warns; the secret is still read and used.
    if (const QString readers = ReadersBesidesOwner(full, &mode); !readers.isEmpty())
        m_out.warnings << QStringLiteral(
                              "%1: mode %2 lets %3 read this password file (%4 on %5:%6); chmod 600 it")
                              .arg(full, Octal(mode), readers, field, m_file)
                              .arg(line);
    // The first line, without its end: files written by echo end in a newline.
    QString text = QString::fromUtf8(f.readAll());
    // Example: 'secret\r\n' and 'secret' both give 'secret'; later lines are ignored, and an empty
    // file gives an empty secret without an error.
    return text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
}

void Parser::Broker(int line, const QString& key, const QString& value) {
    // Each key writes its field even after an error; the recorded error is what refuses the
    // configuration, and a later line for the same key overwrites an earlier one.
    BrokerConfig& b = m_out.config.broker;
    long long v = 0;
    if (key == u"host") {
        if (value.isEmpty())
            Error(line, key, QStringLiteral("is empty"));
        b.host = value;
    } else if (key == u"port") {
        if (Int(line, key, value, 1, 65535, v))
            b.port = std::uint16_t(v);
    } else if (key == u"client_id") {
        // Length counts QString characters.
        if (value.isEmpty() || value.size() > 64)
            Error(line, key, QStringLiteral("must have 1 to 64 characters"));
        b.clientId = value;
    } else if (key == u"user") {
        b.user = value;
    } else if (key == u"password_file") {
        // The path is kept as written, for FormatBridgeConfig to print; only the read resolves it.
        b.passwordFile = value;
        b.password = ReadSecret(line, key, value);
    } else if (key == u"ca_file" || key == u"cert_file" || key == u"key_file") {
        // Certificate paths are stored resolved; readability is checked now, their pairing in
        // Finish once all keys are known.
        const QString full = Resolve(value);
        if (!QFileInfo(full).isReadable())
            Error(line, key, QStringLiteral("cannot read '%1'").arg(full));
        (key == u"ca_file" ? b.caFile : key == u"cert_file" ? b.certFile : b.keyFile) = full;
        (key == u"cert_file" ? m_certLine : m_keyLine) = line;
    } else if (key == u"keepalive") {
        // Keepalive is in seconds.
        if (Int(line, key, value, 5, 3600, v))
            b.keepaliveS = int(v);
    } else {
        Error(line, key, QStringLiteral("unknown in [broker]"));
    }
}

void Parser::Bridge(int line, const QString& key, const QString& value) {
    BridgeSettings& s = m_out.config.bridge;
    long long v = 0;
    // One or more segments of letters, digits, _ and -, joined by single slashes: 'home/quelnet'
    // passes, '/home', 'home/' and 'a//b' do not.
    static const QRegularExpression topicPath(QStringLiteral("^[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)*$"));
    if (key == u"prefix" || key == u"discovery_prefix") {
        const bool discovery = key == u"discovery_prefix";
        // An empty discovery_prefix is allowed; an empty prefix is not.
        if (!(discovery && value.isEmpty()) && !topicPath.match(value).hasMatch())
            Error(line, key, QStringLiteral("'%1' is not a topic path (letters, digits, _ and - between /)").arg(value));
        (discovery ? s.discoveryPrefix : s.prefix) = value;
    } else if (key == u"republish_periods") {
        if (Int(line, key, value, 1, 1000000, v))
            s.republishPeriods = int(v);
    } else if (key == u"state_file") {
        // Empty means no state file and stays empty rather than resolving to the folder itself.
        s.stateFile = value.isEmpty() ? value : Resolve(value);
    } else if (key == u"link_timeout_ms") {
        // link_timeout_ms takes 100 to 60000, retry_max_ms 100 to 3600000, one hour.
        if (Int(line, key, value, 100, 60000, v))
            s.linkTimeoutMs = int(v);
    } else if (key == u"retry_max_ms") {
        if (Int(line, key, value, 100, 3600000, v))
            s.retryMaxMs = int(v);
    } else {
        Error(line, key, QStringLiteral("unknown in [bridge]"));
    }
}

void Parser::Controller(int line, const QString& key, const QString& value) {
    long long v = 0;
    if (key == u"address") {
        if (value.isEmpty())
            Error(line, key, QStringLiteral("is empty"));
        m_controller.address = value;
        m_hasAddress = true;
    } else if (key == u"port") {
        if (Int(line, key, value, 1, 65535, v))
            m_controller.port = std::uint16_t(v);
    } else if (key == u"http_port") {
        if (Int(line, key, value, 1, 65535, v))
            m_controller.httpPort = std::uint16_t(v);
    } else if (key == u"password") {
        // The mask that FormatBridgeConfig prints is refused, so a printed configuration cannot
        // quietly make the mask the password.
        if (value == MaskedPassword)
            Error(line, key,
                  QStringLiteral("'%1' is what --print-config shows for a password: write the password "
                                 "here, or better in a password_file")
                      .arg(value));
        m_controller.password = value;
        // A literal password overrides an earlier password_file in the same section; whichever
        // line comes last wins.
        m_controller.passwordFile.clear();
        // Only a password other than FactoryPassword makes Finish check who may read the
        // configuration file; the first such line is the one named.
        if (value != FactoryPassword && m_passwordLine == 0)
            m_passwordLine = line;
    } else if (key == u"password_file") {
        // This does not reset m_passwordLine, so an earlier literal password still triggers the
        // file-mode warning.
        m_controller.password = ReadSecret(line, key, value);
        m_controller.passwordFile = value;
    } else if (key == u"circuit") {
        Circuit(line, value);
    } else if (key.contains(u'.')) {
        // Split at the first dot: 'boiler.name' gives circuit 'boiler' and key 'name'; 'a.b.c'
        // gives key 'b.c', which CircuitKeys then refuses.
        m_circuitKeys.append({line, key.section(u'.', 0, 0), key.section(u'.', 1), value});
    } else {
        Error(line, key, QStringLiteral("unknown in [controller %1]").arg(m_controller.name));
    }
}

// NAME digital|analog input|output [PERIOD_MS] [min=X] [max=X] [step=X]
void Parser::Circuit(int line, const QString& value) {
    const QString field = QStringLiteral("circuit");
    // Split on any run of whitespace. Example: 'boiler analog output 1000 min=0 max=100 step=0.5'
    // gives seven words.
    const QStringList words = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() < 3) {
        Error(line, field, QStringLiteral("expected: NAME digital|analog input|output [PERIOD_MS] [min=] [max=] [step=]"));
        return;
    }
    CircuitConfig c;
    c.line = line;
    c.name = words[0];
    // The name must fit the 8 request name bytes and be usable as one topic segment.
    if (!IsTopicName(c.name) || c.name.size() > MaxCircuitName) {
        Error(line, field, QStringLiteral("name '%1': 1 to 8 letters, digits, _ or -").arg(c.name));
        return;
    }
    // Duplicates are checked only within this controller; clashes across controllers are left to
    // UniqueIdCollisions.
    for (const CircuitConfig& other : m_controller.circuits)
        if (other.name == c.name) {
            Error(line, field, QStringLiteral("'%1' is already on line %2").arg(c.name).arg(other.line));
            return;
        }
    if (words[1] != u"digital" && words[1] != u"analog") {
        Error(line, field, QStringLiteral("kind '%1': digital or analog").arg(words[1]));
        return;
    }
    if (words[2] != u"input" && words[2] != u"output") {
        Error(line, field, QStringLiteral("direction '%1': input or output").arg(words[2]));
        return;
    }
    c.analog = words[1] == u"analog";
    c.output = words[2] == u"output";
    bool ok = true;
    // The loop stops at the first failed number. Only the fourth word may be a bare period; a bare
    // word later, or min= in fourth place, goes to the key branch.
    for (int i = 3; i < words.size() && ok; ++i) {
        const QString& w = words[i];
        if (i == 3 && !w.contains(u'=')) {
            long long v = 0;
            // Period in milliseconds, up to the uint32 maximum; periodMs is written even when Int
            // fails, but ok then drops the circuit.
            ok = Int(line, QStringLiteral("circuit period"), w, 1, 4294967295LL, v);
            c.periodMs = std::uint32_t(v);
            continue;
        }
        const QString k = w.section(u'=', 0, 0), val = w.section(u'=', 1);
        // k is the text before the first '='; 'max=1=2' gives the value '1=2', which Real refuses.
        double* target = k == u"min" ? &c.min : k == u"max" ? &c.max : k == u"step" ? &c.step : nullptr;
        // Any other key, or min, max or step on a digital or input circuit, refuses the whole
        // circuit line.
        if (!target || !c.analog || !c.output) {
            Error(line, field, QStringLiteral("'%1': only an analog output takes min=, max= and step=").arg(w));
            return;
        }
        ok = Real(line, QStringLiteral("circuit ") + k, val, *target);
    }
    if (!ok)
        return;
    // Checked with whatever min, max and step the words left, defaults included: 'min=5 max=5'
    // fails, as does step=0 or a negative step.
    if (c.analog && c.output && (c.min >= c.max || c.step <= 0)) {
        Error(line, field, QStringLiteral("'%1': min must be below max and step above 0").arg(c.name));
        return;
    }
    // Appended only when every word passed, so a refused line leaves no circuit behind and its
    // CIRCUIT.KEY lines then report 'no circuit'.
    m_controller.circuits.append(c);
}

// What Home Assistant shows of a circuit's entity. Each key is taken only
// where the entity has it: a unit and a device class's measurements belong to
// analog circuits, a state class and a precision to sensors (analog inputs; a
// number shows the decimals of its step).
void Parser::CircuitKeys() {
    static const QRegularExpression deviceClass(QStringLiteral("^[a-z0-9_]+$"));
    static const QRegularExpression icon(QStringLiteral("^[a-z0-9-]+:[a-z0-9-]+$"));
    static const QStringList stateClasses{QStringLiteral("measurement"), QStringLiteral("measurement_angle"),
                                          QStringLiteral("total"), QStringLiteral("total_increasing")};
    // Each key may be set once per circuit; a repeat names the line of the first.
    QHash<QString, int> seen; // "CIRCUIT.KEY" -> line
    for (const CircuitKey& k : std::as_const(m_circuitKeys)) {
        const QString field = k.circuit + u'.' + k.key;
        // Looked up among the circuits accepted so far; writing through the iterator puts the
        // settings into m_controller before EndController copies it.
        auto c = std::find_if(m_controller.circuits.begin(), m_controller.circuits.end(),
                              [&](const CircuitConfig& c) { return c.name == k.circuit; });
        if (c == m_controller.circuits.end()) {
            Error(k.line, field,
                  QStringLiteral("no circuit '%1' in [controller %2]").arg(k.circuit, m_controller.name));
            continue;
        }
        // value() gives 0 for an absent key and lines start at 1, so 0 means not yet set.
        if (const int first = seen.value(field); first > 0) {
            Error(k.line, field, QStringLiteral("already set on line %1").arg(first));
            continue;
        }
        seen.insert(field, k.line);
        // Sensor here means analog input, the only kind that takes state_class and
        // suggested_display_precision.
        const bool sensor = c->analog && !c->output;
        if (k.value.isEmpty()) {
            Error(k.line, field, QStringLiteral("is empty"));
        } else if (k.key == u"name") {
            c->friendlyName = k.value;
        } else if (k.key == u"unit_of_measurement") {
            if (!c->analog)
                Error(k.line, field, QStringLiteral("only an analog circuit has a unit"));
            c->unit = k.value;
        } else if (k.key == u"device_class") {
            if (!deviceClass.match(k.value).hasMatch())
                Error(k.line, field,
                      QStringLiteral(
                          "'%1': one of Home Assistant's device classes, in lower-case letters, digits and _")
                          .arg(k.value));
            c->deviceClass = k.value;
        } else if (k.key == u"state_class") {
            if (!sensor)
                Error(k.line, field, QStringLiteral("only an analog input has a state class"));
            else if (!stateClasses.contains(k.value))
                Error(k.line, field,
                      QStringLiteral("'%1': %2").arg(k.value, stateClasses.join(QStringLiteral(", "))));
            c->stateClass = k.value;
        } else if (k.key == u"icon") {
            if (!icon.match(k.value).hasMatch())
                Error(
                    k.line, field,
                    QStringLiteral("'%1': an icon is named SET:NAME, such as mdi:thermometer").arg(k.value));
            c->icon = k.value;
        } else if (k.key == u"suggested_display_precision") {
            long long v = 0;
            if (!sensor)
                Error(k.line, field,
                      QStringLiteral(
                          "only an analog input has it (an analog output shows its step's decimals)"));
            else if (Int(k.line, field, k.value, 0, 15, v))
                c->displayPrecision = int(v);
        } else {
            Error(k.line, field,
                  QStringLiteral(
                      "'%1' is not a circuit key (name, unit_of_measurement, device_class, state_class, "
                      "icon, suggested_display_precision)")
                      .arg(k.key));
        }
    }
    // Cleared so no deferred key carries over; Line also clears them at each new controller
    // header.
    m_circuitKeys.clear();
}

void Parser::EndController() {
    // Only a controller section has anything to close; called at every section line and from
    // Finish.
    if (m_section != Section::Controller)
        return;
    // Keys are applied before the checks, so a controller refused for lacking an address still has
    // its key errors reported.
    CircuitKeys();
    // A controller whose name was refused in Line still gets here and may be appended; the name
    // error recorded there refuses the configuration.
    if (!m_hasAddress)
        Error(m_controller.line, QStringLiteral("address"), QStringLiteral("controller '%1' has no address").arg(m_controller.name));
    else if (m_controller.circuits.isEmpty())
        Error(m_controller.line, QStringLiteral("circuit"), QStringLiteral("controller '%1' has no circuit").arg(m_controller.name));
    else
        m_out.config.controllers.append(m_controller);
}

void Parser::Line(int no, const QString& raw) {
    // Trimmed first, so indented lines and comments count too; a comment must start the line, so
    // '#' after a value stays part of the value.
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
        return;
    if (line.startsWith(u'[')) {
        // The previous controller is closed before the header is checked, so a broken header still
        // completes the section above it.
        EndController();
        m_section = Section::None;
        if (!line.endsWith(u']')) {
            Error(no, line, QStringLiteral("a section line ends with ]"));
            return;
        }
        // Words between the brackets split on spaces: '[controller  boiler ]' gives 'controller'
        // and 'boiler'; '[controller]' or three words is an unknown section.
        const QStringList words = line.mid(1, line.size() - 2).split(u' ', Qt::SkipEmptyParts);
        if (words == QStringList{QStringLiteral("broker")}) {
            m_section = Section::Broker;
        } else if (words == QStringList{QStringLiteral("bridge")}) {
            m_section = Section::Bridge;
        } else if (words.size() == 2 && words[0] == u"controller") {
            const QString& name = words[1];
            // 'bridge' is refused because the bridge's own status topic uses it.
            if (!IsTopicName(name) || name == ReservedName)
                Error(no, QStringLiteral("controller"),
                      QStringLiteral("name '%1': letters, digits, _ or - (and not '%2')").arg(name, ReservedName));
            else if (m_names.contains(name))
                Error(no, QStringLiteral("controller"), QStringLiteral("'%1' is named twice").arg(name));
            // A section starts even for a refused name, so its lines are still parsed and checked.
            m_names.insert(name);
            m_section = Section::Controller;
            m_controller = ControllerConfig{};
            m_circuitKeys.clear();
            m_controller.name = name;
            m_controller.line = no;
            m_hasAddress = false;
        } else {
            Error(no, line, QStringLiteral("unknown section (broker, bridge, controller NAME)"));
        }
        return;
    }
    const int eq = line.indexOf(u'=');
    // eq is -1 without '=', and 0 for an empty key such as '= 5'.
    if (eq <= 0) {
        Error(no, line.section(u' ', 0, 0), QStringLiteral("expected KEY = VALUE"));
        return;
    }
    // Only the first '=' splits, so a value may itself contain '='.
    const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
    switch (m_section) {
    case Section::Broker: Broker(no, key, value); break;
    case Section::Bridge: Bridge(no, key, value); break;
    case Section::Controller: Controller(no, key, value); break;
    case Section::None: Error(no, key, QStringLiteral("outside a section")); break;
    }
}

void Parser::Finish() {
    // The file's last controller has no following header to close it.
    EndController();
    unsigned mode = 0;
    // The file mode is checked only when a non-factory password is written in the file.
    if (const QString readers = m_passwordLine > 0 ? ReadersBesidesOwner(m_file, &mode) : QString();
        !readers.isEmpty())
        m_out.warnings << QStringLiteral(
                              "%1: mode %2 lets %3 read the password on line %4; keep the passwords in "
                              "password files readable by their owner only (see LoadCredential in the "
                              "bridge's README), or the file to its owner (chmod 600)")
                              .arg(m_file, Octal(mode), readers)
                              .arg(m_passwordLine);
    // Set before UniqueIdCollisions, which uses it to name locations in its messages.
    m_out.config.source = m_file;
    m_out.errors += UniqueIdCollisions(m_out.config);
    const BrokerConfig& b = m_out.config.broker;
    // cert_file and key_file need each other, and a client certificate needs ca_file; ca_file
    // alone is allowed.
    if (b.keyFile.isEmpty() && !b.certFile.isEmpty())
        Error(m_certLine, QStringLiteral("cert_file"), QStringLiteral("needs key_file as well"));
    if (b.certFile.isEmpty() && !b.keyFile.isEmpty())
        Error(m_keyLine, QStringLiteral("key_file"), QStringLiteral("needs cert_file as well"));
    if (!b.certFile.isEmpty() && b.caFile.isEmpty())
        Error(m_certLine, QStringLiteral("ca_file"), QStringLiteral("a client certificate needs ca_file"));
}

QString FormatReal(double v) {
    // Fifteen significant digits keep 0.1 as '0.1' and print 1e-7 as '1e-07', a form ReadNumber
    // accepts again.
    return QString::number(v, 'g', 15);
}

} // namespace

QString ConfigError::Text() const {
    QString where = file;
    if (line > 0)
        where += u':' + QString::number(line);
    return where + QStringLiteral(": field '") + field + QStringLiteral("': ") + message;
}

std::optional<double> ReadNumber(const QByteArray& text) {
    // Optional minus, digits, an optional fraction with digits on both sides of '.', an optional
    // exponent: '-1.5' and '2e3' pass, '.5', '1.', '+1' and ' 1' do not.
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    if (!form.match(QString::fromLatin1(text)).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok); // Qt's reader: the C locale whatever the process's
    // The pattern admits '1e999', which is no finite double; it is refused here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QList<ConfigError> UniqueIdCollisions(const BridgeConfig& config) {
    QList<ConfigError> errors;
    struct Owner {
        const ControllerConfig* controller;
        const CircuitConfig* circuit;
    };
    // Maps each unique_id to the first circuit that got it; the pointers stay valid because config
    // is not changed during the loop.
    QHash<QString, Owner> owners;
    for (const ControllerConfig& c : config.controllers)
        for (const CircuitConfig& k : c.circuits) {
            // Ids come from UniqueId; each later circuit whose id is taken is reported once,
            // pointing back to the first owner.
            const QString id = UniqueId(config.bridge, c.name, k.name);
            const auto first = owners.constFind(id);
            if (first == owners.cend()) {
                owners.insert(id, {&c, &k});
                continue;
            }
            // The first owner's place is the file plus its line, or just the file when the line is
            // 0.
            QString there = config.source;
            if (first->circuit->line > 0)
                there += u':' + QString::number(first->circuit->line);
            errors.append(
                {config.source, k.line, QStringLiteral("circuit"),
                 QStringLiteral("%1 in [controller %2] gets the unique_id '%3' that %4 in [controller %5] "
                                "(%6) has already: Home Assistant would take them for one entity; "
                                "rename one of the controllers or circuits")
                     .arg(k.name, c.name, id, first->circuit->name, first->controller->name, there)});
        }
    return errors;
}

QString Where(const BridgeConfig& config, const ControllerConfig& controller) {
    // Example: '[controller boiler] (bridge.conf:12)'; without a source or a line only the bracket
    // part.
    QString where = QStringLiteral("[controller %1]").arg(controller.name);
    if (!config.source.isEmpty() && controller.line > 0)
        where += QStringLiteral(" (%1:%2)").arg(config.source).arg(controller.line);
    return where;
}

bool IsTopicName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return re.match(name).hasMatch();
}

ConfigResult ParseBridgeConfig(const QString& file, const QString& text) {
    ConfigResult result;
    Parser parser(file, result);
    // Lines are numbered from 1 as split on '\n'; the trim in Line removes a trailing '\r'.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        parser.Line(i + 1, lines[i]);
    parser.Finish();
    return result;
}

ConfigResult ReadBridgeConfig(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ConfigResult r;
        r.errors.append({file, 0, QStringLiteral("--config"), QStringLiteral("cannot read: ") + f.errorString()});
        return r;
    }
    return ParseBridgeConfig(file, QString::fromUtf8(f.readAll()));
}

QString FormatBridgeConfig(const BridgeConfig& config) {
    QString out;
    const BrokerConfig& b = config.broker;
    // host, port, client_id and keepalive are always printed; the other broker keys only when set.
    out += QStringLiteral("[broker]\nhost = %1\nport = %2\nclient_id = %3\nkeepalive = %4\n")
               .arg(b.host)
               .arg(b.port)
               .arg(b.clientId)
               .arg(b.keepaliveS);
    if (!b.user.isEmpty())
        out += QStringLiteral("user = ") + b.user + u'\n';
    // Only the password file's path is printed, never the password read from it.
    if (!b.passwordFile.isEmpty())
        out += QStringLiteral("password_file = ") + b.passwordFile + u'\n';
    if (!b.caFile.isEmpty())
        out += QStringLiteral("ca_file = ") + b.caFile + u'\n';
    // key_file is printed only alongside cert_file; Finish records an error for either one alone.
    if (!b.certFile.isEmpty())
        out += QStringLiteral("cert_file = %1\nkey_file = %2\n").arg(b.certFile, b.keyFile);
    const BridgeSettings& s = config.bridge;
    out += QStringLiteral("\n[bridge]\nprefix = %1\ndiscovery_prefix = %2\nrepublish_periods = %3\n"
                          "link_timeout_ms = %4\nretry_max_ms = %5\n")
               .arg(s.prefix, s.discoveryPrefix)
               .arg(s.republishPeriods)
               .arg(s.linkTimeoutMs)
               .arg(s.retryMaxMs);
    if (!s.stateFile.isEmpty())
        out += QStringLiteral("state_file = ") + s.stateFile + u'\n';
    for (const ControllerConfig& c : config.controllers) {
        out += QStringLiteral("\n[controller %1]\naddress = %2\nport = %3\nhttp_port = %4\n")
                   .arg(c.name, c.address)
                   .arg(c.port)
                   .arg(c.httpPort);
        // A password_file wins over a literal password; a literal one is shown only as
        // MaskedPassword, and FactoryPassword is left out.
        if (!c.passwordFile.isEmpty())
            out += QStringLiteral("password_file = ") + c.passwordFile + u'\n';
        else if (c.password != FactoryPassword)
            out += QStringLiteral("password = ") + MaskedPassword + u'\n';
        for (const CircuitConfig& k : c.circuits) {
            out += QStringLiteral("circuit = %1 %2 %3 %4")
                       .arg(k.name, k.analog ? QStringLiteral("analog") : QStringLiteral("digital"),
                            k.output ? QStringLiteral("output") : QStringLiteral("input"))
                       .arg(k.periodMs);
            // Only analog outputs carry min, max and step, as Circuit accepts them.
            if (k.analog && k.output)
                out += QStringLiteral(" min=%1 max=%2 step=%3").arg(FormatReal(k.min), FormatReal(k.max), FormatReal(k.step));
            out += u'\n';
            // Writes one CIRCUIT.KEY line per non-empty value, the form CircuitKeys reads.
            auto key = [&](const char* name, const QString& value) {
                if (!value.isEmpty())
                    out += QStringLiteral("%1.%2 = %3\n").arg(k.name, QString::fromLatin1(name), value);
            };
            key("name", k.friendlyName);
            key("unit_of_measurement", k.unit);
            key("device_class", k.deviceClass);
            key("state_class", k.stateClass);
            key("icon", k.icon);
            // A negative displayPrecision means unset and prints nothing; the parser stores only 0
            // to 15.
            key("suggested_display_precision",
                k.displayPrecision >= 0 ? QString::number(k.displayPrecision) : QString());
        }
    }
    return out;
}

QList<ControllerConfig> ShardControllers(const QList<ControllerConfig>& all, int index, int count) {
    QList<ControllerConfig> kept;
    for (const ControllerConfig& c : all) {
        // FNV-1a over the name's UTF-8: the same on every machine and run.
        std::uint32_t h = 2166136261u;
        for (const char ch : c.name.toUtf8())
            h = (h ^ std::uint8_t(ch)) * 16777619u;
        // Example: with count 3, a controller whose hash leaves remainder 1 goes to index 1; count
        // must be above 0.
        if (int(h % std::uint32_t(count)) == index)
            kept.append(c);
    }
    return kept;
}

BridgeConfig Shard(const BridgeConfig& config, int index, int count) {
    // A count of 0 or 1 means no sharding: the configuration comes back untouched, without a shard
    // suffix.
    if (count <= 1)
        return config;
    BridgeConfig part = config;
    part.controllers = ShardControllers(config.controllers, index, count);
    QSet<QString> mine;
    for (const ControllerConfig& c : part.controllers)
        mine.insert(c.name);
    // Controllers of the other shards are kept in elsewhere rather than dropped.
    for (const ControllerConfig& c : config.controllers)
        if (!mine.contains(c.name))
            part.elsewhere.append(c);
    // Example: index 0 of 3 gives shard '1of3', client id 'ID-1of3' and state file 'PATH.1of3', so
    // shards on one broker share neither client id nor state file.
    part.bridge.shard = QStringLiteral("%1of%2").arg(index + 1).arg(count);
    part.broker.clientId += u'-' + part.bridge.shard;
    if (!part.bridge.stateFile.isEmpty())
        part.bridge.stateFile += u'.' + part.bridge.shard;
    return part;
}

bool SamePolling(const ControllerConfig& a, const ControllerConfig& b) {
    // Line numbers are cleared on copies so that moving a section or adding a comment line does
    // not count as a change; the rest is compared with ControllerConfig's ==.
    const auto withoutLines = [](ControllerConfig c) {
        c.line = 0;
        for (CircuitConfig& k : c.circuits)
            k.line = 0;
        return c;
    };
    return withoutLines(a) == withoutLines(b);
}

} // namespace quelnet::bridge
