// The bridge's configuration file, the panel import and the command line's
// answers to a bad configuration.

#include "bridge/BridgeConfig.h"
#include "bridge/PanelImport.h"
#include "bridge/Topics.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quelnet::bridge {
namespace {

const QString Head = QStringLiteral("[broker]\nhost = 127.0.0.1\n");
const QString Hall = QStringLiteral("[controller hall]\naddress = 127.0.0.1\ncircuit = IN1 digital input\n");

// QUELNET_SOURCE_DIR is a string macro from the build.
const QString Example = QStringLiteral(QUELNET_SOURCE_DIR "/bridge/bridge.conf.example");

// The example as an administrator enables its controller: the "#" in front of
// each line of the commented-out section taken away.
QString ExampleWithItsController() {
    QFile f(Example);
    f.open(QIODevice::ReadOnly);
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    bool section = false;
    for (QString& line : lines) {
        // Once the first line starting with "#[controller " is seen the flag stays set, so every
        // later line starting with '#' loses that one character.
        section = section || line.startsWith(QStringLiteral("#[controller "));
        if (section && line.startsWith(u'#'))
            line.remove(0, 1);
    }
    return lines.join(u'\n');
}

TEST(BridgeConfig, TheExampleReadsAsDocumented) {
    // As installed: broker and topics set, no controller enabled.
    const ConfigResult installed = ReadBridgeConfig(Example);
    // errors.value(0) yields a default error on an empty list, so the failure message can be built
    // in either case.
    ASSERT_TRUE(installed.Ok()) << installed.errors.value(0).Text().toStdString();
    EXPECT_TRUE(installed.config.controllers.isEmpty());

    // Example is passed only as the name that messages carry; the text parsed is the edited one.
    const ConfigResult r = ParseBridgeConfig(Example, ExampleWithItsController());
    ASSERT_TRUE(r.Ok()) << r.errors.value(0).Text().toStdString();
    ASSERT_EQ(r.config.controllers.size(), 1);
    const ControllerConfig& c = r.config.controllers[0];
    EXPECT_EQ(c.name, QStringLiteral("hall"));
    EXPECT_EQ(c.port, 7080);
    ASSERT_EQ(c.circuits.size(), 4);
    EXPECT_EQ(c.circuits[0].periodMs, 250u);
    EXPECT_FALSE(c.circuits[0].analog);
    EXPECT_FALSE(c.circuits[0].output);
    // The fourth circuit of the example is the analog output with its range.
    const CircuitConfig& aout = c.circuits[3];
    EXPECT_TRUE(aout.analog && aout.output);
    EXPECT_EQ(aout.min, 0);
    EXPECT_EQ(aout.max, 10);
    EXPECT_EQ(aout.step, 0.5);
    EXPECT_EQ(r.config.bridge.prefix, QStringLiteral("quelnet"));
    EXPECT_EQ(r.config.broker.port, 1883);

    // What is printed reads back the same.
    const ConfigResult again = ParseBridgeConfig(QStringLiteral("printed"), FormatBridgeConfig(r.config));
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(FormatBridgeConfig(again.config), FormatBridgeConfig(r.config));
}

struct BadCase {
    const char* name;
    const char* text; // after the [broker] head; %HALL% is a valid controller
    // Counted from Head's first line, for the first error only.
    int line;
    const char* field;
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadConfig : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadConfig, NamesFileLineAndField) {
    QString text = Head + QString::fromUtf8(GetParam().text);
    text.replace(QStringLiteral("%HALL%"), Hall);
    // The text is passed in directly; the path only appears in the messages.
    const ConfigResult r = ParseBridgeConfig(QStringLiteral("/etc/quelnet/bridge.conf"), text);
    ASSERT_FALSE(r.Ok());
    const ConfigError& e = r.errors[0];
    EXPECT_EQ(e.line, GetParam().line) << e.Text().toStdString();
    EXPECT_EQ(e.field, QString::fromUtf8(GetParam().field)) << e.Text().toStdString();
    // Text() must start with "path:line: field '", using the line the error itself reports.
    EXPECT_TRUE(e.Text().startsWith(QStringLiteral("/etc/quelnet/bridge.conf:%1: field '").arg(e.line)))
        << e.Text().toStdString();
}

const BadCase BadCases[] = {
    {"port_not_a_number", "port = 18x3\n%HALL%", 3, "port"},
    {"port_zero", "port = 0\n%HALL%", 3, "port"},
    {"unknown_key", "hots = a\n%HALL%", 3, "hots"},
    {"missing_equals", "host\n%HALL%", 3, "host"},
    {"unknown_section", "[brokers]\n%HALL%", 3, "[brokers]"},
    {"key_outside_section_after_bad", "[x\n%HALL%", 3, "[x"},
    {"password_file_missing", "password_file = /nonexistent/pass\n%HALL%", 3, "password_file"},
    {"prefix_with_wildcard", "[bridge]\nprefix = a/#\n%HALL%", 4, "prefix"},
    {"controller_without_address", "[controller x]\ncircuit = IN1 digital input\n", 3, "address"},
    {"controller_without_circuit", "[controller x]\naddress = 127.0.0.1\n", 3, "circuit"},
    {"controller_named_bridge", "[controller bridge]\naddress = h\ncircuit = IN1 digital input\n", 3,
     "controller"},
    {"controller_twice", "%HALL%[controller hall]\naddress = h\ncircuit = IN1 digital input\n", 6,
     "controller"},
    {"circuit_name_too_long", "%HALL%circuit = INPUT1234 digital input\n", 6, "circuit"},
    {"circuit_name_with_slash", "%HALL%circuit = IN/1 digital input\n", 6, "circuit"},
    {"circuit_twice", "%HALL%circuit = IN1 digital output\n", 6, "circuit"},
    {"circuit_kind", "%HALL%circuit = IN2 digitl input\n", 6, "circuit"},
    {"circuit_direction", "%HALL%circuit = IN2 digital in\n", 6, "circuit"},
    {"circuit_period", "%HALL%circuit = IN2 digital input 0\n", 6, "circuit period"},
    {"range_on_an_input", "%HALL%circuit = AN1 analog input 100 min=1\n", 6, "circuit"},
    {"range_upside_down", "%HALL%circuit = AO analog output 100 min=5 max=1\n", 6, "circuit"},
    {"range_not_a_number", "%HALL%circuit = AO analog output 100 max=ten\n", 6, "circuit max"},
    {"client_certificate_without_key", "cert_file = /etc/hostname\nca_file = /etc/hostname\n%HALL%", 3,
     "cert_file"},
    // quelnet_hall_2_IN1 both times: one entity in Home Assistant.
    {"unique_ids_alike",
     "[controller hall]\naddress = h\ncircuit = 2_IN1 digital input\n"
     "[controller hall_2]\naddress = h\ncircuit = IN1 digital input\n",
     8, "circuit"},
    {"password_as_print_config_masks_it",
     "[controller x]\naddress = h\npassword = ********\ncircuit = IN1 digital input\n", 5, "password"},
};
// The generator names each instance after its case; gtest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Lines, BadConfig, ::testing::ValuesIn(BadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    const char* text; // after [controller hall] with IN1 (digital input) on line 5
    int line;         // of the error; 0: accepted
    const char* why;  // part of the error's message
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class CircuitKeys : public ::testing::TestWithParam<KeyCase> {};

// What Home Assistant takes for each kind of entity, and nothing else.
TEST_P(CircuitKeys, AreTakenWhereTheEntityHasThem) {
    const QString text = Head + Hall + QString::fromUtf8(GetParam().text);
    const ConfigResult r = ParseBridgeConfig(QStringLiteral("bridge.conf"), text);
    if (GetParam().line == 0) {
        EXPECT_TRUE(r.Ok()) << r.errors.value(0).Text().toStdString();
        return;
    }
    ASSERT_FALSE(r.Ok());
    const ConfigError& e = r.errors[0];
    EXPECT_EQ(e.line, GetParam().line) << e.Text().toStdString();
    // The match is on message, not Text(), so the path and line prefix play no part.
    EXPECT_TRUE(e.message.contains(QString::fromUtf8(GetParam().why))) << e.Text().toStdString();
}

const KeyCase KeyCases[] = {
    {"sensor_takes_all",
     "circuit = AN1 analog input\nAN1.name = Temperatura w hali\nAN1.unit_of_measurement = °C\n"
     "AN1.device_class = temperature\nAN1.state_class = total_increasing\nAN1.icon = mdi:thermometer\n"
     "AN1.suggested_display_precision = 2\n",
     0, ""},
    {"before_its_circuit", "IN1.name = Door\nIN1.device_class = door\nIN1.icon = mdi:door\n", 0, ""},
    {"number_takes_a_unit",
     "circuit = AO analog output min=0 max=10\nAO.unit_of_measurement = V\nAO.device_class = voltage\n", 0,
     ""},
    {"unit_on_a_digital_circuit", "IN1.unit_of_measurement = V\n", 6, "analog"},
    {"state_class_on_a_digital_circuit", "IN1.state_class = measurement\n", 6, "analog input"},
    {"state_class_on_an_output", "circuit = AO analog output\nAO.state_class = measurement\n", 7,
     "analog input"},
    {"precision_on_an_output", "circuit = AO analog output\nAO.suggested_display_precision = 1\n", 7,
     "analog input"},
    {"state_class_unknown", "circuit = AN1 analog input\nAN1.state_class = sometimes\n", 7, "measurement"},
    {"precision_negative", "circuit = AN1 analog input\nAN1.suggested_display_precision = -1\n", 7, "0 to"},
    {"icon_without_set", "IN1.icon = door\n", 6, "mdi:"},
    {"device_class_spelt_wrong", "IN1.device_class = Door Sensor\n", 6, "lower-case"},
    {"unknown_circuit", "IN9.name = Nothing\n", 6, "no circuit 'IN9'"},
    {"unknown_key", "IN1.colour = red\n", 6, "not a circuit key"},
    {"empty_name", "IN1.name =\n", 6, "empty"},
    {"name_twice", "IN1.name = Door\nIN1.name = Gate\n", 7, "already"},
};
INSTANTIATE_TEST_SUITE_P(Lines, CircuitKeys, ::testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* name;
    const char* payload;
    bool ok;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class AnalogCommand : public ::testing::TestWithParam<NumberCase> {};

// Numbers as Home Assistant sends them (Python's str of a number), whatever
// the bridge's locale; within the range and on the steps of the circuit.
TEST_P(AnalogCommand, TakesOnlyWhatHomeAssistantSends) {
    CircuitConfig c;
    c.name = QStringLiteral("AOUT1");
    c.analog = c.output = true;
    // -10 lies on the 0.001 grid, so -10.001 is exactly one step under the range and 0.0005 falls
    // halfway between two steps.
    c.min = -10;
    c.max = 1000;
    c.step = 0.001;
    const Command command = ParseCommand(c, GetParam().payload);
    EXPECT_EQ(command.ok, GetParam().ok) << command.why.toStdString();
    // The expected value is cast to float as well, so, for example, 0.001 is compared within float
    // precision rather than as a double.
    if (GetParam().ok)
        EXPECT_FLOAT_EQ(command.value, float(GetParam().value));
    else
        EXPECT_FALSE(command.why.isEmpty());
}

// Every rejected form here is one that a lenient or locale-aware parser could take: comma
// decimals, digit grouping, hexadecimal, a leading plus, bare points, nan and inf.
const NumberCase NumberCases[] = {
    {"whole", "5", true, 5},
    {"decimal", "5.5", true, 5.5},
    {"negative", "-0.25", true, -0.25},
    {"exponent", "1e-3", true, 0.001},
    {"exponent_with_sign", "2.5e+2", true, 250},
    {"lowest", "-10", true, -10},
    {"highest", "1000", true, 1000},
    {"comma_decimal", "5,5", false, 0},
    {"thousands_comma", "1,000", false, 0},
    {"thousands_space", "1 000", false, 0},
    {"thousands_and_comma", "1.000,5", false, 0},
    {"hexadecimal", "0x10", false, 0},
    {"leading_plus", "+5", false, 0},
    {"no_digit_before_point", ".5", false, 0},
    {"no_digit_after_point", "5.", false, 0},
    {"not_a_number", "nan", false, 0},
    {"infinite", "inf", false, 0},
    {"empty", "", false, 0},
    {"above_range", "1000.5", false, 0},
    {"below_range", "-10.001", false, 0},
    {"between_steps", "0.0005", false, 0},
};
INSTANTIATE_TEST_SUITE_P(Payloads, AnalogCommand, ::testing::ValuesIn(NumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel file always gets the same name in the temporary folder and is written as Latin-1.
QString WritePanel(const QTemporaryDir& dir, const QString& text) {
    const QString path = dir.filePath(QStringLiteral("quelnet_scr.cnf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toLatin1());
    return path;
}

TEST(PanelImport, ControllersAndCircuitsComeFromThePanelsElements) {
    QTemporaryDir dir;
    // A button reading IN1 and switching OUT1, an indicator reading OUT1 at its
    // output (faster), an analog indicator, a slider, and an element of
    // another controller.
    const QString panel = QStringLiteral(
        "{\r\nx_tp=scr\r\nx_px=0\r\nx_py=0\r\nx_pw=700\r\nx_ph=400\r\ns_ws=0\r\n}\r\n"
        "{\r\nx_tp=btn\r\nx_px=8\r\nx_py=8\r\nx_pw=40\r\nx_ph=40\r\np_en=yes\r\np_ho=127.0.0.1\r\np_pr=7080\r\n"
        "p_ps=3958\r\np_oc=OUT1\r\np_om=2\r\np_ic=IN1\r\np_im=0\r\np_fr=300\r\n}\r\n"
        "{\r\nx_tp=idg\r\nx_px=60\r\nx_py=8\r\nx_pw=40\r\nx_ph=40\r\niden=yes\r\nidho=127.0.0.1\r\nidpr=7080\r\n"
        "idps=3958\r\nidic=OUT1\r\nidim=1\r\nidfr=150\r\n}\r\n"
        "{\r\nx_tp=ian\r\nx_px=8\r\nx_py=60\r\nx_pw=40\r\nx_ph=40\r\niaen=yes\r\niaho=127.0.0.1\r\niapr=7080\r\n"
        "iaps=3958\r\niaic=AN1\r\niaim=0\r\niafr=0\r\n}\r\n"
        "{\r\nx_tp=zda\r\nx_px=8\r\nx_py=120\r\nx_pw=200\r\nx_ph=40\r\nz_en=yes\r\nz_ho=127.0.0.1\r\nz_pr=7080\r\n"
        "z_ps=3958\r\nz_oc=AOUT1\r\nz_st=10\r\nzvst=2\r\nzvti=0,5\r\n}\r\n"
        "{\r\nx_tp=idg\r\nx_px=120\r\nx_py=8\r\nx_pw=40\r\nx_ph=40\r\nidho=localhost\r\nidpr=7081\r\nidps=x\r\n"
        "idic=IN2\r\n}\r\n"
        "{\r\nx_tp=idg\r\nx_px=180\r\nx_py=8\r\nx_pw=40\r\nx_ph=40\r\nidho=127_0_0_1\r\nidpr=7080\r\n"
        "idic=IN3\r\n}\r\n");
    const PanelImport p = ImportPanel(WritePanel(dir, panel));
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    ASSERT_EQ(p.controllers.size(), 3);
    // Another address whose name would come out the same gets a name of its own.
    EXPECT_EQ(p.controllers[2].name, QStringLiteral("127_0_0_1_7080_2"));
    EXPECT_EQ(p.controllers[2].address, QStringLiteral("127_0_0_1"));
    // The name is the address with its dots as underscores, then the port.
    const ControllerConfig& a = p.controllers[0];
    EXPECT_EQ(a.name, QStringLiteral("127_0_0_1_7080"));
    EXPECT_EQ(a.password, QStringLiteral("3958"));
    QStringList got;
    for (const CircuitConfig& c : a.circuits)
        got << QStringLiteral("%1 %2 %3 %4").arg(c.name).arg(c.analog).arg(c.output).arg(c.periodMs);
    // In element order. IN1 keeps the button's 300, while OUT1 takes the indicator's 150 over the
    // button's 300. AN1 with iafr=0 and the slider come out at 1000.
    EXPECT_EQ(got, (QStringList{"IN1 0 0 300", "OUT1 0 1 150", "AN1 1 0 1000", "AOUT1 1 1 1000"}));
    const CircuitConfig& slider = a.circuits[3];
    // The panel's "0,5" comes out as step 0.5, so a comma decimal is read here, unlike in
    // commands; the expected numbers fit 2 + 10 × 0.5 = 7.
    EXPECT_EQ(slider.min, 2);
    EXPECT_EQ(slider.max, 7);
    EXPECT_EQ(slider.step, 0.5);
    EXPECT_EQ(p.controllers[1].name, QStringLiteral("localhost_7081"));
    EXPECT_EQ(p.controllers[1].circuits.value(0).name, QStringLiteral("IN2"));
}

TEST(PanelImport, AMissingPanelIsAnError) {
    // A missing file is reported through `error` rather than as an empty import.
    EXPECT_FALSE(ImportPanel(QStringLiteral("/nonexistent/quelnet_scr.cnf")).error.isEmpty());
}

struct BridgeRun {
    int exit = -1;
    QString out, err;
};
BridgeRun Bridge(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUELNET_BRIDGE_EXE), args);
    BridgeRun r;
    // exit stays -1 when the process does not finish within 30 s or never starts.
    if (!p.waitForFinished(30000))
        return r;
    r.exit = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(BridgeCommandLine, ABadConfigurationExitsTwoNamingTheLine) {
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("bridge.conf"));
    QFile f(conf);
    f.open(QIODevice::WriteOnly);
    f.write((Head + Hall + QStringLiteral("circuit = AN1 analog sideways\n")).toUtf8());
    f.close();
    const BridgeRun r = Bridge({QStringLiteral("--config"), conf});
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(r.err.contains(conf + QStringLiteral(":6: field 'circuit': direction 'sideways'"))) << r.err.toStdString();

    // A configuration file that does not exist also gives exit code 2.
    EXPECT_EQ(Bridge({QStringLiteral("--config"), dir.filePath(QStringLiteral("none.conf"))}).exit, 2);
    // The installed configuration is good, and --check says that the bridge
    // waits until a controller is configured.
    const BridgeRun good = Bridge({QStringLiteral("--config"), Example, QStringLiteral("--check")});
    EXPECT_EQ(good.exit, 0);
    // The installed example has no controller, so the counts are 0, and the warning goes to
    // stderr.
    EXPECT_EQ(good.out, QStringLiteral("configuration OK: 0 controller(s), 0 circuit(s)\n"));
    EXPECT_TRUE(good.err.contains(QStringLiteral("no controller configured; waiting"))) << good.err.toStdString();
    // A shard number above the count of shards is refused like a bad configuration.
    EXPECT_EQ(Bridge({QStringLiteral("--shard"), QStringLiteral("3/2")}).exit, 2);
    EXPECT_EQ(Bridge({QStringLiteral("--frobnicate")}).exit, 2);
}

// A file with the given text and mode.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QString& text, mode_t mode) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

TEST(BridgeCommandLine, CheckRefusesTwoCircuitsWithOneUniqueId) {
    QTemporaryDir dir;
    const QString conf = WriteFile(
        dir, QStringLiteral("bridge.conf"),
        Head + QStringLiteral("[controller hall]\naddress = 127.0.0.1\ncircuit = 2_IN1 digital input\n"
                              "[controller hall_2]\naddress = 127.0.0.1\ncircuit = IN1 digital input\n"),
        0600);
    const BridgeRun r = Bridge({QStringLiteral("--config"), conf, QStringLiteral("--check")});
    EXPECT_EQ(r.exit, 2);
    // Both places, so that either can be renamed.
    EXPECT_TRUE(r.err.contains(conf + QStringLiteral(":8: field 'circuit'"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(conf + QStringLiteral(":5"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("quelnet_hall_2_IN1"))) << r.err.toStdString();
}

TEST(BridgeCommandLine, PrintConfigShowsNoPassword) {
    QTemporaryDir dir;
    WriteFile(dir, QStringLiteral("yard.pass"), QStringLiteral("Yard-Secret\n"), 0600);
    WriteFile(dir, QStringLiteral("broker.pass"), QStringLiteral("Broker-Secret\n"), 0600);
    const QString conf = WriteFile(
        dir, QStringLiteral("bridge.conf"),
        QStringLiteral(
            "[broker]\nhost = 127.0.0.1\nuser = bridge\npassword_file = broker.pass\n"
            "[controller hall]\naddress = 127.0.0.1\npassword = Hall-Secret\ncircuit = IN1 digital input\n"
            "[controller yard]\naddress = 127.0.0.1\npassword_file = yard.pass\ncircuit = IN1 digital input\n"
            "[controller shed]\naddress = 127.0.0.1\ncircuit = IN1 digital input\n"),
        0600);
    const BridgeRun r = Bridge({QStringLiteral("--config"), conf, QStringLiteral("--print-config")});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Secret"))) << r.out.toStdString();
    // The inline password is printed as eight asterisks; the defaults port 7080 and http_port 80
    // are printed too.
    EXPECT_TRUE(r.out.contains(QStringLiteral(
        "[controller hall]\naddress = 127.0.0.1\nport = 7080\nhttp_port = 80\npassword = ********\n")))
        << r.out.toStdString();
    // A password file is named, not read out; the factory password is no secret.
    EXPECT_TRUE(r.out.contains(QStringLiteral("password_file = yard.pass\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("password_file = broker.pass\n"))) << r.out.toStdString();
    const ConfigResult back = ParseBridgeConfig(conf, r.out);
    // Exactly one error: only the masked password of hall is refused, and the message points to
    // --print-config.
    ASSERT_EQ(back.errors.size(), 1);
    EXPECT_EQ(back.errors[0].field, QStringLiteral("password"));
    EXPECT_TRUE(back.errors[0].message.contains(QStringLiteral("--print-config")))
        << back.errors[0].Text().toStdString();
}

TEST(BridgeCommandLine, PasswordsOthersMayReadAreWarnedOf) {
    QTemporaryDir dir;
    const QString hall = QStringLiteral(
        "[controller hall]\naddress = 127.0.0.1\nport = %1\n%2\ncircuit = IN1 digital input\n");
    const QString closed = QString::number(1); // nobody listens on port 1 of 127.0.0.1
    // Both the broker port and the controller port are 1, so nothing answers; the 0644
    // configuration holds an inline password.
    const QString open = WriteFile(dir, QStringLiteral("open.conf"),
                                   Head + QStringLiteral("port = %1\n").arg(closed) +
                                       hall.arg(closed, QStringLiteral("password = Hall-Secret")),
                                   0644);
    BridgeRun r = Bridge({QStringLiteral("--config"), open, QStringLiteral("--check")});
    // The warning does not fail --check, which still exits 0.
    EXPECT_EQ(r.exit, 0);
    EXPECT_TRUE(r.err.contains(open) && r.err.contains(QStringLiteral("0644"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Hall-Secret")));

    // A password file the group may read.
    const QString pass = WriteFile(dir, QStringLiteral("hall.pass"), QStringLiteral("Hall-Secret\n"), 0640);
    const QString viaFile =
        WriteFile(dir, QStringLiteral("file.conf"),
                  Head + hall.arg(closed, QStringLiteral("password_file = hall.pass")), 0644);
    r = Bridge({QStringLiteral("--config"), viaFile, QStringLiteral("--check")});
    EXPECT_EQ(r.exit, 0);
    // The warning names the group-readable password file and its mode 0640.
    EXPECT_TRUE(r.err.contains(pass) && r.err.contains(QStringLiteral("0640"))) << r.err.toStdString();
    // The configuration itself holds no password.
    EXPECT_FALSE(r.err.contains(QStringLiteral("0644"))) << r.err.toStdString();

    // Kept to their owner, or holding only the factory password: not a word.
    ::chmod(QFile::encodeName(pass).constData(), 0600);
    // Not only the warning: stderr must be empty altogether.
    EXPECT_TRUE(Bridge({QStringLiteral("--config"), viaFile, QStringLiteral("--check")}).err.isEmpty());
    const QString factory = WriteFile(dir, QStringLiteral("factory.conf"),
                                      Head + hall.arg(closed, QStringLiteral("password = 3958")), 0644);
    EXPECT_TRUE(Bridge({QStringLiteral("--config"), factory, QStringLiteral("--check")}).err.isEmpty());

    // At start, too.
    QProcess bridge;
    // Without --check the bridge keeps running, so stderr is read until the warning shows, 10 s
    // pass, or the process ends.
    bridge.start(QStringLiteral(QUELNET_BRIDGE_EXE), {QStringLiteral("--config"), open});
    QString err;
    QDeadlineTimer deadline(10000);
    while (!err.contains(QStringLiteral("0644")) && !deadline.hasExpired() &&
           bridge.state() != QProcess::NotRunning) {
        bridge.waitForReadyRead(100);
        err += QString::fromUtf8(bridge.readAllStandardError());
    }
    EXPECT_TRUE(err.contains(open) && err.contains(QStringLiteral("0644"))) << err.toStdString();
    // terminate() sends SIGTERM, and the bridge has to exit within 20 s.
    bridge.terminate();
    EXPECT_TRUE(bridge.waitForFinished(20000));
}

// With core files written to the working folder (as here, core_pattern
// "core"), a bridge that crashes leaves none: a core file would carry the
// passwords it holds.
TEST(BridgeCommandLine, ACrashedBridgeLeavesNoCoreFile) {
    QFile pattern(QStringLiteral("/proc/sys/kernel/core_pattern"));
    // A pattern starting with '|' pipes cores to a program, so no file could ever appear in the
    // folder.
    if (!pattern.open(QIODevice::ReadOnly) || pattern.readAll().startsWith('|'))
        GTEST_SKIP() << "core files go to a program here";
    QTemporaryDir dir;
    auto cores = [&] { return QDir(dir.path()).entryList({QStringLiteral("core*")}, QDir::Files); };
    // Runs in the child between fork and exec, raising the soft core limit to the hard one, so
    // only the bridge itself can keep a core from being written.
    auto allowCores = [] {
        rlimit limit{};
        getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_CORE, &limit);
    };
    // Whether this machine writes a core file for an ordinary process.
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    shell.setChildProcessModifier(allowCores);
    // The shell sends itself SIGSEGV; a core in the folder shows that this machine writes cores to
    // the working folder.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -SEGV $$")});
    shell.waitForFinished(30000);
    if (cores().isEmpty())
        GTEST_SKIP() << "no core files are written here";
    // The shell's core is removed, so any core found later comes from the bridge.
    for (const QString& core : cores())
        QFile::remove(dir.filePath(core));

    const QString conf = WriteFile(dir, QStringLiteral("bridge.conf"),
                                   QStringLiteral("[broker]\nhost = 127.0.0.1\nport = 1\n[controller hall]\n"
                                                  "address = 127.0.0.1\nport = 1\npassword = Hall-Secret\n"
                                                  "circuit = IN1 digital input\n"),
                                   0600);
    QProcess bridge;
    bridge.setWorkingDirectory(dir.path());
    bridge.setChildProcessModifier(allowCores);
    bridge.start(QStringLiteral(QUELNET_BRIDGE_EXE), {QStringLiteral("--config"), conf});
    ASSERT_TRUE(bridge.waitForStarted(10000));
    // Running: it has said something about the broker or the controller.
    bridge.setReadChannel(QProcess::StandardError);
    // The first output on stderr shows that the bridge is past reading its configuration, and so
    // holds the password when it is killed.
    ASSERT_TRUE(bridge.waitForReadyRead(10000));
    ::kill(pid_t(bridge.processId()), SIGSEGV);
    ASSERT_TRUE(bridge.waitForFinished(30000));
    // A signal death is reported as CrashExit.
    EXPECT_EQ(bridge.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(cores().isEmpty()) << cores().join(u' ').toStdString();
}

TEST(BridgeCommandLine, FromPanelPrintsAConfigurationThatReadsBack) {
    QTemporaryDir dir;
    const QString panel = WritePanel(
        dir, QStringLiteral("{\nx_tp=idg\nx_px=1\nx_py=1\nx_pw=9\nx_ph=9\nidho=127.0.0.1\nidpr=7080\nidps=3958\n"
                            "idic=IN3\nidfr=250\n}\n"));
    const BridgeRun r = Bridge({QStringLiteral("--from-panel"), panel, QStringLiteral("--print-config")});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // idfr=250 becomes the circuit's period, and the controller is named from its address and
    // port.
    EXPECT_TRUE(r.out.contains(QStringLiteral("[controller 127_0_0_1_7080]\naddress = 127.0.0.1\nport = 7080\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("circuit = IN3 digital input 250\n")));
    const ConfigResult back = ParseBridgeConfig(QStringLiteral("printed"), r.out);
    EXPECT_TRUE(back.Ok());
}

TEST(BridgeCommandLine, FromPanelNamesCircuitsAfterTheLabelsBesideTheirElements) {
    QTemporaryDir dir;
    // Builds an element block with "\n" line ends, while the earlier panel used "\r\n", so the
    // import is exercised with both.
    auto element = [](const char* tag, int x, int y, int w, int h, const QString& keys) {
        return QStringLiteral("{\nx_tp=%1\nx_px=%2\nx_py=%3\nx_pw=%4\nx_ph=%5\n%6}\n")
            .arg(QString::fromLatin1(tag))
            .arg(x)
            .arg(y)
            .arg(w)
            .arg(h)
            .arg(keys);
    };
    const QString at = QStringLiteral("ho=127.0.0.1\n%1pr=7080\n%1ps=3958\n");
    auto on = [&](const char* p, const QString& keys) {
        return QString::fromLatin1(p) + at.arg(QString::fromLatin1(p)) + keys;
    };
    const QString text =
        // A label right of an indicator, on its row.
        element("idg", 10, 10, 40, 40, on("id", QStringLiteral("idic=IN3\n"))) +
        element("tlb", 56, 20, 100, 16, QStringLiteral("t_tx=Światło w hali\n")) +
        // A label above an analog indicator; a farther one below it loses.
        element("tlb", 10, 176, 100, 16, QStringLiteral("t_tx=Temperatura\n")) +
        element("ian", 10, 200, 40, 40, on("ia", QStringLiteral("iaic=AN1\n"))) +
        element("tlb", 10, 250, 100, 16, QStringLiteral("t_tx=Dalej\n")) +
        // A button without a label: its caption.
        element("btn", 300, 10, 60, 30, on("p_", QStringLiteral("p_oc=OUT2\np_ic=IN2\np_cp=Brama\n"))) +
        // Nothing near enough, or only diagonally.
        element("idg", 300, 300, 40, 40, on("id", QStringLiteral("idic=IN4\n"))) +
        element("tlb", 300, 380, 100, 16, QStringLiteral("t_tx=Za daleko\n")) +
        element("tlb", 345, 345, 100, 16, QStringLiteral("t_tx=Na ukos\n"));
    const QString path = dir.filePath(QStringLiteral("quelnet_scr.cnf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with a UTF-8 byte order mark and the labels hold Polish letters, so the
    // import has to read UTF-8 for these names to come out.
    f.write("\xEF\xBB\xBF" + text.toUtf8());
    f.close();
    const BridgeRun r = Bridge({QStringLiteral("--from-panel"), path, QStringLiteral("--print-config")});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // The indicator spans x 10 to 50 and y 10 to 50, and the label starts at x 56 on y 20, inside
    // the indicator's rows; IN3 has no period key and gets 1000.
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("circuit = IN3 digital input 1000\nIN3.name = Światło w hali\n")))
        << r.out.toStdString();
    // "Temperatura" ends at y 192, 8 above the indicator's top at 200, while "Dalej" starts at y
    // 250, 10 below its bottom at 240, so the nearer one wins.
    EXPECT_TRUE(r.out.contains(QStringLiteral("AN1.name = Temperatura\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("IN2.name = Brama\n"))) << r.out.toStdString();
    // The button's caption names both of its circuits.
    EXPECT_TRUE(r.out.contains(QStringLiteral("OUT2.name = Brama\n"))) << r.out.toStdString();
    // IN4 ends at y 340; "Za daleko" starts 40 lower, and "Na ukos" starts at x 345, y 345, beyond
    // both edges, so IN4 gets no name.
    EXPECT_FALSE(r.out.contains(QStringLiteral("IN4.name"))) << r.out.toStdString();
    EXPECT_TRUE(ParseBridgeConfig(path, r.out).Ok());
}

TEST(BridgeConfig, ShardsSplitTheControllersWithoutOverlap) {
    QList<ControllerConfig> all;
    for (int i = 0; i < 50; ++i) {
        ControllerConfig c;
        c.name = QStringLiteral("c%1").arg(i);
        all << c;
    }
    QStringList seen;
    for (int shard = 0; shard < 3; ++shard) {
        const QList<ControllerConfig> part = ShardControllers(all, shard, 3);
        // More than 5 out of 50 in each of 3 shards, so no shard is left nearly empty.
        EXPECT_GT(part.size(), 5);
        for (const ControllerConfig& c : part)
            seen << c.name;
        // The same split every time.
        EXPECT_EQ(part.size(), ShardControllers(all, shard, 3).size());
    }
    // Each bridge of a group has its own client id, state file and status
    // topic, so that one's will or removals never touch another's entities.
    BridgeConfig config;
    config.controllers = all;
    config.bridge.stateFile = QStringLiteral("/var/lib/quelnet-bridge/entities");
    const BridgeConfig second = Shard(config, 1, 3);
    // Shard index 1 of 3 is named "2of3": the names count from one.
    EXPECT_EQ(second.broker.clientId, QStringLiteral("quelnet-bridge-2of3"));
    EXPECT_EQ(second.bridge.stateFile, QStringLiteral("/var/lib/quelnet-bridge/entities.2of3"));
    EXPECT_EQ(BridgeStatusTopic(second.bridge), QStringLiteral("quelnet/bridge/2of3/status"));
    // A single shard keeps the topic of an unsharded bridge.
    EXPECT_EQ(BridgeStatusTopic(Shard(config, 0, 1).bridge), QStringLiteral("quelnet/bridge/status"));
    // The others' controllers are known, so that their entities are never removed.
    EXPECT_EQ(second.controllers.size() + second.elsewhere.size(), all.size());

    seen.sort();
    QStringList names;
    for (const ControllerConfig& c : all)
        names << c.name;
    names.sort();
    // Sorted names equal to all 50 means that each controller went to exactly one shard, since a
    // duplicate or a loss would change the list.
    EXPECT_EQ(seen, names);
}

} // namespace
} // namespace quelnet::bridge
