// identify, get, set and watch as a user runs them: the real program against
// simulated controllers on 127.0.0.1, single and in batches, with the
// failures a user meets (no controller, wrong password, a reply that never
// comes).
#include "tests/cli/CliProcess.h"
#include "tests/core/link/ScriptedPeer.h"

#include <QDir>

using namespace quelnet;
using namespace quelnet::test;

namespace {

// Drops empty pieces, so the final line end does not count when output is compared line by line.
QStringList Lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// --- identify

TEST_F(CliTest, IdentifyPrintsEveryFieldOfA4xController) {
    const sim::SimThread& s = Sim();
    // Every 4.x field is printed on its own line as label, " :" and value, in this order.
    const CtlRun r = Ctl({"identify", Host(s)});
    ASSERT_EQ(r.exit, 0) << r.Dump();
    EXPECT_EQ(Lines(r.out), (QStringList{U("Wykryto QuelNet-a"), "Wersja :V4.0.1", U("Sprzęt :A"),
                                         "Wykonanie :20140612", "Numer :S0817092", U("Język :PL"),
                                         U("Zwora programowania :założona"), "Generacja :nowa (4.x)"}));
}

// Controllers report whatever their memory holds: an erased serial number
// (eight 0xFF bytes), a board byte 0, a build with control characters. Each
// generation that sends them is identified, and what is printed is safe for
// a terminal and for JSON.
TEST_F(CliTest, IdentifyShowsOddFieldsSafely) {
    // For both generations, the configuration below sets a serial of eight U+00FF characters, a
    // NUL board byte, and a build holding an escape sequence, the C1 character 0x9B and DEL.
    for (const sim::Generation generation : {sim::Generation::New, sim::Generation::Mid}) {
        sim::SimConfig config;
        config.generation = generation;
        config.serial = QString(8, QChar(0xFF));
        config.board = QChar(0);
        config.build = QString("\x1B[2J") + QChar(0x9B) + "1" + QChar(0x7F);
        const sim::SimThread& s = Sim(config);
        SCOPED_TRACE(s.Settings().EffectiveVersion().toStdString());
        const CtlRun r = Ctl({"identify", Host(s)});
        ASSERT_EQ(r.exit, 0) << r.Dump();
        const QStringList lines = Lines(r.out);
        // The NUL board byte prints as an empty value.
        EXPECT_TRUE(lines.contains(U("Sprzęt :"))) << r.Dump();
        // Trace: ESC, 0x9B and 0x7F each become "?", while "[2J" and "1" are printable and stay,
        // which gives "?[2J?1?".
        EXPECT_TRUE(lines.contains("Wykonanie :?[2J?1?")) << r.Dump();
        // U+00FF is printable, so the erased serial passes through unchanged.
        EXPECT_TRUE(lines.contains(U("Numer :ÿÿÿÿÿÿÿÿ"))) << r.Dump();
        // Apart from the line end, every character must be at least a space and outside 0x7F to
        // 0x9F.
        for (const QChar c : r.out)
            EXPECT_TRUE(c == u'\n' || (c >= u' ' && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F)))
                << "control character " << int(c.unicode()) << " printed";

        const CtlRun json = Ctl({"identify", Host(s), "--json"});
        ASSERT_EQ(json.exit, 0) << json.Dump();
        // JSON keeps the serial as it is but replaces control characters in the build the same
        // way, and the board becomes an empty string.
        EXPECT_EQ(json.Json()["serial"].toString(), QString(8, QChar(0xFF)));
        EXPECT_EQ(json.Json()["build"].toString(), "?[2J?1?");
        EXPECT_EQ(json.Json()["board"].toString(), "");
    }
}

TEST_F(CliTest, IdentifyTriesTheGenerationsFromTheNewest) {
    const struct {
        sim::Generation generation;
        bool jumper;
        const char* json;
    } cases[] = {
        {sim::Generation::New, false,
         R"({"generation":"new","version":"V4.0.1","board":"A","jumper":false,"build":"20140612",)"
         R"("serial":"S0817092","language":"PL","passwordAccepted":true})"},
        {sim::Generation::Mid, true,
         R"({"generation":"mid","version":"V2.1.4","board":"A","jumper":true,"build":"20140612",)"
         R"("serial":"S0817092","language":"PL","passwordAccepted":true})"},
        {sim::Generation::Old, false,
         R"({"generation":"old","version":"V1.3","serial":"S0817092","language":"PL","passwordAccepted":true})"},
    };
    for (const auto& c : cases) {
        sim::SimConfig config;
        config.generation = c.generation;
        config.jumper = c.jumper;
        const sim::SimThread& s = Sim(config);
        // For the old generation the TCP address is a closed port, so the answer has to come from
        // the HTTP status page at --http-port, using --config-password.
        const QString host = c.generation == sim::Generation::Old ? Down() : Host(s);
        const CtlRun r = Ctl({"identify", host, "--json", "--http-port", QString::number(s.HttpPort()),
                              "--config-password", "3958"});
        ASSERT_EQ(r.exit, 0) << r.Dump();
        QJsonObject expected = QJsonDocument::fromJson(c.json).object();
        QJsonObject got = r.Json();
        // status and host are taken out and port is removed because it differs per simulator; what
        // remains must equal the expected object exactly, so the old generation may have no board,
        // jumper or build.
        EXPECT_EQ(got.take("status"), "ok");
        EXPECT_EQ(got.take("host"), "127.0.0.1");
        got.remove("port");
        EXPECT_EQ(got, expected) << r.Dump();
    }
}

// The program is copied on its own (onto a laptop, a stick): started from an
// empty folder it still identifies the oldest controllers, whose status page
// needs its HTTP client, and the newer ones without it.
TEST_F(CliTest, ACopyOfTheProgramAloneIdentifiesEveryGeneration) {
    sim::SimConfig config;
    config.generation = sim::Generation::Old;
    const sim::SimThread& old = Sim(config);
    const sim::SimThread& newer = Sim();
    const QString program = File("copy/quelnetctl");
    // The copy sits alone in a fresh folder, and the listing assertion proves that nothing else
    // lies next to it.
    ASSERT_TRUE(QDir().mkpath(File("copy")) && QFile::copy(QUELNETCTL_EXE, program));
    ASSERT_EQ(QDir(File("copy")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"quelnetctl"});

    const CtlRun oldest = RunCtlProcess(program,
                                        {"identify", Down(), "--json", "--http-port",
                                         QString::number(old.HttpPort()), "--config-password", "3958"},
                                        {});
    EXPECT_EQ(oldest.exit, 0) << oldest.Dump();
    EXPECT_EQ(oldest.Json()["generation"], "old") << oldest.Dump();
    EXPECT_EQ(oldest.Json()["version"], "V1.3") << oldest.Dump();
    // The error text about the HTTP module must not appear, so the old generation is read by the
    // copy alone.
    EXPECT_FALSE(oldest.err.contains(U("modułu HTTP"))) << oldest.Dump();
    const CtlRun recent = RunCtlProcess(program, {"identify", Host(newer), "--json"}, {});
    EXPECT_EQ(recent.exit, 0) << recent.Dump();
    EXPECT_EQ(recent.Json()["generation"], "new") << recent.Dump();
}

TEST_F(CliTest, IdentifyFailsWithoutAControllerAndOnAWrongPassword) {
    // Both the TCP port and the HTTP port are closed, so neither way finds a controller and the
    // exit code is 1.
    const CtlRun none = Ctl({"identify", Down(), "--http-port", QString::number(ClosedPort())});
    EXPECT_EQ(none.exit, 1) << none.Dump();
    EXPECT_TRUE(none.err.contains(U("Nie można wykryć QuelNet-a."))) << none.Dump();

    const sim::SimThread& s = Sim();
    const CtlRun wrong = Ctl({"identify", Host(s), "--password", "wrongpass", "--json"});
    // A refused password gives exit 4, yet the JSON still reports the generation found and
    // passwordAccepted false.
    EXPECT_EQ(wrong.exit, 4) << wrong.Dump();
    EXPECT_EQ(wrong.Json()["generation"], "new");
    EXPECT_EQ(wrong.Json()["passwordAccepted"], false);
    EXPECT_EQ(wrong.Json()["status"], "unacknowledged");
    EXPECT_EQ(
        wrong.Json()["error"],
        U("QuelNet wersji 4.x.x odpowiada, ale nie potwierdza ramek z hasłem. Hasło sterowania może być "
          "niewłaściwe (--password, --password-file albo QUELNET_PASSWORD)."));
    EXPECT_FALSE(wrong.out.contains("wrongpass") || wrong.err.contains("wrongpass")); // never echoed

    // The reply to the long identify frame never comes: the same answer.
    sim::SimConfig dropping;
    dropping.faults.dropReplyTo = {1};
    const CtlRun dropped = Ctl({"identify", Host(Sim(dropping)), "--json"});
    // A reply that never arrives gives the same exit code and the same error text as a refused
    // password.
    EXPECT_EQ(dropped.exit, 4) << dropped.Dump();
    EXPECT_EQ(dropped.Json()["error"], wrong.Json()["error"]);
}

// A web server that answers anything with "400 Bad Request" is no controller:
// not identified (alone, in JSON, in a batch), and no circuit read from it.
TEST_F(CliTest, AServiceThatIsNotAControllerIsNotIdentified) {
    // In Frames mode the peer answers every frame with this fixed HTTP 400 reply, whatever was
    // sent.
    ScriptedPeer web(ScriptedPeer::Mode::Frames, [](const QByteArray&, int) {
        return PeerAnswer{"HTTP/1.0 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 45\r\n"
                          "Connection: close\r\n\r\n<html><body>400 Bad Request</body></html>\r\n"};
    });
    const QString host = "127.0.0.1:" + QString::number(web.Port());
    // A closed port for HTTP means the status-page fallback finds nothing either.
    const QString noHttp = QString::number(ClosedPort());
    const CtlRun r = Ctl({"identify", host, "--http-port", noHttp});
    EXPECT_EQ(r.exit, 1) << r.Dump();
    EXPECT_TRUE(r.err.contains(U("Nie można wykryć QuelNet-a."))) << r.Dump();
    EXPECT_FALSE(r.out.contains("HTTP")) << r.Dump();

    const CtlRun json = Ctl({"identify", host, "--http-port", noHttp, "--json"});
    EXPECT_EQ(json.exit, 1) << json.Dump();
    EXPECT_NE(json.Json()["status"], "ok") << json.Dump();
    EXPECT_FALSE(json.Json().contains("serial")) << json.Dump();

    const CtlRun batch =
        Ctl({"identify", "--hosts", HostsFile({Host(Sim()), host}), "--http-port", noHttp, "--json"});
    EXPECT_EQ(batch.exit, 1) << batch.Dump();
    EXPECT_EQ(batch.Json()["succeeded"], 1) << batch.Dump();

    // The short timeout keeps the run brief; nothing at all may be printed on standard output.
    const CtlRun get = Ctl({"get", host, "IN1", "--timeout", "500"});
    EXPECT_EQ(get.exit, 1) << get.Dump();
    EXPECT_TRUE(get.out.isEmpty()) << get.Dump();
}

TEST_F(CliTest, PasswordComesFromTheEnvironmentOrAFile) {
    sim::SimConfig config;
    config.password = "pw-7";
    const sim::SimThread& s = Sim(config);
    // Without an option, file or variable the built-in password is sent, and this simulator
    // expects "pw-7".
    EXPECT_EQ(Ctl({"identify", Host(s)}).exit, 4); // the factory password is refused
    EXPECT_EQ(Ctl({"identify", Host(s)}, {{"QUELNET_PASSWORD", "pw-7"}}).exit, 0);
    WriteAll(File("pw"), "pw-7\n");
    // The file wins over the environment variable, whose value here is wrong.
    EXPECT_EQ(Ctl({"identify", Host(s), "--password-file", File("pw")}, {{"QUELNET_PASSWORD", "x"}}).exit, 0);
}

TEST_F(CliTest, IdentifyBatchReportsEachControllerAndFailsWhenOneIsDown) {
    sim::SimConfig other;
    other.serial = "S0000002";
    const QString hosts = HostsFile({Host(Sim()), Down(), Host(Sim(other))});
    // Two jobs run at once, but the lines come out in the file's order: the first simulator, the
    // closed port, then the one with serial S0000002, followed by the summary.
    const CtlRun r = Ctl({"identify", "--hosts", hosts, "--jobs", "2"});
    EXPECT_EQ(r.exit, 1) << r.Dump();
    const QStringList lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4) << r.Dump();
    EXPECT_TRUE(lines[0].contains("  OK  V4.0.1 A 20140612 S0817092 PL, nowa (4.x)")) << r.Dump();
    EXPECT_TRUE(lines[1].contains(U("  BŁĄD  Nie można wykryć QuelNet-a."))) << r.Dump();
    EXPECT_TRUE(lines[2].contains("S0000002")) << r.Dump();
    EXPECT_EQ(lines[3], U("Powiodło się 2 z 3."));

    const CtlRun json = Ctl({"identify", "--hosts", hosts, "--json"});
    // The JSON form keeps the same order in results and the same count in succeeded.
    EXPECT_EQ(json.exit, 1);
    const QJsonArray results = json.Json()["results"].toArray();
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].toObject()["status"], "ok");
    EXPECT_EQ(results[1].toObject()["status"], "failed");
    EXPECT_EQ(results[2].toObject()["serial"], "S0000002");
    EXPECT_EQ(json.Json()["succeeded"], 2);
}

// --- get

TEST_F(CliTest, GetReadsDigitalAndAnalogCircuitsByNameOnOneLink) {
    sim::SimThread& s = Sim();
    s.SetDigital("IN2", true);
    s.SetAnalog("AN1", 12.5f);
    const CtlRun r = Ctl({"get", Host(s), "IN2", "AN1", "OUT1"});
    ASSERT_EQ(r.exit, 0) << r.Dump();
    // All three circuits are read over the single connection that the next check counts.
    EXPECT_EQ(Lines(r.out), (QStringList{U("IN2: włączony"), "AN1: 12.5", U("OUT1: wyłączony")}));
    EXPECT_EQ(s.Connections(), 1);
    // AN1 is asked as a digital circuit first: 0x12 answered "no such circuit", then 0x1A.
    EXPECT_EQ(LongCommands(s), (QList<int>{0x12, 0x12, 0x1A, 0x12}));

    // Cleared so that LongCommands lists only the requests of the second run.
    s.ClearRequests();
    const CtlRun json = Ctl({"get", Host(s), "AN1", "--point", "out", "--json"});
    ASSERT_EQ(json.exit, 0) << json.Dump();
    // With --point out the codes are 0x13, refused, then 0x1B: once again the digital form is
    // tried before the analog one.
    EXPECT_EQ(LongCommands(s), (QList<int>{0x13, 0x1B}));
    const QJsonObject an1 = json.Json()["circuits"].toArray()[0].toObject();
    EXPECT_EQ(an1["kind"], "analog");
    EXPECT_EQ(an1["value"].toDouble(), 12.5);
}

TEST_F(CliTest, GetFailuresNameTheController) {
    sim::SimConfig dropping;
    dropping.faults.dropReplyTo = {1};
    const sim::SimThread& s = Sim();
    const sim::SimThread& d = Sim(dropping);
    const QString down = Down();
    const QString hint = U("quelnetctl: Hasło sterowania może być niewłaściwe (--password, --password-file "
                           "albo QUELNET_PASSWORD).");
    const struct {
        QStringList args;
        int exit;
        QStringList err;
    } cases[] = {
        {{"get", Host(s), "NOPE"},
         1,
         {U("quelnetctl: Brak wskazanego obwodu cyfrowego ani analogowego „NOPE” w QuelNet-ie. (") + Host(s) +
          " )."}},
        {{"get", down, "IN1"},
         1,
         {U("quelnetctl: Nie można nawiązać połączenia ze QuelNet-em (") + down + " )."}},
        // The controller answers without the password but not with it.
        {{"get", Host(s), "IN1", "IN2", "--password", "wrong"},
         4,
         {U("quelnetctl: Brak potwierdzenia ze strony QuelNet-a (") + Host(s) + " ).",
          U("quelnetctl: Brak potwierdzenia ze strony QuelNet-a (") + Host(s) + " ).", hint}},
    };
    for (const auto& c : cases) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exit, c.exit) << r.Dump();
        // The whole list of error lines is compared, so both their order and their count matter.
        EXPECT_EQ(Lines(r.err), c.err) << r.Dump();
    }
    // A reply that never comes fails its circuit; the link is reopened for
    // the next, which is read: the password is right.
    const CtlRun dropped = Ctl({"get", Host(d), "IN1", "IN2", "--timeout", "300"});
    // Only IN1 fails, so the exit code is 1, not 4, and no password hint follows.
    EXPECT_EQ(dropped.exit, 1) << dropped.Dump();
    EXPECT_EQ(Lines(dropped.err),
              QStringList{U("quelnetctl: Brak potwierdzenia ze strony QuelNet-a (") + Host(d) + " )."});
    EXPECT_EQ(Lines(dropped.out), QStringList{U("IN2: wyłączony")});
}

TEST_F(CliTest, GetBatchReadsEveryControllerInParallel) {
    sim::SimThread& a = Sim();
    sim::SimThread& b = Sim();
    a.SetDigital("IN1", true);
    // Three jobs at once; the lines still follow the file's order, and the summary counts the
    // closed port as the one failure.
    const CtlRun r = Ctl({"get", "--hosts", HostsFile({Host(a), Host(b), Down()}), "IN1", "--jobs", "3"});
    EXPECT_EQ(r.exit, 1) << r.Dump();
    const QStringList lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4) << r.Dump();
    EXPECT_EQ(lines[0], Host(a) + U("  OK  IN1=włączony"));
    EXPECT_EQ(lines[1], Host(b) + U("  OK  IN1=wyłączony"));
    EXPECT_TRUE(lines[2].contains(U("  BŁĄD  Nie można nawiązać połączenia"))) << r.Dump();
    EXPECT_EQ(lines[3], U("Powiodło się 2 z 3."));
}

// --- set

TEST_F(CliTest, SetSwitchesDigitalOutputsAndSetsAnalogOnes) {
    sim::SimThread& s = Sim();
    const struct {
        const char* circuit;
        const char* value;
        bool on;
    } digital[] = {
        {"OUT1", "on", true}, {"OUT1", "toggle", false}, {"OUT1", "toggle", true}, {"OUT1", "off", false}};
    // Trace: on makes OUT1 true, toggle false, toggle true, off false; each run is a new process,
    // so toggle has to read the current state first.
    for (const auto& c : digital) {
        const CtlRun r = Ctl({"set", Host(s), c.circuit, c.value});
        ASSERT_EQ(r.exit, 0) << r.Dump();
        EXPECT_EQ(s.Digital(c.circuit), c.on) << c.value;
    }
    // The comma form "-1,5" is accepted and printed back with a point.
    const CtlRun analog = Ctl({"set", Host(s), "AOUT1", "-1,5"});
    ASSERT_EQ(analog.exit, 0) << analog.Dump();
    EXPECT_EQ(Lines(analog.out), QStringList{"AOUT1: ustawiono -1.5."});
    EXPECT_EQ(s.Analog("AOUT1"), -1.5f);
    // ... and a negative value reads back as it was set.
    const CtlRun back = Ctl({"get", Host(s), "AOUT1", "--point", "out"});
    ASSERT_EQ(back.exit, 0) << back.Dump();
    EXPECT_EQ(Lines(back.out), QStringList{"AOUT1: -1.5"});
}

TEST_F(CliTest, SetRefusesInputsAndWrongValues) {
    const sim::SimThread& s = Sim();
    // IN1 is an input, so set reports that no such digital circuit exists.
    const CtlRun input = Ctl({"set", Host(s), "IN1", "on", "--json"});
    EXPECT_EQ(input.exit, 1);
    EXPECT_EQ(input.Json()["error"],
              U("Brak wskazanego obwodu cyfrowego „IN1” w QuelNet-ie. (") + Host(s) + " ).");
    const CtlRun down = Ctl({"set", Down(), "OUT1", "on"});
    EXPECT_EQ(down.exit, 1);
    EXPECT_TRUE(down.err.startsWith(U("quelnetctl: Nie można nawiązać połączenia ze QuelNet-em")))
        << down.Dump();
    // An unknown value or a missing value is a usage error (exit 2) found before any connection;
    // the single request counted below comes from the IN1 attempt.
    EXPECT_EQ(Ctl({"set", Host(s), "OUT1", "maybe"}).exit, 2);
    EXPECT_EQ(Ctl({"set", Host(s), "OUT1"}).exit, 2);
    EXPECT_EQ(s.RequestCount(), 1); // the usage errors sent nothing
}

// --- watch

TEST_F(CliTest, WatchMarksAValueStaleWhenItsReadFailsAndGoesOn) {
    sim::SimConfig config;
    // Requests: round 1 IN1, AN1 as digital, AN1 as analog; round 2 IN1 (dropped), AN1; round 3 ...
    config.faults.dropReplyTo = {4};
    sim::SimThread& s = Sim(config);
    s.SetAnalog("AN1", 3.25f);
    // Three rounds 10 ms apart; the dropped reply fails its read after the 300 ms timeout, yet the
    // run still exits 0.
    const CtlRun r = Ctl(
        {"watch", Host(s), "IN1", "AN1", "--count", "3", "--interval", "10", "--json", "--timeout", "300"});
    EXPECT_EQ(r.exit, 0) << r.Dump();
    const QList<QJsonObject> rounds = r.JsonLines();
    ASSERT_EQ(rounds.size(), 3) << r.Dump();
    const auto circuit = [&](int round, int i) { return rounds[round]["circuits"].toArray()[i].toObject(); };
    EXPECT_EQ(circuit(0, 0)["stale"], false);
    EXPECT_EQ(circuit(0, 1)["value"].toDouble(), 3.25);
    EXPECT_EQ(circuit(1, 0)["stale"], true);
    EXPECT_EQ(circuit(1, 0)["value"], false); // the last value read stays, with its age
    // The age is at least the 300 ms timeout that passed before the read failed.
    EXPECT_GE(circuit(1, 0)["ageMs"].toInt(), 300);
    EXPECT_TRUE(circuit(1, 0)["error"].toString().startsWith(U("Brak potwierdzenia ze strony QuelNet-a")));
    EXPECT_EQ(circuit(1, 1)["stale"], false);
    // The third round reads IN1 fresh again, and the round counter starts at 1.
    EXPECT_EQ(circuit(2, 0)["stale"], false);
    EXPECT_EQ(rounds[2]["round"], 3);
}

TEST_F(CliTest, WatchWithoutAControllerKeepsTryingAndEndsInFailure) {
    // Every round fails, yet a table with the stale marker is still printed for each of the two
    // rounds.
    const CtlRun r = Ctl({"watch", Down(), "IN1", "--count", "2", "--interval", "10"});
    EXPECT_EQ(r.exit, 1) << r.Dump();
    EXPECT_EQ(r.out.count(U("Obwód")), 2) << r.Dump(); // one table per round
    EXPECT_EQ(r.out.count("NIEAKTUALNA"), 2);
    EXPECT_EQ(r.err.count(U("Nie można nawiązać połączenia")), 1); // the reason once, not every round
}
