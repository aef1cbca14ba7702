/*
 * Drives the controller traffic of run mode. Each Tick walks the button, digital indicator and
 * analog indicator records, reads the due ones through ICircuitIo, passes the result to IRunView
 * and stamps a new deadline. OutputClick and slider changes write outputs. m_busy is held by a
 * BusyScope around every exchange, so ticks, clicks and direct slider sends never start while
 * another exchange waits. Slider positions that arrive during that time queue in m_waiting until
 * SendWaitingSlider sends them. A failed exchange calls ErrorStop, which sets m_stopped and hands
 * the link's last error to the view.
 */
#include "core/panel/RunPoller.h"

namespace quelnet {

namespace {

// Used when a record's refresh period is 0: NextFresh(5000, 0) gives 6000, while NextFresh(5000,
// 250) gives 5250.
constexpr std::uint32_t DefaultRefreshMs = 1000;

// Sets a flag for the lifetime of a scope.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // Clearing the flag in the destructor covers every way out of the scope, including the early
    // returns after a failed exchange. Copying is deleted so that only one object clears it.
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

RunPoller::RunPoller(ElementRecords& records, ICircuitIo& io, ITickSource& clock, IRunView& view)
    : m_records(records), m_io(io), m_clock(clock), m_view(view) {}

bool RunPoller::Due(std::uint64_t wL_Fresh, std::uint64_t now) {
    // Strictly after the deadline: with wL_Fresh 6000, a tick at 6000 skips the element and a tick
    // at 6001 reads it.
    return wL_Fresh == 0 || now > wL_Fresh;
}

std::uint64_t RunPoller::NextFresh(std::uint64_t now, std::uint32_t sI_Refr) {
    return now + (sI_Refr == 0 ? DefaultRefreshMs : sI_Refr);
}

float RunPoller::SliderValue(const TES_Track& track, int position) {
    // Example: position 3 with sStepVal 0.5 and sStartVal 10 gives 3 * 0.5 + 10 = 11.5.
    const long double value = static_cast<long double>(position) * static_cast<long double>(track.sStepVal) +
                              static_cast<long double>(track.sStartVal);
    return static_cast<float>(value);
}

void RunPoller::ErrorStop() {
    // Set before the view is told, so a Tick that arrives while the view handles the error returns
    // at once.
    m_stopped = true;
    m_view.ErrorStop(m_io.GetLastError());
}

template <typename Record> bool RunPoller::PollDigital(int kind, int slot, Record& rec) {
    // An element without an input circuit gets its picture cleared instead of a read, and it still
    // gets a new deadline. A failed read leaves the deadline unchanged and returns false, which
    // ends the tick.
    if (rec.sI_DCir.isEmpty()) {
        m_view.ClearPicture(kind, slot);
    } else {
        bool state = false;
        if (!m_io.GetInpDigi(rec.sHost, rec.sPort, rec.sPass, rec.sI_DCir, rec.sI_Conn, state)) {
            ErrorStop();
            return false;
        }
        m_view.ShowDigital(kind, slot, state);
    }
    // The clock is read after the exchange, so the time the read took does not count toward the
    // period.
    rec.wL_Fresh = NextFresh(m_clock.TickMs(), rec.sI_Refr);
    return true;
}

bool RunPoller::PollAnalog(int slot, TES_ASign& rec) {
    if (rec.sI_ACir.isEmpty()) {
        m_view.ClearPicture(KindASign, slot);
    } else {
        float value = 0;
        if (!m_io.GetInpAnal(rec.sHost, rec.sPort, rec.sPass, rec.sI_ACir, rec.sI_Conn, value)) {
            ErrorStop();
            return false;
        }
        m_view.ShowAnalog(slot, value);
    }
    rec.wL_Fresh = NextFresh(m_clock.TickMs(), rec.sI_Refr);
    return true;
}

void RunPoller::Tick() {
    if (m_stopped || m_busy || m_halted)
        return;
    // Held until Tick returns, including the early returns inside the loops.
    BusyScope busy(m_busy);
    m_view.ClearStatus();

    // Indexes, not iterators: the arrays are only read here, but a view call may
    // in principle let the window grow them.
    for (std::size_t i = 0; i < m_records.ES_Buttons.size(); ++i) {
        TES_Button& rec = m_records.ES_Buttons[i];
        // The clock is read again for each element, so an element whose deadline passed while an
        // earlier one was being read is polled in the same tick.
        if (!rec.sEnabled || !Due(rec.wL_Fresh, m_clock.TickMs()))
            continue;
        // m_halted is checked after each element because Halt can arrive while a read waits. The
        // tick then ends before the next element.
        if (!PollDigital(KindButton, static_cast<int>(i), rec) || m_halted)
            return;
    }
    for (std::size_t i = 0; i < m_records.ES_DSigns.size(); ++i) {
        TES_DSign& rec = m_records.ES_DSigns[i];
        if (!rec.sEnabled || !Due(rec.wL_Fresh, m_clock.TickMs()))
            continue;
        if (!PollDigital(KindDSign, static_cast<int>(i), rec) || m_halted)
            return;
    }
    for (std::size_t i = 0; i < m_records.ES_ASigns.size(); ++i) {
        TES_ASign& rec = m_records.ES_ASigns[i];
        if (!rec.sEnabled || !Due(rec.wL_Fresh, m_clock.TickMs()))
            continue;
        if (!PollAnalog(static_cast<int>(i), rec) || m_halted)
            return;
    }
}

void RunPoller::OutputClick(const QString& controlName) {
    // A click during an exchange is dropped, not queued as slider positions are.
    if (m_busy)
        return;
    int slot = -1;
    std::uint64_t* fresh = nullptr;
    const TES_Button* button = nullptr;
    const TES_DSign* sign = nullptr;
    if (SlotFromName(controlName, PrefixButtonPanel, &slot)) {
        if (slot < 0 || slot >= static_cast<int>(m_records.ES_Buttons.size()))
            return;
        button = &m_records.ES_Buttons[slot];
        fresh = &m_records.ES_Buttons[slot].wL_Fresh;
    } else if (SlotFromName(controlName, PrefixSignDImage, &slot)) {
        if (slot < 0 || slot >= static_cast<int>(m_records.ES_DSigns.size()))
            return;
        sign = &m_records.ES_DSigns[slot];
        fresh = &m_records.ES_DSigns[slot].wL_Fresh;
    } else {
        return;
    }

    // Exactly one of button and sign is non-null here, since each branch above sets one and the
    // other returns.
    const bool enabled = button ? button->sEnabled : sign->sEnabled;
    const QString& circ = button ? button->sO_DCir : sign->sO_DCir;
    if (!enabled || circ.isEmpty())
        return;

    BusyScope busy(m_busy);
    const bool done =
        button ? m_io.SetOutDigi(button->sHost, button->sPort, button->sPass, circ, button->sO_Mode)
               : m_io.SetOutDigi(sign->sHost, sign->sPort, sign->sPass, circ, sign->sO_Mode);
    // A deadline of 0 makes Due true, so the next tick reads this element again whatever its
    // refresh period.
    if (done)
        *fresh = 0;
    else
        ErrorStop();
}

void RunPoller::SliderChange(const QString& controlName, int position) {
    int slot = -1;
    if (!SlotFromName(controlName, PrefixSliderTrack, &slot))
        return;
    if (slot < 0 || slot >= static_cast<int>(m_records.ES_Tracks.size()))
        return;
    const TES_Track& rec = m_records.ES_Tracks[slot];
    if (!rec.sEnabled || rec.sO_ACir.isEmpty())
        return;
    // Once any position waits, later ones queue behind it even when nothing is busy, so positions
    // go out in the order they were taken.
    if (m_busy || !m_waiting.empty()) {
        m_waiting.push_back({slot, position});
        return;
    }
    SendSlider(slot, position);
}

void RunPoller::SendWaitingSlider() {
    if (m_busy || m_waiting.empty())
        return;
    const SliderPosition next = m_waiting.front();
    m_waiting.pop_front();
    // A queued position whose slot is no longer inside ES_Tracks is dropped.
    if (next.slot < static_cast<int>(m_records.ES_Tracks.size()))
        SendSlider(next.slot, next.position);
}

void RunPoller::SendSlider(int slot, int position) {
    const TES_Track& rec = m_records.ES_Tracks[slot];
    bool done = false;
    {
        BusyScope busy(m_busy);
        done = m_io.SetOutAnal(rec.sHost, rec.sPort, rec.sPass, rec.sO_ACir, SliderValue(rec, position));
    }
    if (done)
        return;
    // Drops every queued position of the failed slider, so the same controller is not asked again.
    // Positions of other sliders stay queued.
    std::erase_if(m_waiting, [slot](const SliderPosition& p) { return p.slot == slot; });
    ErrorStop();
}

} // namespace quelnet
