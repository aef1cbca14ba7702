// The command line as the tool reads it: options anywhere and in both forms,
// operands that look like negative numbers, addresses with and without a
// port, the list of controllers, and where the password comes from.
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/HostsFile.h"
#include "cli/Tool.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelnet::cli;

namespace {

// The options the parser is given: a name, a value placeholder (empty means a flag), an empty
// third field and an optional short letter. Only yes and quiet list a letter here, so "-x" and
// "-j" must be refused, while the test below still expects "-h" to set help.
const QList<OptionSpec> Known = {{"json", {}, {}},       {"password", "TEXT", {}}, {"hosts", "FILE", {}},
                                 {"interval", "MS", {}}, {"yes", {}, {}, u'y'},    {"quiet", {}, {}, u'q'},
                                 {"help", {}, {}}};

// Builds the expected word lists from UTF-8 literals, so operands and Polish text compare exactly
// with what the parser returns.
QStringList L(std::initializer_list<const char*> words) {
    QStringList l;
    for (const char* w : words)
        l << QString::fromUtf8(w);
    return l;
}

} // namespace

TEST(CliArguments, OptionsAnywhereInBothFormsAndOperandsInOrder) {
    // Trace: "--json" and "--interval 250" are taken out wherever they stand, "--password=a=b"
    // splits at its first "=", and the operands keep their order: get, address, IN1, AN1.
    const ParsedArguments p = ParseArguments(
        L({"--json", "get", "127.0.0.1:7081", "--password=a=b", "IN1", "--interval", "250", "AN1"}), Known);
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    EXPECT_EQ(p.words, L({"get", "127.0.0.1:7081", "IN1", "AN1"}));
    EXPECT_TRUE(p.Has("json"));
    EXPECT_EQ(p.Value("password"), "a=b"); // only the first "=" separates
    EXPECT_EQ(p.Value("interval"), "250");
}

TEST(CliArguments, NegativeNumbersDashDashAndShortForms) {
    // "-1.5" and "-.5" read as numbers and stay operands; "-q", "-h" and "-y" set their options;
    // after "--" every word is an operand, so "--json" lands in words and json stays unset.
    const ParsedArguments p =
        ParseArguments(L({"set", "h", "-q", "AOUT1", "-1.5", "-h", "-y", "--", "--json", "-.5"}), Known);
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    EXPECT_EQ(p.words, L({"set", "h", "AOUT1", "-1.5", "--json", "-.5"}));
    EXPECT_TRUE(p.Has("help"));
    EXPECT_TRUE(p.Has("yes"));
    EXPECT_TRUE(p.Has("quiet"));
    EXPECT_FALSE(p.Has("json"));
}

// Each case pairs a wrong line with the exact message. "-yq" shows that short options are not
// bundled, and "--nope=1" is named without its value.
TEST(CliArguments, MistakesAreNamed) {
    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {L({"get", "--nope"}), "Nieznana opcja „--nope”."},
        {L({"get", "--nope=1"}), "Nieznana opcja „--nope”."},
        {L({"get", "-x"}), "Nieznana opcja „-x”."},
        {L({"get", "-yq"}), "Nieznana opcja „-yq”."},
        {L({"get", "-j"}), "Nieznana opcja „-j”."}, // no short form of its own
        {L({"get", "--password"}), "Opcja „--password” wymaga wartości."},
        {L({"get", "--json=yes"}), "Opcja „--json” nie przyjmuje wartości."},
    };
    // The arguments are printed with a failure so the case that broke can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(ParseArguments(c.args, Known).error, QString::fromUtf8(c.error))
            << c.args.join(' ').toStdString();
}

// A port left out means 7080; a port of 0, above 65535, empty, with letters or with a sign is
// refused, and so is a missing host.
TEST(CliArguments, HostAndPort) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 7080},
        {"127.0.0.1:7081", true, "127.0.0.1", 7081},
        {"localhost:1", true, "localhost", 1},
        {"localhost:65535", true, "localhost", 65535},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:70a", false, "", 0},
        {"127.0.0.1:+80", false, "", 0},
        {":7080", false, "", 0},
        {"", false, "", 0},
        {"a b", false, "", 0},
        // IPv6: as it stands without a port, in brackets with or without one.
        {"::1", true, "::1", 7080},
        {"[::1]", true, "::1", 7080},
        {"[::1]:7081", true, "::1", 7081},
        {"fd00::17:7081", true, "fd00::17:7081", 7080}, // no brackets: all of it is the address
        {"[::1]:0", false, "", 0},
        {"[::1]7081", false, "", 0},
        {"[::1", false, "", 0},
        {"[127.0.0.1]:7081", false, "", 0},
        {"[localhost]", false, "", 0},
        {"::g", false, "", 0},
    };
    for (const auto& c : cases) {
        const std::optional<HostPort> hp = ParseHostPort(QString::fromUtf8(c.text));
        // ASSERT stops at the first case whose acceptance differs, so host and port are compared
        // only for addresses that were accepted.
        ASSERT_EQ(hp.has_value(), c.ok) << c.text;
        if (hp) {
            EXPECT_EQ(hp->host, c.host);
            EXPECT_EQ(hp->port, c.port);
        }
    }
    // Shown again with the port, an IPv6 address is put in brackets.
    EXPECT_EQ(ParseHostPort("::1")->Text(), "[::1]:7080");
    // An IPv4 address is shown without brackets, with the default port added.
    EXPECT_EQ(ParseHostPort("127.0.0.1")->Text(), "127.0.0.1:7080");
}

TEST(CliArguments, AnalogValuesTakeAPointOrAComma) {
    // A comma works as the decimal separator; "nan", "inf" and 1e39, which is beyond the float
    // range, are all refused.
    EXPECT_EQ(ParseAnalogValue("1.5"), 1.5f);
    EXPECT_EQ(ParseAnalogValue("-2,25"), -2.25f);
    EXPECT_EQ(ParseAnalogValue("1e3"), 1000.0f);
    for (const char* bad : {"", "on", "1.5x", "nan", "inf", "1e39"})
        EXPECT_FALSE(ParseAnalogValue(bad).has_value()) << bad;
}

TEST(CliArguments, HostsListSkipsCommentsAndBlanksAndNamesAWrongLine) {
    QString error;
    // Trace: the comment and the blank line are skipped, surrounding spaces and the CR are
    // trimmed, which leaves two hosts, one with port 7081 and one with the default 7080.
    const auto hosts = ParseHostsList("# office\n 127.0.0.1:7081 \n\n127.0.0.1\r\n", "list", error);
    ASSERT_TRUE(hosts) << error.toStdString();
    ASSERT_EQ(hosts->size(), 2);
    EXPECT_EQ((*hosts)[0].Text(), "127.0.0.1:7081");
    EXPECT_EQ((*hosts)[1].Text(), "127.0.0.1:7080");

    const auto v6 = ParseHostsList("[::1]:7081\n  ::1\n", "list", error);
    ASSERT_TRUE(v6) << error.toStdString();
    EXPECT_EQ((*v6)[0].Text(), "[::1]:7081");
    EXPECT_EQ((*v6)[1].Text(), "[::1]:7080");

    // The error names the list's label and the line counted from 1; a list holding only comments
    // and blanks is refused as empty.
    EXPECT_FALSE(ParseHostsList("127.0.0.1\n127.0.0.1:99999\n", "list", error));
    EXPECT_EQ(error, QString::fromUtf8("list, wiersz 2: niewłaściwy adres „127.0.0.1:99999”."));
    EXPECT_FALSE(ParseHostsList("# nothing\n\n", "list", error));
    EXPECT_EQ(error, QString::fromUtf8("Lista QuelNet-ów „list” jest pusta."));
}

TEST(CliArguments, PasswordFromOptionFileEnvironmentOrFactory) {
    QTemporaryDir dir;
    const QString file = dir.filePath("pw");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("s3cret\r\nsecond line\n");
    }
    const QList<OptionSpec> known = SharedOptions(~0);
    QString error;
    int status = 0;
    // Unset first so the built-in password is what comes back whatever the test environment holds;
    // it is unset again below so later tests do not see it.
    qunsetenv("QUELNET_PASSWORD");
    EXPECT_EQ(ResolvePassword(ParseArguments({}, known), error, status), "3958");
    qputenv("QUELNET_PASSWORD", "fromenv");
    EXPECT_EQ(ResolvePassword(ParseArguments({}, known), error, status), "fromenv");
    // Only the first line of the file is used, without its CR LF. The option wins over the file,
    // the file wins over the variable, and the variable wins over the built-in value.
    EXPECT_EQ(ResolvePassword(ParseArguments({"--password-file", file}, known), error, status), "s3cret");
    EXPECT_EQ(ResolvePassword(ParseArguments({"--password", "given"}, known), error, status), "given");
    EXPECT_TRUE(error.isEmpty());
    qunsetenv("QUELNET_PASSWORD");

    // Giving both the option and the file is a usage error.
    ResolvePassword(ParseArguments({"--password", "a", "--password-file", file}, known), error, status);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(status, ExitUsage);
    // Cleared because the next check would otherwise pass on the message left by this call.
    error.clear();
    // The line is right, the file is missing: a failure, not a usage error.
    ResolvePassword(ParseArguments({"--password-file", dir.filePath("none")}, known), error, status);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(status, ExitFailed);
}
