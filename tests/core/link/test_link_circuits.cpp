// Circuit reads and sets against the simulated controller: bytes on the wire,
// every LastError text, reuse and reopening of the link, time-outs.
#include "tests/core/link/SimFixture.h"

#include "core/base/InterfaceTexts.h"
#include "core/link/LinkWait.h"
#include "core/protocol/CircuitReplies.h"

#include <QElapsedTimer>
#include <thread>

using namespace quelnet;
using namespace quelnet::test;

namespace {

// Turns hexadecimal text into bytes, so each case table below can write a request frame the way a
// byte dump reads.
QByteArray Hex(const char* h) {
    return QByteArray::fromHex(h);
}

// Each test starts a simulated controller through StartSim. The circuit below is appended to the
// configuration, so the circuits that the other cases name are still served.
class Circuits : public SimLinkTest {
protected:
    void SetUp() override {
        sim::SimConfig config;
        // The request-bytes table needs this circuit to show that an eight-character name is sent
        // with no terminator.
        config.circuits.append({"LAMPA123", false, true}); // a name of exactly 8 characters
        StartSim(config);
    }
};

// One row of the wire table: a label for SCOPED_TRACE, the call to make on the shared TfmCommon,
// and the bytes expected after the common long-header start.
struct WireCase {
    const char* what;
    std::function<bool(TfmCommon&, const QString& host, quint16 port)> call;
    const char* tail; // request bytes 12 on, hexadecimal
};

// Each command is checked byte for byte. Byte 12 is the command: 0x10 for a digital set, 0x12 or
// 0x13 for digital reads and 0x1A or 0x1B for analog reads, by the mode given. Byte 13 carries the
// switch mode: 01 on, 00 off, 02 toggle. The next two bytes give the payload length, 8 for a name
// or 12 with a value. Then comes the name, padded with zeros to 8 bytes. For an analog set, the
// value times 10000 follows as a signed 32-bit big-endian integer: 1.5 gives 15000 (0x3A98), -1
// gives -10000 (0xFFFFD8F0), and 0.03125 gives 312.5, which is sent as 312 (0x138).
TEST_F(Circuits, RequestBytesOfEveryCommand) {
    bool state = false;
    float value = 0;
    const WireCase cases[] = {
        {"switch OUT1 on",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutDigi(h, p, SimPassword, "OUT1", 1); },
         "1001"
         "0008"
         "4F55543100000000"},
        {"switch OUT1 off",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutDigi(h, p, SimPassword, "OUT1", 0); },
         "1000"
         "0008"
         "4F55543100000000"},
        {"toggle OUT1",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutDigi(h, p, SimPassword, "OUT1", 2); },
         "1002"
         "0008"
         "4F55543100000000"},
        {"eight-character name has no terminator",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutDigi(h, p, SimPassword, "LAMPA123", 1); },
         "1001"
         "0008"
         "4C414D5041313233"},
        {"read IN1 at its input",
         [&](TfmCommon& c, auto h, auto p) { return c.GetInpDigi(h, p, SimPassword, "IN1", 0, state); },
         "1200"
         "0008"
         "494E310000000000"},
        {"read OUT1 at its output",
         [&](TfmCommon& c, auto h, auto p) { return c.GetInpDigi(h, p, SimPassword, "OUT1", 1, state); },
         "1300"
         "0008"
         "4F55543100000000"},
        {"set AOUT1 to 1.5",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutAnal(h, p, SimPassword, "AOUT1", 1.5f); },
         "1800"
         "000C"
         "414F555431000000"
         "00003A98"},
        {"set AOUT1 to 0.03125 (312.5 rounds to even)",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutAnal(h, p, SimPassword, "AOUT1", 0.03125f); },
         "1800"
         "000C"
         "414F555431000000"
         "00000138"},
        {"set AOUT1 to -1",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutAnal(h, p, SimPassword, "AOUT1", -1.0f); },
         "1800"
         "000C"
         "414F555431000000"
         "FFFFD8F0"},
        // 1e15 is 999999986991104 in single precision; times 10000 it is beyond 64 bits
        // signed, and still only its low 32 bits travel.
        {"set AOUT1 to 1e15",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutAnal(h, p, SimPassword, "AOUT1", 1e15f); },
         "1800"
         "000C"
         "414F555431000000"
         "40000000"},
        {"set AOUT1 to -1e15",
         [](TfmCommon& c, auto h, auto p) { return c.SetOutAnal(h, p, SimPassword, "AOUT1", -1e15f); },
         "1800"
         "000C"
         "414F555431000000"
         "C0000000"},
        {"read AN1 at its input",
         [&](TfmCommon& c, auto h, auto p) { return c.GetInpAnal(h, p, SimPassword, "AN1", 0, value); },
         "1A00"
         "0008"
         "414E310000000000"},
        {"read AOUT1 at its output",
         [&](TfmCommon& c, auto h, auto p) { return c.GetInpAnal(h, p, SimPassword, "AOUT1", 1, value); },
         "1B00"
         "0008"
         "414F555431000000"},
    };
    // Requests are cleared before each call, so exactly one frame is compared: the one this call
    // sent.
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.what);
        sim->ClearRequests();
        // If the call fails, LastError is printed to show why.
        EXPECT_TRUE(c.call(common, Loopback, port)) << common.GetLastError().toStdString();
        ASSERT_EQ(sim->Requests().size(), 1);
        // Both sides are compared as upper-case hex, so a mismatch prints as a readable dump.
        EXPECT_EQ(sim->Requests()[0].toHex().toUpper(),
                  (LongHeaderStart(SimPassword) + Hex(c.tail)).toHex().toUpper());
    }
    EXPECT_EQ(sim->Connections(), 1); // one link served them all
}

// Sets change the simulator's state and reads return it. Two toggles in a row turn OUT2 off and
// then on again, and mode 0 turns it off.
TEST_F(Circuits, ValuesReachTheControllerAndComeBack) {
    ASSERT_TRUE(common.SetOutDigi(Loopback, port, SimPassword, "OUT2", 1));
    EXPECT_TRUE(sim->Digital("OUT2"));
    ASSERT_TRUE(common.SetOutDigi(Loopback, port, SimPassword, "OUT2", 2));
    EXPECT_FALSE(sim->Digital("OUT2"));
    ASSERT_TRUE(common.SetOutDigi(Loopback, port, SimPassword, "OUT2", 2));
    EXPECT_TRUE(sim->Digital("OUT2"));
    ASSERT_TRUE(common.SetOutDigi(Loopback, port, SimPassword, "OUT2", 0));
    EXPECT_FALSE(sim->Digital("OUT2"));

    // The input is changed directly in the simulator, so each read must fetch the controller's
    // current state, not the value read before.
    sim->SetDigital("IN3", true);
    bool on = false;
    ASSERT_TRUE(common.GetInpDigi(Loopback, port, SimPassword, "IN3", 0, on));
    EXPECT_TRUE(on);
    sim->SetDigital("IN3", false);
    ASSERT_TRUE(common.GetInpDigi(Loopback, port, SimPassword, "IN3", 0, on));
    EXPECT_FALSE(on);

    float value = 0;
    ASSERT_TRUE(common.SetOutAnal(Loopback, port, SimPassword, "AOUT1", 1.5f));
    EXPECT_FLOAT_EQ(sim->Analog("AOUT1"), 1.5f);
    ASSERT_TRUE(common.GetInpAnal(Loopback, port, SimPassword, "AOUT1", 1, value));
    EXPECT_FLOAT_EQ(value, 1.5f);
    // A negative value travels in two's complement both ways.
    ASSERT_TRUE(common.SetOutAnal(Loopback, port, SimPassword, "AOUT1", -1.0f));
    ASSERT_TRUE(common.GetInpAnal(Loopback, port, SimPassword, "AOUT1", 1, value));
    EXPECT_FLOAT_EQ(value, -1.0f);
    // This value is checked to within 1e-4 rather than exactly, because it is carried as whole
    // ten-thousandths and converted back through single precision.
    sim->SetAnalog("AN2", 12.3456f);
    ASSERT_TRUE(common.GetInpAnal(Loopback, port, SimPassword, "AN2", 0, value));
    EXPECT_NEAR(value, 12.3456, 1e-4);
}

// One row of the error table. When touchesNetwork is false, the test also requires that no
// connection and no request reached the simulator.
struct ErrorCase {
    const char* what;
    QString host;
    int port; // -1: the simulator's, -2: a closed port
    QString pass;
    QString circ;
    char op; // 'D' 'A' 'd' 'a'
    QString text;
    bool touchesNetwork;
};

// Every failing call must return false and set LastError to the case's text plus the host-and-port
// suffix. It must also clear its read output: a digital state that started true must come back
// false, and an analog value that started at 7 must come back 0.
TEST_F(Circuits, EveryLastErrorText) {
    // Texts without a circuit name come from the interface text ids through Pl. The circuit texts
    // are written in full because they contain the circuit name.
    const QString param = Pl(lt::BadConnParam);
    const QString connect = Pl(lt::CannotConnect);
    const QString noAck = Pl(lt::NoAcknowledge);
    const QString digital9 = QString::fromUtf8("Brak wskazanego obwodu cyfrowego „OUT9” w QuelNet-ie.");
    const QString analog = QString::fromUtf8("Brak wskazanego obwodu analogowego „%1” w QuelNet-ie.");
    const ErrorCase cases[] = {
        {"empty host", "", -1, SimPassword, "OUT1", 'D', param, false},
        {"port 0", Loopback, 0, SimPassword, "OUT1", 'd', param, false},
        {"empty circuit", Loopback, -1, SimPassword, "", 'a', param, false},
        {"circuit name of nine characters", Loopback, -1, SimPassword, "LAMPA1234", 'D', param, false},
        {"nothing listens", Loopback, -2, SimPassword, "OUT1", 'A', connect, true},
        {"no such output", Loopback, -1, SimPassword, "OUT9", 'D', digital9, true},
        {"no such digital input", Loopback, -1, SimPassword, "OUT9", 'd', digital9, true},
        {"an input is no output", Loopback, -1, SimPassword, "IN1", 'D',
         QString::fromUtf8("Brak wskazanego obwodu cyfrowego „IN1” w QuelNet-ie."), true},
        {"no such analog output", Loopback, -1, SimPassword, "OUT1", 'A', analog.arg("OUT1"), true},
        {"no such analog circuit", Loopback, -1, SimPassword, "AN9", 'a', analog.arg("AN9"), true},
        {"wrong password: the controller hangs up", Loopback, -1, "0000", "OUT1", 'D', noAck, true},
        {"wrong password on a read", Loopback, -1, "0000", "AN1", 'a', noAck, true},
    };
    const quint16 closed = ClosedPort();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Maps the port code to a port: -1 is the simulator's port, -2 is a port where nothing
        // listens, and any other code is used as given, so 0 reaches the call as port 0.
        const quint16 p = c.port == -1 ? port : c.port == -2 ? closed : quint16(c.port);
        const int connectionsBefore = sim->Connections();
        sim->ClearRequests();
        // Each case starts with no open link, so the connection count taken before the call is
        // exact.
        common.EndComm();
        bool on = true;
        float value = 7;
        bool ok = true;
        switch (c.op) {
        case 'D':
            ok = common.SetOutDigi(c.host, p, c.pass, c.circ, 1);
            break;
        case 'A':
            ok = common.SetOutAnal(c.host, p, c.pass, c.circ, 1);
            break;
        case 'd':
            ok = common.GetInpDigi(c.host, p, c.pass, c.circ, 0, on);
            break;
        case 'a':
            ok = common.GetInpAnal(c.host, p, c.pass, c.circ, 0, value);
            break;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(common.GetLastError(), c.text + Suffix(c.host, p));
        if (c.op == 'd') {
            EXPECT_FALSE(on);
        }
        if (c.op == 'a') {
            EXPECT_EQ(value, 0);
        }
        // Parameter errors are caught before any connection is made. The simulator sees neither a
        // new connection nor a request.
        if (!c.touchesNetwork) {
            EXPECT_EQ(sim->Connections(), connectionsBefore);
            EXPECT_TRUE(sim->Requests().isEmpty());
        }
    }
}

// The simulator is restarted with OUT2 as its only circuit, so OUT1 is unknown. The expected text
// ends with the host, a colon, the port and " )."
TEST_F(Circuits, ExampleTextOfAMissingCircuit) {
    sim::SimConfig config;
    config.circuits = {{"OUT2", false, true}};
    StartSim(config);
    ASSERT_FALSE(common.SetOutDigi(Loopback, port, SimPassword, "OUT1", 1));
    EXPECT_EQ(common.GetLastError(),
              QString::fromUtf8("Brak wskazanego obwodu cyfrowego „OUT1” w QuelNet-ie. (127.0.0.1:") +
                  PortText() + " ).");
}

TEST_F(Circuits, GetLastErrorIsEmptyBeforeAnyCall) {
    EXPECT_EQ(common.GetLastError(), "");
    common.EndComm(); // never connected: nothing happens
    EXPECT_EQ(sim->Connections(), 0);
    // A separate default-constructed TfmCommon gives the defaults, unaffected by anything set on
    // the fixture's object.
    const TfmCommon::Timeouts defaults = TfmCommon().GetTimeouts();
    EXPECT_EQ(defaults.Link, 5000);
    EXPECT_EQ(defaults.Identify, 1000);
    EXPECT_EQ(defaults.RetryPause, 100);
}

// Three reads with the same host text and port share one connection, and that connection stays
// open.
TEST_F(Circuits, LinkIsReusedWhileHostTextAndPortStayEqual) {
    bool on;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on));
    EXPECT_EQ(sim->Connections(), 1);
    EXPECT_EQ(sim->OpenConnections(), 1);

    // Two spellings of one address are two hosts to the link: the host is
    // compared as text.
    const QStringList spellings = {"127.000.000.001", Loopback, "localhost", "localhost", Loopback};
    // These are running totals of connections. Each change of host text opens a new link. The
    // repeated "localhost" reuses the link before it, so the total stays at 4.
    const QList<int> expected = {2, 3, 4, 4, 5};
    for (int i = 0; i < spellings.size(); ++i) {
        SCOPED_TRACE(spellings[i].toStdString());
        ASSERT_TRUE(common.GetInpDigi(spellings[i], port, SimPassword, "IN1", 0, on))
            << common.GetLastError().toStdString();
        EXPECT_EQ(sim->Connections(), expected[i]);
    }

    // Another port closes the link; coming back opens a new one.
    const quint16 closed = ClosedPort();
    // Nothing listens on the closed port, so the simulator's connection count does not grow here.
    EXPECT_FALSE(common.GetInpDigi(Loopback, closed, SimPassword, "IN1", 0, on));
    EXPECT_EQ(common.GetLastError(), Pl(lt::CannotConnect) + Suffix(Loopback, closed));
    ASSERT_TRUE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on));
    // Returning to the simulator opens a sixth connection, because the link from before the closed
    // port was not kept.
    EXPECT_EQ(sim->Connections(), 6);

    // EndComm closes it; the next call reconnects.
    common.EndComm();
    ASSERT_TRUE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on));
    EXPECT_EQ(sim->Connections(), 7);
    EXPECT_EQ(sim->OpenConnections(), 1);
}

TEST_F(Circuits, HostIsAnAddressOrAName) {
    // Blanks around an address or a name are no part of it; an IPv6 address is
    // taken as an address (never sent to the resolver as a name): nothing
    // listens on ::1 at this port, the simulator listens on 127.0.0.1. No host
    // is refused.
    bool on;
    EXPECT_TRUE(common.GetInpDigi(" 127.0.0.1 ", port, SimPassword, "IN1", 0, on))
        << common.GetLastError().toStdString();
    EXPECT_TRUE(common.GetInpDigi(" localhost ", port, SimPassword, "IN1", 0, on))
        << common.GetLastError().toStdString();
    // This fails because this simulator listens only on 127.0.0.1. The error text names the host
    // "::1" as it was given.
    EXPECT_FALSE(common.GetInpDigi("::1", port, SimPassword, "IN1", 0, on));
    EXPECT_EQ(common.GetLastError(), Pl(lt::CannotConnect) + Suffix("::1", port));
    // An empty host fails before any connection attempt.
    EXPECT_FALSE(common.GetInpDigi("", port, SimPassword, "IN1", 0, on));

    // A controller on the IPv6 loopback is reached at its address.
    sim::SimConfig v6;
    v6.bindAddress = QHostAddress(QHostAddress::LocalHostIPv6);
    // A second simulator bound to the IPv6 loopback. Its port comes from TcpPort, and the host is
    // written with blanks around it to show that trimming applies to IPv6 addresses too.
    sim::SimThread other(v6);
    ASSERT_TRUE(other.Start()) << other.ErrorText().toStdString();
    other.SetDigital("IN1", true);
    EXPECT_TRUE(common.GetInpDigi(" ::1 ", other.TcpPort(), SimPassword, "IN1", 0, on))
        << common.GetLastError().toStdString();
    EXPECT_TRUE(on);
}

// The simulator closes each connection after one request. Every call therefore needs a new
// connection: the count grows by one per call, and no call fails on the dead link.
TEST_F(Circuits, LinkClosedByTheControllerIsReopened) {
    sim::Faults f;
    f.closeAfterRequests = 1;
    sim->SetFaults(f);
    bool on;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on)) << i;
        EXPECT_EQ(sim->Connections(), i);
        // Waiting until the simulator has closed the link means the next call meets a closed link,
        // rather than racing the close.
        ASSERT_TRUE(WaitUntil([&] { return sim->OpenConnections() == 0; }));
    }
}

TEST_F(Circuits, NoReplyWithinTheTimeOutIsNoAcknowledgement) {
    ShortenLinkTimeout();
    sim::Faults f;
    // Only the reply to the next request is dropped; the number counts on from the requests the
    // simulator has already seen.
    f.dropReplyTo = {sim->RequestCount() + 1};
    sim->SetFaults(f);
    bool on = true;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on));
    EXPECT_LT(clock.elapsed(), 4500); // the shortened time-out, not the 5000 ms default
    EXPECT_EQ(common.GetLastError(), Pl(lt::NoAcknowledge) + Suffix(Loopback, port));
    EXPECT_FALSE(on);
    // The link was closed: the next call reconnects and is answered.
    sim->SetDigital("IN1", true);
    ASSERT_TRUE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on));
    EXPECT_TRUE(on);
    // Two connections: the link that timed out was dropped, and a new one was opened.
    EXPECT_EQ(sim->Connections(), 2);
}

TEST_F(Circuits, LateReplyIsNotTakenForTheNextAnswer) {
    ShortenLinkTimeout();
    sim::Faults f;
    f.replyDelayMs = 2000;
    sim->SetFaults(f);
    bool on;
    EXPECT_FALSE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on));
    // With the faults cleared, the analog read is answered at once.
    sim->SetFaults({});
    sim->SetAnalog("AN1", 2.5f);
    float value = 0;
    ASSERT_TRUE(common.GetInpAnal(Loopback, port, SimPassword, "AN1", 0, value))
        << common.GetLastError().toStdString();
    EXPECT_FLOAT_EQ(value, 2.5f);
}

// A wait that runs what it is handed on a thread of its own, as a window's
// wait does, and counts the waits handed on.
class ThreadWait : public ILinkWait {
public:
    // The blocking work runs on another thread, but that thread is joined at once, so the caller
    // still waits for it. The counter records how often the link handed work on.
    void Run(const std::function<void()>& blocking) override {
        ++runs;
        std::thread(blocking).join();
    }
    int runs = 0;
};

// With a wait installed, a reply delayed by 200 ms still arrives, and the link hands its blocking
// work to the wait at least once. A dropped reply still costs the whole time-out: between 990 and
// 4500 ms here.
TEST_F(Circuits, LinkWithAWaitHandsOnSlowRepliesAndKeepsBytesAndTimeOut) {
    ThreadWait wait;
    common.SetLinkWait(&wait);
    ShortenLinkTimeout();
    sim::Faults f;
    f.replyDelayMs = 200;
    sim->SetFaults(f);
    sim->SetDigital("IN1", true);
    bool on = false;
    ASSERT_TRUE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on))
        << common.GetLastError().toStdString();
    EXPECT_TRUE(on);
    EXPECT_GE(wait.runs, 1);
    // value(0) gives an empty array when no request was recorded, so the comparison fails instead
    // of indexing out of range.
    EXPECT_EQ(sim->Requests().value(0), circuit::GetDigitalRequest(SimPassword, "IN1", 0));

    // No reply: the whole time-out, then the no-acknowledgement text.
    f = {};
    f.dropReplyTo = {sim->RequestCount() + 1};
    sim->SetFaults(f);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(common.GetInpDigi(Loopback, port, SimPassword, "IN1", 0, on));
    EXPECT_GE(clock.elapsed(), 990);
    EXPECT_LT(clock.elapsed(), 4500);
    EXPECT_EQ(common.GetLastError(), Pl(lt::NoAcknowledge) + Suffix(Loopback, port));

    // Set after the failure: the link reconnects and the value arrives.
    ASSERT_TRUE(common.SetOutAnal(Loopback, port, SimPassword, "AOUT1", 1.5f));
    EXPECT_FLOAT_EQ(sim->Analog("AOUT1"), 1.5f);
}

} // namespace
