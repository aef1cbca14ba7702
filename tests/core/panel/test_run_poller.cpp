// Run mode without widgets: the poll tick, clicks and sliders against a fake
// controller and a fake millisecond clock.
#include "core/panel/RunPoller.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace quelnet;

namespace {

// Time stands still unless a test assigns now or a FakeIo request adds requestMs, so every
// deadline the tests check is an exact number.
class FakeClock : public ITickSource {
public:
    std::uint64_t now = 100000;
    std::uint64_t TickMs() override { return now; }
};

// A controller per circuit name; every request is logged as one line and may
// take time on the fake clock.
class FakeIo : public ICircuitIo {
public:
    // Holds a reference to the clock, so the clock must outlive it. In the fixture the clock is
    // declared first and is therefore constructed first.
    explicit FakeIo(FakeClock& clock) : m_clock(clock) {}

    // Each request adds its line here before it can fail, so failed requests show up in the log
    // too.
    QStringList calls;
    QSet<QString> failing;        // circuits whose requests fail
    // value() gives false for a circuit not listed here, and 0 for one missing from analog below.
    QMap<QString, bool> digital;  // state by circuit
    QMap<QString, float> analog;  // value by circuit
    std::uint32_t requestMs = 0;  // time one request takes
    std::function<void()> during; // runs inside every request (a nested event loop)

    // Each line has the form "verb host:port pass circuit mode-or-value", and the tests compare
    // whole lines against it.
    bool SetOutDigi(const QString& host, std::uint16_t port, const QString& pass, const QString& circ,
                    std::uint8_t mode) override {
        return Request(QString("SetOutDigi %1:%2 %3 %4 %5").arg(host).arg(port).arg(pass, circ).arg(mode),
                       circ);
    }
    bool SetOutAnal(const QString& host, std::uint16_t port, const QString& pass, const QString& circ,
                    float value) override {
        return Request(QString("SetOutAnal %1:%2 %3 %4 %5").arg(host).arg(port).arg(pass, circ).arg(value),
                       circ);
    }
    // The state is cleared first, so a failed read hands back false rather than whatever the
    // caller passed in.
    bool GetInpDigi(const QString& host, std::uint16_t port, const QString& pass, const QString& circ,
                    std::uint8_t mode, bool& state) override {
        state = false;
        if (!Request(QString("GetInpDigi %1:%2 %3 %4 %5").arg(host).arg(port).arg(pass, circ).arg(mode),
                     circ))
            return false;
        state = digital.value(circ);
        return true;
    }
    bool GetInpAnal(const QString& host, std::uint16_t port, const QString& pass, const QString& circ,
                    std::uint8_t mode, float& state) override {
        state = 0;
        if (!Request(QString("GetInpAnal %1:%2 %3 %4 %5").arg(host).arg(port).arg(pass, circ).arg(mode),
                     circ))
            return false;
        state = analog.value(circ);
        return true;
    }
    QString GetLastError() const override { return m_lastError; }

private:
    // Runs `during` before the clock moves on, so ticks or clicks nested inside a request still
    // see the time the request started. Only afterwards does a failing circuit set the connection
    // error text, which names the circuit, and return false.
    bool Request(const QString& line, const QString& circ) {
        calls << line;
        m_lastError = "parameter text";
        if (during)
            during();
        m_clock.now += requestMs;
        if (failing.contains(circ)) {
            m_lastError = "Nie można nawiązać połączenia ze QuelNet-em (" + circ + ")";
            return false;
        }
        return true;
    }
    FakeClock& m_clock;
    QString m_lastError;
};

// Turns each view call into one text line. In the tests, buttons show up as kind 0 and digital
// indicators as kind 1.
class FakeView : public IRunView {
public:
    QStringList events;
    int errorStops = 0;
    void ShowDigital(int kind, int slot, bool state) override {
        events << QString("digital %1/%2 %3").arg(kind).arg(slot).arg(state ? 1 : 0);
    }
    void ShowAnalog(int slot, float value) override {
        events << QString("analog %1 %2").arg(slot).arg(value);
    }
    void ClearPicture(int kind, int slot) override { events << QString("clear %1/%2").arg(kind).arg(slot); }
    void ClearStatus() override { events << "status cleared"; }
    void ErrorStop(const QString& text) override {
        ++errorStops;
        events << "error " + text;
    }
};

// Builds an enabled button: `in` is the circuit read at each tick and `out` the one switched by a
// click. `mode` shows up as the last field of SetOutDigi; reads use sI_Conn, which stays at its
// default.
TES_Button Button(const QString& host, const QString& in, const QString& out = {}, std::uint8_t mode = 2) {
    TES_Button b;
    b.sEnabled = true;
    b.sHost = host;
    b.sPort = 7080;
    b.sPass = "3958";
    b.sI_DCir = in;
    b.sO_DCir = out;
    b.sO_Mode = mode;
    return b;
}

// `conn` becomes the mode field of the read (IN2 with conn 1 is read as "IN2 1"), and a click
// sends sO_Mode 1.
TES_DSign DSign(const QString& in, const QString& out = {}, std::uint8_t conn = 0) {
    TES_DSign d;
    d.sEnabled = true;
    d.sHost = "127.0.0.1";
    d.sPort = 7080;
    d.sPass = "3958";
    d.sI_DCir = in;
    d.sI_Conn = conn;
    d.sO_DCir = out;
    d.sO_Mode = 1;
    return d;
}

// sI_Conn keeps its default, so reads end in " 0" unless a test sets it.
TES_ASign ASign(const QString& in) {
    TES_ASign a;
    a.sEnabled = true;
    a.sHost = "127.0.0.1";
    a.sPort = 7080;
    a.sPass = "3958";
    a.sI_ACir = in;
    return a;
}

// A slider with 20 steps of 1, for tests where only the order of slider requests matters.
TES_Track Track(const QString& out) {
    TES_Track t;
    t.sEnabled = true;
    t.sHost = "127.0.0.1";
    t.sPort = 7080;
    t.sPass = "3958";
    t.sO_ACir = out;
    t.sSteps = 20;
    t.sStepVal = 1;
    return t;
}

// Members are built in declaration order, so the poller is built last and gets references to the
// records, fake I/O, clock and view above it.
class RunPollerTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeIo io{clock};
    FakeView view;
    ElementRecords records;
    RunPoller poller{records, io, clock, view};

    // Ticks every 100 ms for `ms` and returns the clock values at which
    // `circ` was read.
    QList<std::uint64_t> ReadTimes(const QString& circ, std::uint64_t ms) {
        QList<std::uint64_t> times;
        // For example, from 100000 with ms = 3500 the loop ticks at 100000, 100100, … 103400,
        // which makes 35 ticks.
        const std::uint64_t end = clock.now + ms;
        while (clock.now < end) {
            const int before = io.calls.size();
            const std::uint64_t at = clock.now;
            poller.Tick();
            // Only lines ending in " circ 0" count, which means reads with mode 0. The next tick
            // is set from `at`, so time spent in requests does not shift the 100 ms grid.
            for (int i = before; i < io.calls.size(); ++i)
                if (io.calls[i].endsWith(" " + circ + " 0"))
                    times << at;
            clock.now = at + 100;
        }
        return times;
    }
};

} // namespace

// One tick reads buttons, then digital indicators, then analog ones, with disabled slots skipped.
// Reads use sI_Conn as the mode, never the output mode.
TEST_F(RunPollerTest, TickReadsButtonsThenDigitalThenAnalogInSlotOrderSkippingDisabled) {
    records.ES_Buttons = {Button("127.0.0.1", "OUT1"), Button("127.0.0.1", "OUT2"),
                          Button("127.0.0.1", "OUT3")};
    records.ES_Buttons[1].sEnabled = false;
    records.ES_DSigns = {DSign("IN1"), DSign("", "OUT4"), DSign("IN2", "", 1)};
    records.ES_ASigns = {ASign("AN1"), ASign("AN2")};
    records.ES_ASigns[0].sI_Conn = 1;
    records.ES_ASigns[1].sEnabled = false;
    io.digital["OUT3"] = true;
    io.digital["IN2"] = true;
    io.analog["AN1"] = 42.5f;

    poller.Tick();

    EXPECT_EQ(io.calls,
              (QStringList{"GetInpDigi 127.0.0.1:7080 3958 OUT1 0", "GetInpDigi 127.0.0.1:7080 3958 OUT3 0",
                           "GetInpDigi 127.0.0.1:7080 3958 IN1 0", "GetInpDigi 127.0.0.1:7080 3958 IN2 1",
                           "GetInpAnal 127.0.0.1:7080 3958 AN1 1"}));
    // The element without a state circuit causes no traffic and loses its picture.
    EXPECT_EQ(view.events, (QStringList{"status cleared", "digital 0/0 0", "digital 0/2 1", "digital 1/0 0",
                                        "clear 1/1", "digital 1/2 1", "analog 0 42.5"}));
    // Requests take no time here, so the deadline is the tick time plus the default 1000 ms.
    EXPECT_EQ(records.ES_Buttons[0].wL_Fresh, clock.now + 1000);
    EXPECT_EQ(records.ES_Buttons[1].wL_Fresh, 0u);
    // An element with no state circuit still gets a new deadline, even though it made no request.
    EXPECT_EQ(records.ES_DSigns[1].wL_Fresh, clock.now + 1000);
    EXPECT_EQ(records.ES_ASigns[1].wL_Fresh, 0u);
}

// Due is true only when now is strictly past fresh. Both values are 64 bits, so nothing wraps.
TEST(RunPollerDue, DeadlineComparisonInSixtyFourBits) {
    struct Case {
        std::uint64_t fresh, now;
        bool due;
    } cases[] = {
        {0, 0, true},                      // read at the next tick
        {0, 12345, true},                  //
        {5000, 4999, false},               //
        {5000, 5000, false},               // equal: not yet
        {5000, 5001, true},                //
        {0x100000050, 0xFFFFFFF0, false},  // deadline past 32 bits, tick before it
        {0x100000050, 0x100000050, false}, //
        {0x100000050, 0x100000051, true},  //
        {0x80000000, 1, false},            // more than 2^31 ms ahead is still ahead
        {0x1000, 0x80002000, true},        // and more than 2^31 ms behind still behind
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunPoller::Due(c.fresh, c.now), c.due) << std::hex << c.fresh << " at " << c.now;
    // 0xFFFFFF00 + 1000 = 0x1000002E8, so a period of 0 stands for 1000 ms and the sum carries
    // past 32 bits.
    EXPECT_EQ(RunPoller::NextFresh(0xFFFFFF00u, 0), 0x1000002E8u);
    // A full 32-bit period is added in 64 bits: 0xFFFFFF00 + 0xFFFFFFFF = 0x1FFFFFEFF.
    EXPECT_EQ(RunPoller::NextFresh(0xFFFFFF00u, 0xFFFFFFFFu), 0x1FFFFFEFFu);
    // NextFresh itself does no rounding. The rounding up to a tick comes from Due being strict
    // while ticks fall every 100 ms.
    EXPECT_EQ(RunPoller::NextFresh(100, 250), 350u);
}

// Trace for period 250: a read at t sets the deadline to t+250. The tick at t+200 is before it,
// and the tick at t+300 is past it, so the period is 300. Likewise 1000 gives 1100 and 500 gives
// 600.
TEST_F(RunPollerTest, RefreshPeriodsRoundUpToTheNextTick) {
    records.ES_Buttons = {Button("127.0.0.1", "OUT1")};
    records.ES_Buttons[0].sI_Refr = 250;
    records.ES_DSigns = {DSign("IN1")}; // 0 means 1000
    records.ES_ASigns = {ASign("AN1")};
    records.ES_ASigns[0].sI_Refr = 500;

    const std::uint64_t start = clock.now;
    const QList<std::uint64_t> button = ReadTimes("OUT1", 3500);
    // The first run also read IN1 and AN1, so the clock and every deadline go back to where they
    // started before the next circuit is timed.
    clock.now = start;
    for (auto& b : records.ES_Buttons)
        b.wL_Fresh = 0;
    for (auto& d : records.ES_DSigns)
        d.wL_Fresh = 0;
    for (auto& a : records.ES_ASigns)
        a.wL_Fresh = 0;
    const QList<std::uint64_t> sign = ReadTimes("IN1", 3500);
    clock.now = start;
    // Only the analog deadlines need clearing here, because ReadTimes counts AN1 lines alone.
    for (auto& a : records.ES_ASigns)
        a.wL_Fresh = 0;
    const QList<std::uint64_t> analog = ReadTimes("AN1", 3500);

    auto periods = [](const QList<std::uint64_t>& t) {
        QList<std::uint64_t> p;
        for (int i = 1; i < t.size(); ++i)
            p << t[i] - t[i - 1];
        return p;
    };
    ASSERT_FALSE(button.isEmpty());
    EXPECT_EQ(button.first(), start); // everything is read at the first tick
    EXPECT_EQ(periods(button), QList<std::uint64_t>(periods(button).size(), 300));
    // Reads at 0, 300, … 3300 come to twelve within 3500 ms.
    EXPECT_GE(button.size(), 11);
    // Reads at 0, 1100, 2200 and 3300 within 3500 ms give exactly three periods.
    EXPECT_EQ(periods(sign), (QList<std::uint64_t>{1100, 1100, 1100}));
    EXPECT_EQ(periods(analog), QList<std::uint64_t>(periods(analog).size(), 600));
}

TEST_F(RunPollerTest, DeadlineCountsFromTheTickAfterTheRequest) {
    records.ES_Buttons = {Button("127.0.0.1", "OUT1"), Button("127.0.0.1", "OUT2")};
    // Each request moves the clock on by 40 ms, so the second button's deadline counts from
    // start+80.
    io.requestMs = 40;
    const std::uint64_t start = clock.now;
    poller.Tick();
    EXPECT_EQ(records.ES_Buttons[0].wL_Fresh, start + 40 + 1000);
    EXPECT_EQ(records.ES_Buttons[1].wL_Fresh, start + 80 + 1000);
}

// The tick goes on past 32 bits (about 49.7 days of uptime) without a wrap.
TEST_F(RunPollerTest, PollingGoesOnPastThirtyTwoBitsOfMilliseconds) {
    records.ES_DSigns = {DSign("IN1")};
    // Reads at 0, 1100, … 5500 ms from here give six reads, and the fourth one falls past 2^32.
    clock.now = 0xFFFFF000u; // 4096 ms before 2^32
    const QList<std::uint64_t> times = ReadTimes("IN1", 6000);
    ASSERT_EQ(times.size(), 6);
    for (int i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[i - 1], 1100u);
}

// A refresh period beyond 2^31 ms (about 24.8 days) is a period like any
// other: the element is not read again before it has run out.
TEST_F(RunPollerTest, LongRefreshPeriodsAreNeverShortened) {
    // sI_Refr holds 32 bits, so 0xFFFFFFFF is the longest period a record can carry.
    const std::uint64_t periods[] = {0x80000001u, 3000000000u, 0xFFFFFFFFu};
    for (const std::uint64_t period : periods) {
        SCOPED_TRACE(testing::Message() << "period " << period);
        records.ES_Buttons = {Button("127.0.0.1", "OUT1")};
        records.ES_Buttons[0].sI_Refr = std::uint32_t(period);
        io.calls.clear();
        const std::uint64_t start = clock.now;
        poller.Tick(); // read at the first tick
        // 0x7FFFFFFF and 0x80000000 are where a signed 32-bit difference would change sign. At
        // exactly `period` the button is still not due, since equal is not past.
        const std::uint64_t laters[] = {100, 1000, 0x7FFFFFFF, 0x80000000u, period - 1, period};
        for (const std::uint64_t later : laters) {
            clock.now = start + later;
            poller.Tick();
            EXPECT_EQ(io.calls.size(), 1) << "read again " << later << " ms later";
        }
        clock.now = start + period + 100;
        poller.Tick();
        EXPECT_EQ(io.calls.size(), 2);
        clock.now = start + 1000;
    }
}

// The first tick sets every deadline. The analog indicator keeps its deadline while the clock
// stands still, so it is not due in the second tick.
TEST_F(RunPollerTest, ErrorStopEndsTheTickAndKeepsTheFailingElementAsItWas) {
    records.ES_Buttons = {Button("127.0.0.1", "OUT1"), Button("127.0.0.2", "DEAD"),
                          Button("127.0.0.1", "OUT3")};
    records.ES_DSigns = {DSign("IN1")};
    records.ES_ASigns = {ASign("AN1")};
    poller.Tick();
    ASSERT_EQ(view.errorStops, 0);

    // Everything due again; the second button's controller has gone.
    for (auto& b : records.ES_Buttons)
        b.wL_Fresh = 0;
    records.ES_DSigns[0].wL_Fresh = 0;
    // A non-zero value makes it visible that the failing element's deadline is neither renewed nor
    // cleared.
    records.ES_Buttons[1].wL_Fresh = 7; // an old deadline that is long past
    io.failing << "DEAD";
    io.calls.clear();
    view.events.clear();
    poller.Tick();

    EXPECT_EQ(io.calls, (QStringList{"GetInpDigi 127.0.0.1:7080 3958 OUT1 0",
                                     "GetInpDigi 127.0.0.2:7080 3958 DEAD 0"}));
    // The error text is the one GetLastError gives after the failed request. No element after the
    // failing one is read or shown.
    EXPECT_EQ(view.events, (QStringList{"status cleared", "digital 0/0 0",
                                        "error Nie można nawiązać połączenia ze QuelNet-em (DEAD)"}));
    EXPECT_EQ(records.ES_Buttons[1].wL_Fresh, 7u);
    EXPECT_EQ(records.ES_Buttons[2].wL_Fresh, 0u);
    EXPECT_EQ(records.ES_DSigns[0].wL_Fresh, 0u);
    EXPECT_TRUE(poller.Stopped());

    // Stopped for good: later ticks neither read nor clear the error text.
    io.calls.clear();
    view.events.clear();
    clock.now += 5000;
    poller.Tick();
    EXPECT_TRUE(io.calls.isEmpty());
    EXPECT_TRUE(view.events.isEmpty());
}

// Digital indicators come before analog ones, so the digital read has already happened when AN1
// fails. AN2 is never reached.
TEST_F(RunPollerTest, FailureOfAnAnalogIndicatorStopsAfterTheDigitalOnes) {
    records.ES_DSigns = {DSign("IN1")};
    records.ES_ASigns = {ASign("AN1"), ASign("AN2")};
    io.failing << "AN1";
    poller.Tick();
    EXPECT_EQ(io.calls,
              (QStringList{"GetInpDigi 127.0.0.1:7080 3958 IN1 0", "GetInpAnal 127.0.0.1:7080 3958 AN1 0"}));
    EXPECT_EQ(view.errorStops, 1);
    EXPECT_EQ(records.ES_ASigns[0].wL_Fresh, 0u);
}

TEST_F(RunPollerTest, ClickSwitchesTheOutputOfButtonsAndDigitalIndicators) {
    records.ES_Buttons = {Button("127.0.0.1", "OUT1", "OUT1", 2), Button("127.0.0.1", "OUT2", "", 1)};
    records.ES_DSigns = {DSign("IN1"), DSign("IN2", "OUT4")};
    // 99999 is just behind the clock's 100000. The test checks that a click sets the deadline to
    // 0, which is due at any tick.
    records.ES_Buttons[0].wL_Fresh = 99999;
    records.ES_DSigns[1].wL_Fresh = 99999;
    // TZ_0 then names a slot that exists, so the empty result below comes from OutputClick
    // ignoring slider names, not from a missing slot.
    records.ES_Tracks.resize(1);

    struct Case {
        const char* name;
        const char* call; // empty: no request
    } cases[] = {
        {"PP_0", "SetOutDigi 127.0.0.1:7080 3958 OUT1 2"},
        {"ID_1", "SetOutDigi 127.0.0.1:7080 3958 OUT4 1"},
        {"PP_1", ""}, // no output circuit
        {"ID_0", ""}, //
        {"PP_7", ""}, // no such slot
        {"IA_0", ""}, // analog indicators are not clickable
        {"TZ_0", ""}, //
        {"PP_", ""},  //
        {"PP_x", ""}, //
        {"fmVQuelnet", ""},
    };
    for (const Case& c : cases) {
        io.calls.clear();
        poller.OutputClick(c.name);
        EXPECT_EQ(io.calls, QString(c.call).isEmpty() ? QStringList{} : QStringList{c.call}) << c.name;
    }
    // A switched element is read again at the next tick.
    EXPECT_EQ(records.ES_Buttons[0].wL_Fresh, 0u);
    EXPECT_EQ(records.ES_DSigns[1].wL_Fresh, 0u);
    EXPECT_TRUE(view.events.isEmpty()); // the click itself shows nothing

    // A disabled button sends nothing, even though its name and output circuit are valid.
    records.ES_Buttons[0].sEnabled = false;
    io.calls.clear();
    poller.OutputClick("PP_0");
    EXPECT_TRUE(io.calls.isEmpty());
}

// After a failed click, ticks stop but clicks go on. The click that succeeds shows nothing and
// does not add an error stop.
TEST_F(RunPollerTest, FailedClickStopsPollingButLaterClicksStillWork) {
    records.ES_Buttons = {Button("127.0.0.2", "OUT1", "DEAD"), Button("127.0.0.1", "OUT2", "OUT2")};
    records.ES_Buttons[0].wL_Fresh = 5;
    records.ES_Buttons[1].wL_Fresh = 5;
    io.failing << "DEAD";
    poller.OutputClick("PP_0");
    EXPECT_EQ(view.events, (QStringList{"error Nie można nawiązać połączenia ze QuelNet-em (DEAD)"}));
    // The failed button is not marked for reading again, while a successful click would set its
    // deadline to 0.
    EXPECT_EQ(records.ES_Buttons[0].wL_Fresh, 5u);
    EXPECT_TRUE(poller.Stopped());

    io.calls.clear();
    poller.Tick();
    EXPECT_TRUE(io.calls.isEmpty());
    poller.OutputClick("PP_1");
    EXPECT_EQ(io.calls, QStringList{"SetOutDigi 127.0.0.1:7080 3958 OUT2 2"});
    EXPECT_EQ(view.errorStops, 1);
}

// The value sent is sStartVal + position × sStepVal. With start 0 and steps of 0.5, positions 0 to
// 10 send 0 to 5.
TEST_F(RunPollerTest, SliderSendsStartPlusPositionTimesStep) {
    TES_Track t;
    t.sEnabled = true;
    t.sHost = "127.0.0.1";
    t.sPort = 7080;
    t.sPass = "3958";
    t.sO_ACir = "AOUT1";
    t.sSteps = 10;
    t.sStepVal = 0.5f;
    t.sStopVal = 5;
    records.ES_Tracks = {t};

    for (int pos = 0; pos <= 10; ++pos)
        poller.SliderChange("TZ_0", pos);
    QStringList expected;
    for (const char* v : {"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"})
        expected << QString("SetOutAnal 127.0.0.1:7080 3958 AOUT1 ") + v;
    EXPECT_EQ(io.calls, expected);

    // The start value shifts the range; sStopVal takes no part.
    TES_Track shifted = t;
    shifted.sStartVal = -2.5f;
    shifted.sStopVal = 1000;
    EXPECT_EQ(RunPoller::SliderValue(shifted, 0), -2.5f);
    // -2.5 + 7 × 0.5 = 1.0.
    EXPECT_EQ(RunPoller::SliderValue(shifted, 7), 1.0f);
    // One rounding at the end: 6 x 0.1 + 0.1 gives the float nearest 0.7, where
    // single-precision steps would round twice and land one unit higher.
    TES_Track tenth = t;
    tenth.sStartVal = 0.1f;
    tenth.sStepVal = 0.1f;
    EXPECT_EQ(RunPoller::SliderValue(tenth, 6), 0.7f);
}

TEST_F(RunPollerTest, SliderIgnoresOtherNamesDisabledSlotsAndEmptyCircuits) {
    // sPass is left empty, which gives the double space in the request line below.
    TES_Track t;
    t.sEnabled = true;
    t.sHost = "127.0.0.1";
    t.sPort = 7080;
    t.sO_ACir = "AOUT1";
    t.sStepVal = 1;
    records.ES_Tracks = {t, t, t};
    records.ES_Tracks[1].sEnabled = false;
    records.ES_Tracks[2].sO_ACir.clear();
    // TZ_1 is disabled, TZ_2 has no circuit, TZ_3 has no slot, and the other names belong to other
    // prefixes.
    for (const char* name : {"TZ_1", "TZ_2", "TZ_3", "IZ_0", "SZ_0", "PP_0"})
        poller.SliderChange(name, 3);
    EXPECT_TRUE(io.calls.isEmpty());

    io.failing << "AOUT1";
    poller.SliderChange("TZ_0", 3);
    EXPECT_EQ(io.calls, QStringList{"SetOutAnal 127.0.0.1:7080  AOUT1 3"});
    EXPECT_EQ(view.errorStops, 1);
    EXPECT_TRUE(poller.Stopped());
}

// The counter lets the nested body run once. The tick, click and slider move made inside the
// request are all dropped, and there are no tracks here, so the slider name matches no slot
// either.
TEST_F(RunPollerTest, NoRequestStartsWhileAnotherWaits) {
    // A request that lets the event loop run (timer ticks, clicks) must not
    // start a second exchange on the same link.
    records.ES_Buttons = {Button("127.0.0.1", "OUT1", "OUT1")};
    int nested = 0;
    io.during = [&] {
        if (nested++ > 0)
            return;
        poller.Tick();
        poller.OutputClick("PP_0");
        poller.SliderChange("TZ_0", 1);
    };
    poller.Tick();
    EXPECT_EQ(io.calls, QStringList{"GetInpDigi 127.0.0.1:7080 3958 OUT1 0"});
}

// Positions taken during the request wait in the order taken. Two positions for the same slider
// are both kept, not merged.
TEST_F(RunPollerTest, SliderPositionsTakenWhileARequestWaitsFollowItInTheOrderTaken) {
    records.ES_Buttons = {Button("127.0.0.1", "IN1")};
    records.ES_Tracks = {Track("AOUT1"), Track("AOUT2")};
    bool first = true;
    io.during = [&] {
        if (!std::exchange(first, false))
            return;
        poller.SliderChange("TZ_0", 1);
        poller.SliderChange("TZ_1", 5);
        poller.SliderChange("TZ_0", 2);
    };
    poller.Tick();
    EXPECT_EQ(io.calls, QStringList{"GetInpDigi 127.0.0.1:7080 3958 IN1 0"});
    ASSERT_TRUE(poller.SlidersWaiting());

    // Nothing is out now, but a new position still goes behind the waiting ones.
    poller.SliderChange("TZ_0", 3);
    // The loop stops once the queue is empty. The cap of ten only keeps a queue that never empties
    // from hanging the test.
    for (int i = 0; i < 10 && poller.SlidersWaiting(); ++i)
        poller.SendWaitingSlider();
    EXPECT_FALSE(poller.SlidersWaiting());
    EXPECT_EQ(io.calls,
              (QStringList{"GetInpDigi 127.0.0.1:7080 3958 IN1 0", "SetOutAnal 127.0.0.1:7080 3958 AOUT1 1",
                           "SetOutAnal 127.0.0.1:7080 3958 AOUT2 5", "SetOutAnal 127.0.0.1:7080 3958 AOUT1 2",
                           "SetOutAnal 127.0.0.1:7080 3958 AOUT1 3"}));
    poller.SendWaitingSlider(); // nothing left: nothing is sent twice
    EXPECT_EQ(io.calls.size(), 5);
}

// The first position fails. Its slider's waiting positions, 2 and 3, are dropped, while the other
// slider's 5 is still sent.
TEST_F(RunPollerTest, FailedSliderRequestDropsThePositionsOfThatSliderStillWaiting) {
    records.ES_Tracks = {Track("DEAD"), Track("AOUT2")};
    io.failing << "DEAD";
    bool first = true;
    io.during = [&] {
        if (!std::exchange(first, false))
            return;
        poller.SliderChange("TZ_0", 2);
        poller.SliderChange("TZ_1", 5);
        poller.SliderChange("TZ_0", 3);
    };
    poller.SliderChange("TZ_0", 1);
    EXPECT_EQ(view.errorStops, 1);
    EXPECT_TRUE(poller.Stopped());

    // The other slider's position still goes; the failed slider's do not, each
    // of them would wait for the same time-out.
    for (int i = 0; i < 10 && poller.SlidersWaiting(); ++i)
        poller.SendWaitingSlider();
    EXPECT_EQ(io.calls, (QStringList{"SetOutAnal 127.0.0.1:7080 3958 DEAD 1",
                                     "SetOutAnal 127.0.0.1:7080 3958 AOUT2 5"}));

    // Sliders keep working after the error stop: the next move is sent.
    poller.SliderChange("TZ_0", 4);
    // A later failure on the same slider raises a second error stop.
    EXPECT_EQ(io.calls.last(), "SetOutAnal 127.0.0.1:7080 3958 DEAD 4");
    EXPECT_EQ(view.errorStops, 2);
}
