// The program as a script meets it: error lines that say who speaks, exit
// statuses of their own (4: the password not taken, 1: an input file missing),
// JSON values a program reads as they are, -q and -y on every command that
// can take them, standard error that holds no progress when it is not a
// terminal and no escape sequences when the terminal takes none, and
// addresses written as IPv6.
#include "tests/cli/CliProcess.h"

#include <QDir>

using namespace quelnet;
using namespace quelnet::test;

namespace {

QStringList Lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

const QString PasswordHint =
    U("Hasło sterowania może być niewłaściwe (--password, --password-file albo QUELNET_PASSWORD).");

const QStringList AllCommands = {"identify", "get",    "set",       "watch",   "backup",
                                 "restore",  "update", "resources", "package", "panel check"};

} // namespace

// --- errors

// With --quiet nothing but results and errors is printed: every line on
// standard error of a failure is an error line, "quelnetctl: ...".
TEST_F(CliTest, EveryErrorLineSaysWhoSpeaks) {
    sim::SimConfig noJumper;
    noJumper.jumper = false;
    const QString ok = Host(Sim()), locked = Host(Sim(noJumper)), down = Down();
    WriteAll(File("Conf.QNC"), "keep");
    const QList<QStringList> cases = {
        {"identify", down, "--http-port", QString::number(ClosedPort())},
        {"get", ok, "NOPE"},
        {"get", ok, "IN1", "--password", "wrong"},
        {"set", ok, "IN1", "on"},
        {"watch", down, "IN1", "--count", "1"},
        {"backup", down, "--config", File("new.QNC")},
        {"backup", ok, "--config", File("Conf.QNC")}, // there already: refused
        {"backup", locked, "--config", File("new.QNC")},
        {"restore", ok, "--config", File("none.QNC")},
        {"update", down, "--to", "V4.0.1f", "--timeout", "300"},
        {"update", locked, "--to", "V4.0.1f", "-y"},
        {"package", "extract", "nie.ma", "--firmware", "V4.0.1f", "--output", File("x")},
        {"panel", "check", File("none.cnf")},
        {"get", ok}, // a usage error, with its hint
    };
    for (const QStringList& args : cases) {
        const CtlRun r = Ctl(args + QStringList{"-q"});
        SCOPED_TRACE(r.Dump());
        EXPECT_NE(r.exit, 0);
        ASSERT_FALSE(r.err.isEmpty());
        for (const QString& line : Lines(r.err))
            EXPECT_TRUE(line.startsWith("quelnetctl: ")) << line.toStdString();
    }
}

// A controller that answers without the password but does not acknowledge
// the frames that carry it: every command that sends the password exits 4
// and says where the password comes from; one that answers nothing is a
// plain failure.
TEST_F(CliTest, APasswordNotTakenExits4AndSaysWhereThePasswordComesFrom) {
    const sim::SimThread& s = Sim();
    WriteAll(File("c.QNC"), QByteArray(8192, '\0'));
    const QList<QStringList> cases = {
        {"identify", Host(s)},
        {"get", Host(s), "IN1"},
        {"set", Host(s), "OUT1", "on"},
        {"watch", Host(s), "IN1", "--count", "2", "--interval", "10"},
        {"backup", Host(s), "--texts", File("t.QNT")},
        {"restore", Host(s), "--config", File("c.QNC")},
    };
    for (const QStringList& args : cases) {
        const CtlRun r = Ctl(args + QStringList{"--password", "wrong"});
        EXPECT_EQ(r.exit, 4) << r.Dump();
        EXPECT_TRUE(r.err.contains("quelnetctl: ") && r.err.contains(PasswordHint)) << r.Dump();
        EXPECT_EQ(r.err.count(PasswordHint), 1) << r.Dump();
    }
    EXPECT_FALSE(QFile::exists(File("t.QNT")));

    // In a batch the status is the worst: a failure before an unacknowledged one.
    const CtlRun batch = Ctl({"identify", "--hosts", HostsFile({Host(s)}), "--password", "wrong", "--json"});
    EXPECT_EQ(batch.exit, 4) << batch.Dump();
    EXPECT_EQ(batch.Json()["results"].toArray()[0].toObject()["status"], "unacknowledged") << batch.Dump();
    const CtlRun worse = Ctl({"identify", "--hosts", HostsFile({Host(s), Down()}), "--password", "wrong",
                              "--http-port", QString::number(ClosedPort())});
    EXPECT_EQ(worse.exit, 1) << worse.Dump();
}

// The line is right but a file it names cannot be read: a failure (1), said
// before any controller is contacted; a wrong line stays a usage error (2).
TEST_F(CliTest, AMissingInputFileIsAFailureNotAUsageError) {
    const sim::SimThread& s = Sim();
    WriteAll(File("bad-hosts"), "127.0.0.1\nnot an address\n");
    const struct {
        QStringList args;
        int exit;
        const char* error;
    } cases[] = {
        {{"get", "--hosts", File("none"), "IN1"}, 1, "Nie mogę odczytać listy QuelNet-ów"},
        {{"get", "--hosts", File("bad-hosts"), "IN1"}, 1, "wiersz 2: niewłaściwy adres „not an address”"},
        {{"identify", Host(s), "--password-file", File("none")}, 1, "Nie mogę odczytać pliku z hasłem"},
        {{"resources", Host(s), "--page", "1=" + File("none.html")}, 1, "Nie mogę odczytać pliku"},
        {{"package", "image", "--lang", "PL", "--firmware", "V4.0.1f", "--output", File("f.bin"), "--graphic",
          "2=" + File("none.gif")},
         1,
         "Nie mogę odczytać pliku"},
        {{"resources", Host(s), "--page", "9=" + File("none.html")}, 2, "wymaga K=FILE z K od 1 do 8"},
        {{"identify", Host(s), "--password", "a", "--password-file", File("none")}, 2, "nie oba"},
    };
    for (const auto& c : cases) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exit, c.exit) << r.Dump();
        EXPECT_TRUE(r.err.startsWith("quelnetctl: ") && r.err.contains(U(c.error))) << r.Dump();
    }
    EXPECT_EQ(s.RequestCount(), 0);
    EXPECT_FALSE(QFile::exists(File("f.bin")));
}

// --- JSON

// An analog value is the 32-bit value the link reads (it travels to four
// decimals): JSON carries the shortest decimal that reads back as that value,
// as the text does (JSON writes a small one with an exponent).
TEST_F(CliTest, AnalogValuesInJsonAreTheNumbersPeopleWrite) {
    sim::SimThread& s = Sim();
    const struct {
        const char* typed;
        const char* shown;
        const char* json;
    } cases[] = {
        {"11.3", "11.3", "11.3"},       {"0.1", "0.1", "0.1"},
        {"-1,5", "-1.5", "-1.5"},       {"3.3", "3.3", "3.3"},
        {"100000", "100000", "100000"}, {"12.34567", "12.3457", "12.3457"}, // as set: to 4 decimals
        {"0.0001", "0.0001", "1e-04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const CtlRun set = Ctl({"set", Host(s), "AOUT1", c.typed, "--json"});
        ASSERT_EQ(set.exit, 0) << set.Dump();
        EXPECT_TRUE(set.out.contains(U("\"set\": ") + c.json + ",\n")) << set.Dump();
        EXPECT_EQ(Lines(Ctl({"set", Host(s), "AOUT1", c.typed}).out),
                  QStringList{U("AOUT1: ustawiono ") + c.shown + "."});
        EXPECT_EQ(s.Analog("AOUT1"), QString(c.shown).toFloat());
        const CtlRun get = Ctl({"get", Host(s), "AOUT1", "--point", "out", "--json"});
        EXPECT_TRUE(get.out.contains(U("\"value\": ") + c.json + "\n")) << get.Dump();
        EXPECT_EQ(Lines(Ctl({"get", Host(s), "AOUT1", "--point", "out"}).out),
                  QStringList{U("AOUT1: ") + c.shown});
        const CtlRun watch = Ctl({"watch", Host(s), "AOUT1", "--point", "out", "--count", "1", "--json"});
        EXPECT_TRUE(watch.out.contains(U("\"value\":") + c.json + "}")) << watch.Dump();
    }
}

// --- quiet, short forms

TEST(CliHelp, EveryCommandTakesQuietAndYesHasItsShortForm) {
    for (const QString& command : AllCommands) {
        const QString help = Ctl(command.split(' ') + QStringList{"--help"}).out;
        EXPECT_TRUE(help.contains("\n  --quiet, -q ")) << command.toStdString();
        const bool asks = help.contains("--yes");
        EXPECT_EQ(asks, help.contains("\n  --yes, -y ")) << command.toStdString();
        EXPECT_EQ(asks, QStringList({"backup", "restore", "update", "resources"}).contains(command))
            << command.toStdString();
    }
    EXPECT_TRUE(Ctl({"--help"}).out.contains("4 brak potwierdzenia ze strony QuelNet-a"));
    EXPECT_EQ(Ctl({"package", "list", "-q", "-y"}).exit, 2); // package asks nothing
}

// Quiet: the results on standard output, nothing on standard error.
TEST_F(CliTest, QuietLeavesTheResultsOnly) {
    const sim::SimThread& s = Sim();
    const struct {
        QStringList args;
        const char* result;
    } cases[] = {
        {{"identify", Host(s), "-q"}, "Generacja :nowa (4.x)"},
        {{"backup", Host(s), "--config", File("c.QNC"), "-q"}, "Zapisano plik "},
        {{"backup", Host(s), "--config", File("c.QNC"), "--quiet", "-y"}, "Zapisano plik "},
        {{"restore", Host(s), "--config", File("c.QNC"), "-q"},
         "Ustawienia zostały załadowane i sprawdzone."},
        {{"get", "--hosts", HostsFile({Host(s), Host(s)}), "IN1", "-q"}, "Powiodło się 2 z 2."},
    };
    for (const auto& c : cases) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exit, 0) << r.Dump();
        EXPECT_TRUE(r.out.contains(U(c.result))) << r.Dump();
        EXPECT_TRUE(r.err.isEmpty()) << r.Dump();
    }
}

// --- standard error: no progress in a pipe, nothing glued on a terminal

TEST_F(CliTest, StandardErrorOfAPipeHoldsLogLinesButNoProgress) {
    const sim::SimThread& a = Sim();
    const sim::SimThread& b = Sim();
    const CtlRun r = Ctl({"backup", Host(a), "--config", File("c.QNC")});
    ASSERT_EQ(r.exit, 0) << r.Dump();
    EXPECT_TRUE(r.err.contains("Odczyt konfiguracji ...\nOdczyt konfiguracji OK.\n")) << r.Dump();
    EXPECT_FALSE(r.err.contains('%') || r.err.contains('\x1b') || r.err.contains('\r')) << r.Dump();
    // The count of controllers done is progress too.
    const CtlRun batch = Ctl({"get", "--hosts", HostsFile({Host(a), Host(b)}), "IN1"});
    ASSERT_EQ(batch.exit, 0) << batch.Dump();
    EXPECT_TRUE(batch.err.isEmpty()) << batch.Dump();
}

// On a terminal: the running step with its bar, every result on a line of
// its own and said once. Without escape sequences (TERM=dumb, NO_COLOR) the
// same lines come plain, with no bar and no table redrawn.
TEST_F(CliTest, OnATerminalResultsHaveLinesOfTheirOwnAndEscapesOnlyWhereTaken) {
    const sim::SimThread& s = Sim();
    const CtlRun tty =
        CtlOnTerminal({"backup", Host(s), "--config", File("c.QNC"), "--texts", File("t.QNT")});
    ASSERT_EQ(tty.exit, 0) << tty.Dump();
    EXPECT_TRUE(tty.out.contains("\x1b[2K") && tty.out.contains("%")) << tty.Dump();
    const QStringList screen = ScreenLines(tty.out);
    EXPECT_TRUE(screen.contains("Zapisano plik " + File("c.QNC") + ".")) << tty.Dump();
    EXPECT_TRUE(screen.contains("Zapisano plik " + File("t.QNT") + ".")) << tty.Dump();
    EXPECT_TRUE(screen.contains(U("Odczyt tekstów OK."))) << tty.Dump();

    for (const auto& plain :
         {QMap<QString, QString>{{"TERM", "dumb"}}, QMap<QString, QString>{{"NO_COLOR", "1"}}}) {
        SCOPED_TRACE(plain.firstKey().toStdString());
        const CtlRun r = CtlOnTerminal({"backup", Host(s), "--config", File("c.QNC"), "-y"}, plain);
        ASSERT_EQ(r.exit, 0) << r.Dump();
        EXPECT_FALSE(r.out.contains('\x1b') || r.out.contains('%')) << r.Dump();
        EXPECT_TRUE(r.out.contains("Odczyt konfiguracji ...\r\nOdczyt konfiguracji OK.\r\n")) << r.Dump();
        const CtlRun watch =
            CtlOnTerminal({"watch", Host(s), "IN1", "--count", "2", "--interval", "10"}, plain);
        EXPECT_FALSE(watch.out.contains('\x1b')) << watch.Dump();
        EXPECT_EQ(watch.out.count(U("Obwód")), 2) << watch.Dump();
    }
}

// --- IPv6

TEST_F(CliTest, AddressesTakeIPv6) {
    sim::SimConfig v6;
    v6.bindAddress = QHostAddress(QHostAddress::LocalHostIPv6);
    sim::SimThread& s = Sim(v6);
    s.SetDigital("IN1", true);
    const QString host = "[::1]:" + QString::number(s.TcpPort());
    const CtlRun id = Ctl({"identify", host, "--json"});
    ASSERT_EQ(id.exit, 0) << id.Dump();
    EXPECT_EQ(id.Json()["host"], "::1");
    EXPECT_EQ(id.Json()["serial"], "S0817092");

    const CtlRun batch = Ctl({"get", "--hosts", HostsFile({host, Host(Sim())}), "IN1"});
    ASSERT_EQ(batch.exit, 0) << batch.Dump();
    EXPECT_EQ(Lines(batch.out).value(0), host + U("  OK  IN1=włączony")) << batch.Dump();

    // The oldest generation answers only over HTTP: asked at http://[::1]:PORT/0.
    sim::SimConfig old = v6;
    old.generation = sim::Generation::Old;
    const sim::SimThread& o = Sim(old);
    const CtlRun oldest = Ctl({"identify", "[::1]:" + QString::number(ClosedPort()), "--http-port",
                               QString::number(o.HttpPort()), "--config-password", "3958", "--json"});
    EXPECT_EQ(oldest.exit, 0) << oldest.Dump();
    EXPECT_EQ(oldest.Json()["generation"], "old") << oldest.Dump();
}
