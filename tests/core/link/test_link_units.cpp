// Reply checks and status-page reading without a controller, and the replies
// no simulated controller gives, from a scripted peer over loopback.
#include "core/link/DeviceLink.h"
#include "core/protocol/CircuitReplies.h"
#include "core/protocol/Frames.h"
#include "core/protocol/StatusPage.h"
#include "tests/core/link/LinkFixtures.h"
#include "tests/core/link/ScriptedPeer.h"

#include "core/base/InterfaceTexts.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace quelnet;
using namespace quelnet::proto;
using quelnet::circuit::Verdict;
using quelnet::test::PeerAnswer;
using quelnet::test::RecordingLog;
using quelnet::test::RecordingProgress;
using quelnet::test::ScriptedPeer;

namespace {

// Turns hexadecimal text into bytes for the reply and request tables.
QByteArray Hex(const char* h) {
    return QByteArray::fromHex(h);
}

// Binds `fd` to 127.0.0.1 on a free port; `at` receives the address it got.
bool BindToLoopback(int fd, sockaddr_in& at) {
    // The address is zeroed, so its port is 0 and the system picks a free port. getsockname then
    // writes the chosen port back into the address, ready for connect or listen.
    at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
           ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0;
}

// ---------------------------------------------------------------- reply checks

struct ReplyCase {
    const char* what;
    char kind; // 's' set, 'd' digital read, 'a' analog read
    // The read mode given to the check. It is added to the base reply code: 0x42 or 0x4A for an
    // input, one more for an output.
    quint8 mode;
    QByteArray reply;
    Verdict verdict;
};

// A set is Done only with code 0x08, status 1 and no payload; status 0 means there is no such
// circuit, and anything else is NoAck. A read needs the base code plus the mode, with an 8-byte
// payload for digital or 12 bytes for analog. With mode 0xBE, 0x42 + 0xBE is 0x100, and its low
// byte 0x00 must not match.
TEST(CircuitReplies, Verdicts) {
    const QByteArray value = Hex("00003A98");
    const ReplyCase cases[] = {
        {"set done", 's', 0, BuildLongReply(0x08, 1), Verdict::Done},
        {"set: no such circuit", 's', 0, BuildLongReply(0x08, 0), Verdict::NoCircuit},
        {"set: status 2", 's', 0, BuildLongReply(0x08, 2), Verdict::NoAck},
        {"set: wrong code", 's', 0, BuildLongReply(0x09, 1), Verdict::NoAck},
        {"set: announces a payload", 's', 0, BuildLongReply(0x08, 1, "xy"), Verdict::NoAck},
        {"set: empty reply", 's', 0, QByteArray(), Verdict::NoAck},
        {"digital input", 'd', 0, BuildLongReply(0x42, 1, QByteArray(8, 0)), Verdict::Done},
        {"digital output", 'd', 1, BuildLongReply(0x43, 1, QByteArray(8, 0)), Verdict::Done},
        {"digital output answered as input", 'd', 1, BuildLongReply(0x42, 1, QByteArray(8, 0)),
         Verdict::NoAck},
        {"digital: no such circuit", 'd', 0, BuildLongReply(0x08, 0), Verdict::NoCircuit},
        {"digital: ack instead of state", 'd', 0, BuildLongReply(0x08, 1), Verdict::NoAck},
        {"digital: short payload", 'd', 0, BuildLongReply(0x42, 1, QByteArray(7, 0)), Verdict::NoAck},
        {"digital: mode beyond a byte's reach", 'd', 0xBE, BuildLongReply(0x00, 1, QByteArray(8, 0)),
         Verdict::NoAck},
        {"analog input", 'a', 0, BuildLongReply(0x4A, 0, QByteArray(8, 0) + value), Verdict::Done},
        {"analog output", 'a', 1, BuildLongReply(0x4B, 0, QByteArray(8, 0) + value), Verdict::Done},
        {"analog answered as digital", 'a', 0, BuildLongReply(0x42, 0, QByteArray(8, 0) + value),
         Verdict::NoAck},
        {"analog: no such circuit", 'a', 0, BuildLongReply(0x08, 0), Verdict::NoCircuit},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool state = false;
        float analog = -7;
        // Chooses the check by kind. The state and analog outputs start at values that only a Done
        // read may overwrite.
        const Verdict v = c.kind == 's'   ? circuit::CheckSetReply(c.reply)
                          : c.kind == 'd' ? circuit::CheckDigitalReply(c.reply, c.mode, state)
                                          : circuit::CheckAnalogReply(c.reply, c.mode, analog);
        EXPECT_EQ(v, c.verdict);
        // On Done, the value bytes 00003A98 are 15000 ten-thousandths, read back as 1.5. Any other
        // verdict must leave the -7 in place.
        if (c.kind == 'a') {
            EXPECT_FLOAT_EQ(analog, v == Verdict::Done ? 1.5f : -7.0f); // untouched unless read
        }
    }
}

// The status byte is the state: only 1 means on, so 0, 2 and 0xFF all read as off, and each is
// still Done. The state starts opposite to the expected result, so a check that left it untouched
// would fail.
TEST(CircuitReplies, DigitalStateIsOnOnlyForOne) {
    for (const int status : {0, 1, 2, 0xFF}) {
        bool state = status != 1;
        EXPECT_EQ(
            circuit::CheckDigitalReply(BuildLongReply(0x42, quint8(status), QByteArray(8, 0)), 0, state),
            Verdict::Done);
        EXPECT_EQ(state, status == 1) << status;
    }
}

// Only names of 1 to 8 characters fit the 8-byte name field; an empty name and a nine-character
// name are refused.
TEST(CircuitReplies, NamesOfOneToEightCharactersFit) {
    EXPECT_FALSE(circuit::NameFits(""));
    EXPECT_TRUE(circuit::NameFits("A"));
    EXPECT_TRUE(circuit::NameFits("ABCDEFGH"));
    EXPECT_FALSE(circuit::NameFits("ABCDEFGHI"));
}

// ----------------------------------------------------------------- status page

QString Page(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// Expected outcome and fields for one page. Failing cases expect all three fields left empty.
struct PageCase {
    const char* what;
    QString page;
    bool ok;
    QString ver, ser, lng;
};

// As the cases show, the voltage and temperature markers must come before "Numer" or "Numeris"
// followed by a blank. The Polish markers win even when the Lithuanian set comes first, and only
// the first "Numer" counts. A page that stops early keeps what it has: a short serial, or an empty
// one. A version with no blank is cut to 10 characters, the next character is skipped, and the
// serial takes the 8 after it.
TEST(StatusPage, Parse) {
    const QString pl = Page("<p>Napi\xEA"
                            "cie zasilania 12.1V</p><p>Temperatura 23C</p>");
    const QString lt = Page("<p>Maitinimo \xE7"
                            "tampa 12.1V</p><p>Temperat\xFE"
                            "ra 23C</p>");
    const PageCase cases[] = {
        {"Polish", pl + "<p>Numer V1.3 S0817092</p>", true, "V1.3", "S0817092", "PL"},
        {"Lithuanian", lt + "<p>Numeris V1.2 S0900001</p>", true, "V1.2", "S0900001", "LT"},
        {"both sets: Polish wins", lt + "Numeris V9 LLLLLLLL " + pl + "Numer V1.3 S0817092", true, "V1.3",
         "S0817092", "PL"},
        {"version of 12 characters without a blank", pl + "Numer V1234567890XYABCDEFGHIJ", true, "V123456789",
         "XYABCDEF", "PL"},
        {"page ends early", pl + "Numer V1.3 S08", true, "V1.3", "S08", "PL"},
        {"page ends in the version", pl + "Numer V1", true, "V1", "", "PL"},
        {"first Numer counts", pl + "Numer V1.3 S0817092 Numer V2 X", true, "V1.3", "S0817092", "PL"},
        {"no temperature",
         Page("Napi\xEA"
              "cie zasilania Numer V1.3 S0817092"),
         false, "", "", ""},
        {"marker without its blank",
         Page("Napi\xEA"
              "cie zasilania Temperatura Numer:V1.3"),
         false, "", "", ""},
        {"Polish letters in UTF-8 are not the marker",
         QString::fromUtf8("Napięcie zasilania Temperatura Numer V1"), false, "", "", ""},
        {"empty", QString(), false, "", "", ""},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        QString ver, ser, lng;
        // The fields are compared even on failure, which shows that Parse leaves them empty.
        EXPECT_EQ(statuspage::Parse(c.page, ver, ser, lng), c.ok);
        EXPECT_EQ(ver, c.ver);
        EXPECT_EQ(ser, c.ser);
        EXPECT_EQ(lng, c.lng);
    }
}

TEST(StatusPage, RequestPieces) {
    // The URL always carries the port, even 80, and the path /0.
    EXPECT_EQ(statuspage::RequestUrl("192.168.0.177", "80"), "http://192.168.0.177:80/0");
    // Header 5 is the Referer: it drops port 80 but keeps any other port, and it ends in /%5C.
    // Header 3 accepts gzip and deflate.
    const auto headers80 = statuspage::RequestHeaders("192.168.0.177", "80");
    const auto headers81 = statuspage::RequestHeaders("192.168.0.177", "8081");
    ASSERT_EQ(headers80.size(), 7);
    EXPECT_EQ(headers80[5], qMakePair(QByteArray("Referer"), QByteArray("http://192.168.0.177/%5C")));
    EXPECT_EQ(headers81[5].second, QByteArray("http://192.168.0.177:8081/%5C"));
    EXPECT_EQ(headers80[3], qMakePair(QByteArray("Accept-Encoding"), QByteArray("gzip, deflate")));
    // A web address writes an IPv6 address in brackets.
    EXPECT_EQ(statuspage::RequestUrl("::1", "8080"), "http://[::1]:8080/0");
    EXPECT_EQ(statuspage::RequestHeaders("::1", "80")[5].second, QByteArray("http://[::1]/%5C"));
    // The password travels in the ANSI code page and is not URL-encoded.
    EXPECT_EQ(statuspage::RequestBody(QString::fromUtf8("a&b=ł%")), QByteArray("y1=a&b=\xB3%"));
    EXPECT_EQ(statuspage::RequestBody(""), QByteArray("y1="));
}

// ------------------------------------------------------- scripted peer: frames

constexpr int ShortTimeout = 700; // long enough for loopback on a loaded machine

class PeerTest : public ::testing::Test {
protected:
    // Every peer test uses a 700 ms link and identify time-out and a 1 ms retry pause, so that
    // failing cases end quickly.
    void SetUp() override {
        TfmCommon::Timeouts t;
        t.Link = ShortTimeout;
        t.Identify = ShortTimeout;
        t.RetryPause = 1;
        common.SetTimeouts(t);
    }
    TfmCommon common;
};

TEST_F(PeerTest, ReadReplyResults) {
    // Answers: 0 payload bytes; 3 announced of which 2 arrive; a whole reply.
    ScriptedPeer peer(ScriptedPeer::Mode::Frames, [](const QByteArray&, int i) {
        if (i == 0)
            return PeerAnswer{BuildLongReply(0x08, 1)};
        if (i == 1)
            return PeerAnswer{BuildLongReply(0xB1, 0, "abc").left(18)};
        return PeerAnswer{BuildLongReply(0xB1, 0, "abc")};
    });
    // "stale" shows that ReadReply empties the buffer even when it fails.
    QByteArray reply = "stale";
    // SendRequest returns the frame size, 16 bytes for a header with no payload, even with no link
    // open. ReadReply then returns -2 for no link.
    EXPECT_EQ(common.SendRequest(0xAF, "", 0), 16); // not connected: nothing written
    EXPECT_EQ(common.ReadReply(reply), -2);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(peer.Connections(), 0);

    ASSERT_TRUE(common.OpenConnection("127.0.0.1", QString::number(peer.Port()), ShortTimeout));
    EXPECT_EQ(common.SendRequest(0xAF, "", 0), 16);
    // A reply that is only a header reads as 16 bytes.
    EXPECT_EQ(common.ReadReply(reply), 16);
    // 275 is 16 header bytes plus 3 page-address bytes plus 256 data bytes. The reply announces 3
    // payload bytes but only 2 arrive, so ReadReply returns -1 and keeps the 18 bytes that came.
    EXPECT_EQ(common.SendRequest(0xA1, "", 0, PageAddress(6), QByteArray(256, 'x')), 275);
    EXPECT_EQ(common.ReadReply(reply), -1);
    EXPECT_EQ(reply.size(), 18);
    // After the incomplete reply the link is reopened. The whole reply then reads as 19 bytes,
    // with the payload from byte 16.
    common.Reconnect();
    EXPECT_EQ(common.SendRequest(0xA1, "", 0, PageAddress(6), QByteArray(256, 'x')), 275);
    EXPECT_EQ(common.ReadReply(reply), 19);
    EXPECT_EQ(reply.mid(16), QByteArray("abc"));
    common.CloseConnection();
    EXPECT_EQ(peer.Connections(), 2);
    // Bytes 14 and 15 of a request hold its payload length, big-endian: 0x0103 is 259, which is 3
    // address bytes plus 256 data bytes.
    EXPECT_EQ(peer.Requests()[1].mid(14, 2), Hex("0103"));
}

struct OddReply {
    const char* what;
    char op; // 'D' SetOutDigi, 'A' SetOutAnal, 'd' GetInpDigi, 'a' GetInpAnal
    quint8 mode;
    QByteArray reply;
    bool result;
    // The expected read result: nonzero for a digital on, or the analog value itself.
    double state;
    const char* error; // "" none
};

// Each case gets its own peer, which answers every request with one fixed reply. EndComm after
// each case makes the next peer's call open a new link.
TEST_F(PeerTest, RepliesTheSimulatorNeverGives) {
    const QString noAck = Pl(lt::NoAcknowledge);
    const OddReply cases[] = {
        {"output read answered as input", 'd', 1, BuildLongReply(0x42, 1, QByteArray(8, 0)), false, 0, "n"},
        {"output read", 'd', 1, BuildLongReply(0x43, 1, QByteArray(8, 0)), true, 1, ""},
        {"state byte 2 is off", 'd', 0, BuildLongReply(0x42, 2, QByteArray(8, 0)), true, 0, ""},
        {"set answered with status 2", 'D', 2, BuildLongReply(0x08, 2), false, 0, "n"},
        {"set answer announcing a payload", 'D', 1, BuildLongReply(0x08, 1, "zz"), false, 0, "n"},
        {"analog set answered 'no circuit'", 'A', 0, BuildLongReply(0x08, 0), false, 0, "a"},
        {"negative analog read back signed", 'a', 1,
         BuildLongReply(0x4B, 0, QByteArray(8, 0) + Hex("FFFFD8F0")), true, -1.0, ""},
        {"analog read answered as digital", 'a', 0, BuildLongReply(0x42, 1, QByteArray(12, 0)), false, 0,
         "n"},
    };
    for (const OddReply& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer(ScriptedPeer::Mode::Frames,
                          [&](const QByteArray&, int) { return PeerAnswer{c.reply}; });
        const quint16 port = peer.Port();
        // The suffix is built by hand: the host, a colon, the port and " )."
        const QString suffix = " (127.0.0.1:" + QString::number(port) + " ).";
        bool digital = true;
        float analog = -1;
        bool ok = false;
        switch (c.op) {
        case 'D':
            ok = common.SetOutDigi("127.0.0.1", port, "p", "OUT1", c.mode);
            break;
        case 'A':
            ok = common.SetOutAnal("127.0.0.1", port, "p", "AOUT1", 2.0f);
            break;
        case 'd':
            ok = common.GetInpDigi("127.0.0.1", port, "p", "OUT1", c.mode, digital);
            break;
        case 'a':
            ok = common.GetInpAnal("127.0.0.1", port, "p", "AOUT1", c.mode, analog);
            break;
        }
        EXPECT_EQ(ok, c.result);
        if (c.op == 'd') {
            EXPECT_EQ(digital, c.state != 0);
            // The digital read's command byte is 0x12 plus the mode, so an output read sends 0x13.
            EXPECT_EQ(peer.Requests().value(0).mid(12, 1), QByteArray(1, char(0x12 + c.mode)));
        }
        if (c.op == 'a') {
            EXPECT_FLOAT_EQ(analog, float(c.state));
        }
        // 'n' expects the no-acknowledgement text and 'a' the missing-analog-circuit text. An
        // empty code leaves LastError unchecked.
        if (*c.error == 'n') {
            EXPECT_EQ(common.GetLastError(), noAck + suffix);
        }
        if (*c.error == 'a') {
            EXPECT_EQ(common.GetLastError(),
                      QString::fromUtf8("Brak wskazanego obwodu analogowego „AOUT1” w QuelNet-ie.") + suffix);
        }
        common.EndComm();
    }
}

// The first connection is closed with no reply, so the set fails with no acknowledgement and the
// link is dropped. The same call then opens a second connection, which is acknowledged.
TEST_F(PeerTest, LinkBrokenMidExchangeIsNoAcknowledgementAndReconnects) {
    ScriptedPeer peer(ScriptedPeer::Mode::Frames, [](const QByteArray&, int i) {
        if (i == 0)
            return PeerAnswer{{}, true}; // closes without a reply
        return PeerAnswer{BuildLongReply(0x08, 1)};
    });
    EXPECT_FALSE(common.SetOutDigi("127.0.0.1", peer.Port(), "", "OUT1", 1));
    EXPECT_EQ(common.GetLastError(),
              Pl(lt::NoAcknowledge) + " (127.0.0.1:" + QString::number(peer.Port()) + " ).");
    EXPECT_TRUE(common.SetOutDigi("127.0.0.1", peer.Port(), "", "OUT1", 1));
    EXPECT_EQ(peer.Connections(), 2);
}

// The short identify is sent as a 6-byte request, and its reply must be exactly 58 bytes. At 57
// the call fails and clears every output: text fields empty, board QChar(0), jumper flag false. At
// 58 the version comes from bytes 0 to 5 and the language from the hexadecimal pairs in bytes 54
// to 57.
TEST_F(PeerTest, MidIdentifyNeedsExactly58Bytes) {
    for (const int size : {57, 58}) {
        ScriptedPeer peer(ScriptedPeer::Mode::Frames, [size](const QByteArray&, int) {
            // Filling with 'Z' gives every field content, while the jumper byte is still not the
            // one that sets the flag.
            QByteArray r(58, 'Z');
            r.replace(0, 6, "V4.0.1");
            r.replace(54, 4, "4C54"); // "LT"
            return PeerAnswer{r.left(size)};
        });
        // The outputs start as "x" and true, so a failing call must visibly clear them.
        QString ver = "x", rea = "x", ser = "x", lng = "x";
        QChar boa = 'x';
        bool con = true;
        EXPECT_EQ(
            common.CheckMidQuelnet("127.0.0.1", QString::number(peer.Port()), ver, boa, con, rea, ser, lng),
            size == 58);
        EXPECT_EQ(peer.Requests().value(0), Hex("D5AA00000000"));
        if (size == 57) {
            EXPECT_TRUE(ver.isEmpty() && rea.isEmpty() && ser.isEmpty() && lng.isEmpty());
            EXPECT_EQ(boa, QChar(0));
            EXPECT_FALSE(con);
        } else {
            EXPECT_EQ(ver, "V4.0.1");
            EXPECT_EQ(lng, "LT");
            EXPECT_FALSE(con); // 'Z' is not the jumper byte
        }
    }
}

// Every byte of a field becomes the character of its code, zero bytes and
// what follows them included; the language pairs are read as numbers that a
// character other than a hexadecimal digit ends.
TEST_F(PeerTest, IdentifyTakesTheFieldsByteForByte) {
    // A serial of eight 0xFF bytes must come back as eight characters of code 0xFF.
    const QString erased(8, QChar(0xFF));
    const struct {
        const char* what;
        QByteArray languagePairs;
        QString lng;
    } languages[] = {
        {"digits", "504C", "PL"},
        {"lower-case digits", "4c54", "LT"},
        {"letters", QByteArray("PL\0\0", 4), QString(2, QChar(0))},
        {"blanks", "    ", QString(2, QChar(0))},
        {"a letter after a digit", "5P4C", QString(QChar(5)) + "L"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.what);
        ScriptedPeer peer(ScriptedPeer::Mode::Frames, [&l](const QByteArray&, int) {
            QByteArray r(58, '\0');
            // Fields sit at these offsets in the 58-byte reply: version in bytes 0 to 5, board at
            // 7 (left zero), release in 10 to 17, serial in 18 to 25, language in 54 to 57.
            // Setting byte 9 to 'e' sets the jumper flag.
            r.replace(0, 6, QByteArray("V2.1\0\x80", 6)).replace(10, 8, QByteArray("2014\0x\x1By", 8));
            r.replace(18, 8, QByteArray(8, '\xFF')).replace(54, 4, l.languagePairs);
            r[9] = 'e';
            return PeerAnswer{r};
        });
        QString ver, rea, ser, lng;
        QChar boa = 'x';
        bool con = false;
        ASSERT_TRUE(
            common.CheckMidQuelnet("127.0.0.1", QString::number(peer.Port()), ver, boa, con, rea, ser, lng));
        EXPECT_EQ(ver, QString("V2.1") + QChar(0) + QChar(0x80));
        EXPECT_EQ(boa, QChar(0));
        EXPECT_TRUE(con);
        EXPECT_EQ(rea, QString("2014") + QChar(0) + "x" + QChar(0x1B) + "y");
        EXPECT_EQ(ser, erased);
        EXPECT_EQ(lng, l.lng);
    }
    // The long reply: its language bytes, whatever they are, give "PL".
    ScriptedPeer peer(ScriptedPeer::Mode::Frames, [](const QByteArray&, int) {
        return PeerAnswer{BuildLongReply(0xBA, 0,
                                         QByteArray("V4.0.1\0e20140612", 16) + QByteArray(8, '\xFF') +
                                             "\x01\xFE" + QByteArray(6, 0))};
    });
    QString ver, rea, ser, lng;
    QChar boa = 'x';
    bool con = false;
    ASSERT_TRUE(common.CheckNewQuelnet("127.0.0.1", QString::number(peer.Port()), "3958", ver, boa, con, rea,
                                       ser, lng));
    EXPECT_EQ(boa, QChar(0));
    EXPECT_EQ(ser, erased);
    EXPECT_EQ(lng, "PL");
}

// A long identify reply with 31 payload bytes is too short. The call fails and clears the fields,
// but still sets the language to "PL". The request is the long frame 0xAA with the password and no
// payload.
TEST_F(PeerTest, NewIdentifyShortReplyGivesPolishOnly) {
    ScriptedPeer peer(ScriptedPeer::Mode::Frames, [](const QByteArray&, int) {
        return PeerAnswer{BuildLongReply(0xBA, 0, QByteArray(31, 'e'))};
    });
    QString ver, rea, ser, lng;
    QChar boa = 'x';
    bool con = true;
    EXPECT_FALSE(common.CheckNewQuelnet("127.0.0.1", QString::number(peer.Port()), "3958", ver, boa, con, rea,
                                        ser, lng));
    EXPECT_EQ(lng, "PL");
    EXPECT_TRUE(ver.isEmpty() && rea.isEmpty() && ser.isEmpty());
    EXPECT_FALSE(con);
    EXPECT_EQ(peer.Requests().value(0), BuildLongFrame(0xAA, "3958", 0));
}

// What a controller answers to each request: the long and the short
// identify, and the circuit commands.
QByteArray ControllerAnswer(const QByteArray& request) {
    // The controller's fields, in long-reply order: version, board, jumper byte, release, serial,
    // language. The short reply has the same fields at fixed offsets, with the language as
    // hexadecimal digit pairs.
    const QByteArray fields = QByteArray("V4.0.1") + 'A' + 'e' + "20140612" + "S0817092" + "PL";
    if (request.size() == 6) { // short identify: 58 bytes, the language as hexadecimal digit pairs
        QByteArray r(58, '\0');
        r.replace(0, 6, "V4.0.1");
        r[7] = 'A';
        r[9] = 'e';
        r.replace(10, 16, "20140612S0817092");
        return r.replace(54, 4, "504C");
    }
    // Byte 12 is the request's command: 0xAA is the long identify, 0x12 a digital input read, 0x1A
    // an analog input read. Anything else is acknowledged with 0x08 and status 1. The reads echo
    // the 8-byte name from byte 16, and the analog value 0x3A98 reads back as 1.5.
    switch (uchar(request[12])) {
    case 0xAA:
        return BuildLongReply(0xBA, 0, fields + QByteArray(6, '\0'));
    case 0x12:
        return BuildLongReply(0x42, 1, request.mid(16, 8));
    case 0x1A:
        return BuildLongReply(0x4A, 0, request.mid(16, 8) + Hex("00003A98"));
    default:
        return BuildLongReply(0x08, 1);
    }
}

// Every operation that believes a reply: both identifications, the circuit
// reads and a set. Each true when it took the reply for a controller's.
QList<bool> Believed(TfmCommon& common, quint16 port) {
    // Runs the five operations in the order the expectation lists use. It ends the link
    // afterwards, so the next peer starts with none.
    const QString p = QString::number(port);
    QString ver, rea, ser, lng;
    QChar boa;
    bool con = false, state = false;
    float value = 0;
    QList<bool> r;
    r << common.CheckNewQuelnet("127.0.0.1", p, "3958", ver, boa, con, rea, ser, lng)
      << common.CheckMidQuelnet("127.0.0.1", p, ver, boa, con, rea, ser, lng)
      << common.GetInpDigi("127.0.0.1", port, "3958", "IN1", 0, state)
      << common.GetInpAnal("127.0.0.1", port, "3958", "AN1", 0, value)
      << common.SetOutDigi("127.0.0.1", port, "3958", "OUT1", 1);
    common.EndComm();
    return r;
}

// Any TCP service answers something. Only a reply in the form of the frame
// tables (length, code, printable fields) identifies a controller or gives a
// circuit's state.
TEST_F(PeerTest, AServiceThatIsNotAControllerIsNeverBelieved) {
    using Answer = std::function<QByteArray(const QByteArray& request)>;
    // Answers every request with the same bytes.
    auto constant = [](const QByteArray& bytes) {
        return Answer([bytes](const QByteArray&) { return bytes; });
    };
    // A controller's answer with bytes changed: in the short identify ('S')
    // or the long identify ('L').
    auto changed = [](char where, int at, const QByteArray& bytes) {
        return Answer([=](const QByteArray& request) {
            QByteArray r = ControllerAnswer(request);
            const bool isShort = request.size() == 6;
            // A change applies only to the chosen identify: 'S' is the 6-byte request, 'L' a long
            // request with command 0xAA. Replies to circuit commands stay as a controller would
            // send them.
            const bool hit = where == 'S' ? isShort : !isShort && uchar(request[12]) == 0xAA;
            return hit ? r.replace(at, bytes.size(), bytes) : r;
        });
    };
    const QByteArray http = "HTTP/1.0 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 45\r\n"
                            "Connection: close\r\n\r\n<html><body>400 Bad Request</body></html>\r\n";
    // Nothing believed by any operation.
    const QList<bool> none = {false, false, false, false, false};
    const struct {
        const char* what;
        Answer answer;
        QList<bool> believed; // long identify, short identify, digital read, analog read, set
    } cases[] = {
        {"a web server", constant(http), none},
        {"another service's greeting",
         constant("SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\nProtocol mismatch.\r\n"), none},
        {"58 printable bytes without a version", constant(QByteArray(54, 'x') + "504C" + QByteArray(40, 'x')),
         none},
        {"zero bytes with the language as letters", constant(QByteArray(54, '\0') + "PL5x"), none},
        {"long replies one byte longer than the table's",
         Answer([](const QByteArray& request) {
             QByteArray r = ControllerAnswer(request);
             // Every long reply gets one extra zero byte, and its announced length in byte 15 is
             // raised by one. The identifies still accept it, but the circuit reads and the set
             // refuse it.
             if (request.size() != 6) {
                 r.append('\0');
                 r[15] = char(r[15] + 1); // announced
             }
             return r;
         }),
         {true, true, false, false, false}},
        {"long identify: a version that is not one",
         changed('L', 16, "v4.0.1"),
         {false, true, true, true, true}},
        {"short identify: a version that is not one",
         changed('S', 0, "W4.0.1"),
         {true, false, true, true, true}},
        // What real controllers send is believed: the fields are taken as
        // they come, only the length and the version's "V" are checked.
        {"long identify: an erased serial number",
         changed('L', 32, QByteArray(8, '\xFF')),
         {true, true, true, true, true}},
        {"long identify: a serial with a control character",
         changed('L', 33, "\x07"),
         {true, true, true, true, true}},
        {"long identify: board 0, bytes after a zero byte, a language not in letters",
         changed('L', 22, QByteArray("\0e2014\0\x9B\x1B", 8) + QByteArray(8, '\xFF') + "\x01\xFE"),
         {true, true, true, true, true}},
        {"short identify: a build with a control character",
         changed('S', 12, "\x1B"),
         {true, true, true, true, true}},
        {"short identify: the language not in digits",
         changed('S', 54, "PL\0\0"),
         {true, true, true, true, true}},
        {"short identify: the language as four blanks, board 0, an erased serial",
         Answer([](const QByteArray& request) {
             QByteArray r = ControllerAnswer(request);
             // Only the short identify is changed: the language becomes four blanks, the serial is
             // filled with 0xFF, and board byte 7 is set to zero.
             if (request.size() == 6)
                 r.replace(54, 4, "    ").replace(18, 8, QByteArray(8, '\xFF'))[7] = '\0';
             return r;
         }),
         {true, true, true, true, true}},
    };
    {
        SCOPED_TRACE("a controller");
        ScriptedPeer peer(ScriptedPeer::Mode::Frames, [](const QByteArray& request, int) {
            return PeerAnswer{ControllerAnswer(request)};
        });
        // The unchanged controller is believed by all five operations.
        EXPECT_EQ(Believed(common, peer.Port()), QList<bool>({true, true, true, true, true}));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer(ScriptedPeer::Mode::Frames,
                          [&c](const QByteArray& request, int) { return PeerAnswer{c.answer(request)}; });
        EXPECT_EQ(Believed(common, peer.Port()), c.believed);
    }
}

// A controller that restarts the hard way: it takes the update start and
// then neither closes the link nor takes connections for a while. The
// connection attempts after a quiet link see the restart.
TEST_F(PeerTest, AControllerThatGoesQuietAndTakesNoConnectionsHasRestarted) {
    // A raw listening socket plays the controller, so the test can stop taking connections by
    // closing it.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    ASSERT_TRUE(BindToLoopback(listener, address));
    ASSERT_EQ(::listen(listener, 4), 0);
    int link = -1;
    std::thread controller([&] {
        link = ::accept(listener, nullptr, nullptr);
        auto readExactly = [&](char* into, size_t n) {
            for (size_t got = 0; got < n;) {
                const ssize_t r = ::recv(link, into + got, n - got, 0);
                if (r <= 0)
                    return false;
                got += size_t(r);
            }
            return true;
        };
        char frame[262];
        // Each page arrives as a 262-byte frame and is answered with its first 6 bytes. The loop
        // allows up to 2048 frames: as many as 512 KiB in 256-byte pages.
        for (int page = 0; page < 2048 && readExactly(frame, sizeof frame); ++page)
            ::send(link, frame, 6, MSG_NOSIGNAL); // the echo of the header
        readExactly(frame, 6);                    // the update start
        ::close(listener);                        // down: connections are refused from now on
    });
    // Link time-out of 3000 ms for this update.
    TfmCommon::Timeouts t = common.GetTimeouts();
    t.Link = 3000;
    common.SetTimeouts(t);
    RecordingLog log;
    RecordingProgress progress;
    QElapsedTimer clock;
    clock.start();
    // The update counts as started. After the update start the controller neither answers nor
    // closes the link, and new connections are refused because the listener is closed. The call
    // logs success and a restart, and returns true.
    const bool started = common.UpdateDataFlash("127.0.0.1", QString::number(ntohs(address.sin_port)), "V214",
                                                QByteArray(512 * 1024, 'x'), log, progress, false);
    const qint64 elapsed = clock.elapsed();
    controller.join();
    ::close(link);
    EXPECT_TRUE(started);
    EXPECT_EQ(common.LastUpdateEnd(), UpdateEnd::Started);
    // The first log line is skipped; the rest must be exactly these two texts.
    EXPECT_EQ(log.lines.mid(1), QStringList({Pl(lt::UpdateOk), Pl(lt::RestartAtUpdateEnd)}));
    EXPECT_GE(elapsed, 1000); // the link stayed quiet for a second first
}

// Configuration commands answered with the codes that must be refused.
PeerAnswer PagesOkElse(const QByteArray& request, const QByteArray& other) {
    // Page writes (command 0xA1) get their proper 0xB1 reply, echoing the 3 address bytes, so a
    // configuration run gets past the pages. Any other command gets the reply passed in.
    const int command = uchar(request[12]);
    if (command == 0xA1)
        return {BuildLongReply(0xB1, 0, request.mid(16, 3))};
    return {other};
}

// Every request is answered with 0xBE. GetConfig refuses that answer to its first request and
// sends nothing more, and the log shows the take-over line followed by its error.
TEST_F(PeerTest, PrepareAnsweredWithTakeOverCodeIsRefused) {
    ScriptedPeer peer(ScriptedPeer::Mode::Frames,
                      [](const QByteArray&, int) { return PeerAnswer{BuildLongReply(0xBE, 0)}; });
    RecordingLog log;
    RecordingProgress progress;
    QByteArray config, texts;
    EXPECT_FALSE(
        common.GetConfig("127.0.0.1", QString::number(peer.Port()), "", log, progress, config, texts));
    EXPECT_EQ(log.lines, QStringList({Pl(lt::TakeOverConfig), Pl(lt::TakeOverConfigError)}));
    EXPECT_EQ(peer.Requests().size(), 1);
}

// The pages are written and acknowledged. Then the take-over command 0xAC, the last request sent,
// is answered with 0xBC and refused.
TEST_F(PeerTest, TakeOverAnsweredWithBcIsRefused) {
    ScriptedPeer peer(ScriptedPeer::Mode::Frames,
                      [](const QByteArray& r, int) { return PagesOkElse(r, BuildLongReply(0xBC, 0)); });
    RecordingLog log;
    RecordingProgress progress;
    EXPECT_FALSE(common.SetConfig("127.0.0.1", QString::number(peer.Port()), "", log, progress, true, false,
                                  false, QByteArray(8192, 1), QByteArray()));
    EXPECT_EQ(log.lines,
              QStringList({Pl(lt::WritingConfigOk), Pl(lt::TakeOverConfig), Pl(lt::TakeOverConfigError)}));
    EXPECT_EQ(uchar(peer.Requests().last()[12]), 0xAC);
}

// ------------------------------------------------------- scripted peer: HTTP

QByteArray HttpAnswer(const char* status, const QByteArray& body) {
    // A minimal HTTP response, with Content-Length set to the body size and Connection: close.
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// A page with the Polish markers, using \xEA as a Latin-1 byte, followed by the version and serial
// after "Numer".
const QByteArray PolishPage = "<html>Napi\xEA"
                              "cie zasilania 12V Temperatura 20C Numer V1.3 S0817092</html>";

// CheckOldQuelnet posts the form to /0 and parses the page it gets back. The recorded request is
// then split into header lines and body, and each header is checked.
TEST_F(PeerTest, OldIdentifyPostsTheForm) {
    ScriptedPeer peer(ScriptedPeer::Mode::Http,
                      [](const QByteArray&, int) { return PeerAnswer{HttpAnswer("200 OK", PolishPage)}; });
    const QString port = QString::number(peer.Port());
    QString ver, ser, lng;
    ASSERT_TRUE(common.CheckOldQuelnet("127.0.0.1", port, QString::fromUtf8("a&b=ł"), ver, ser, lng));
    EXPECT_EQ(ver, "V1.3");
    EXPECT_EQ(ser, "S0817092");
    EXPECT_EQ(lng, "PL");

    const QByteArray request = peer.Requests().value(0);
    // The head ends at the first blank line, and the body starts 4 bytes later.
    const int head = int(request.indexOf("\r\n\r\n"));
    const QList<QByteArray> lines = request.left(head).split('\n');
    EXPECT_EQ(lines.value(0).trimmed(), QByteArray("POST /0 HTTP/1.1"));
    // Finds a header by case-insensitive name and returns its value trimmed. It returns
    // "<missing>" when the header is absent, so the comparison fails visibly.
    auto header = [&](const QByteArray& name) {
        for (const QByteArray& l : lines)
            if (l.toLower().startsWith(name.toLower() + ":"))
                return l.mid(name.size() + 1).trimmed();
        return QByteArray("<missing>");
    };
    EXPECT_EQ(header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:11.0) Gecko/20100101 Firefox/11.0");
    EXPECT_EQ(header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(header("Accept-Language"), "pl,en-us;q=0.7,en;q=0.3");
    EXPECT_EQ(header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(header("Referer"), "http://127.0.0.1:" + port.toLatin1() + "/%5C");
    EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.mid(head + 4), QByteArray("y1=a&b=\xB3"));
}

// The call fails on a non-200 status even with a page that would parse. It also fails on a page
// without the voltage and temperature markers, on an empty page, and when the peer sends nothing.
// Each time, outputs set to "x" beforehand must be cleared.
TEST_F(PeerTest, OldIdentifyFailures) {
    struct Case {
        const char* what;
        QByteArray answer;
    } cases[] = {
        {"error status with a marked page", HttpAnswer("404 Not Found", PolishPage)},
        {"page without markers", HttpAnswer("200 OK", "<html>Numer V1.3 S0817092</html>")},
        {"empty page", HttpAnswer("200 OK", "")},
        {"no answer at all", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer(ScriptedPeer::Mode::Http,
                          [&](const QByteArray&, int) { return PeerAnswer{c.answer}; });
        QString ver = "x", ser = "x", lng = "x";
        EXPECT_FALSE(common.CheckOldQuelnet("127.0.0.1", QString::number(peer.Port()), "", ver, ser, lng));
        // Cleared outputs on failure, whatever the cause.
        EXPECT_TRUE(ver.isEmpty() && ser.isEmpty() && lng.isEmpty());
    }
}

} // namespace

// Connecting to a port of this host where nothing listens can meet itself
// (the socket's own end gets that very port); such a link is no controller.
TEST(TcpLinkUnits, ASocketConnectedToItselfIsToldApart) {
    // Bound to a loopback port by the helper; connecting to that same port leaves the socket with
    // itself as its peer.
    const int self = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(self, 0);
    sockaddr_in at{};
    ASSERT_TRUE(BindToLoopback(self, at));
    // Bound to a port and connected to that same port: TCP's simultaneous open with itself.
    ASSERT_EQ(::connect(self, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // A socket whose peer is its own end must be reported as a self connection.
    EXPECT_TRUE(TcpLink::IsSelfConnection(self));
    ::close(self);

    // An ordinary connection to a listener on loopback must not be taken for a self connection,
    // even though both ends are on this host.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0), client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_TRUE(BindToLoopback(listener, at));
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    EXPECT_FALSE(TcpLink::IsSelfConnection(client));
    ::close(client);
    ::close(listener);
}
