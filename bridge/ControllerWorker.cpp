/*
 * Polls one controller on a thread of its own and publishes each circuit's state, retained,
 * through the IPublisher. Start launches Run. Each pass of Run takes the queued commands under
 * m_mutex, identifies the controller if needed and carries out the commands. It then reads every
 * circuit whose deadline has come and sleeps until the next gathered deadline, or until Command or
 * Stop wakes it. A failed read marks the controller offline, and the next attempt waits for a
 * pause that doubles up to retryMaxMs. Beat stamps each step so that Stuck can tell a hung
 * exchange from a wait.
 */
#include "bridge/ControllerWorker.h"

#include "bridge/Log.h"
#include "core/base/ShownField.h"
#include "core/link/DeviceLink.h"
#include "core/panel/RunPoller.h"

#include <algorithm>
#include <chrono>

namespace quelnet::bridge {

namespace {

// Circuits whose deadlines fall this close together are read in one pass,
// after the last of them: each read still waits its whole period, and a
// controller's circuits cost one wake-up per period instead of one each.
constexpr std::uint64_t GatherMs = 10;

// Monotonic milliseconds from steady_clock. Only differences between them, and comparisons with
// deadlines computed from them, carry meaning.
std::uint64_t NowMs() {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

// NUL characters are removed before ShownField and trimming, so none from a controller's reply
// reach the log or the Identity.
QString Trimmed(const QString& field) {
    QString s = field;
    s.remove(QChar(0));
    return ShownField(s).trimmed();
}

} // namespace

// m_circuits keeps the configuration's order, which is the order Run reads them in. Each circuit's
// state topic is computed once, here.
ControllerWorker::ControllerWorker(const ControllerConfig& config, const BridgeSettings& settings, IPublisher& out)
    : m_config(config), m_settings(settings), m_out(out) {
    for (const CircuitConfig& c : config.circuits) {
        m_circuits.emplace_back();
        m_circuits.back().config = c;
        m_circuits.back().stateTopic = StateTopic(settings, config.name, c.name);
    }
}

ControllerWorker::~ControllerWorker() {
    Stop();
}

void ControllerWorker::Beat() {
    m_beat = NowMs();
}

// With linkTimeoutMs 5000 the limit is 4*5000+10000 = 30000 ms. The result is false while the
// thread sits in Wait, since a long wait is not a hang. The nowMs > beat test keeps the unsigned
// subtraction from wrapping when the worker stamps a beat after nowMs was taken.
bool ControllerWorker::Stuck() const {
    const std::uint64_t nowMs = NowMs();
    // An exchange is a connection and a reply, each within the link time-out;
    // an identification two of the shorter identification time-out.
    const std::uint64_t limit = 4 * std::uint64_t(m_settings.linkTimeoutMs) + 10000;
    const std::uint64_t beat = m_beat;
    return !m_waiting && nowMs > beat && nowMs - beat > limit;
}

// The beat is stamped before the thread starts, so Stuck never measures from a stale value.
void ControllerWorker::Start() {
    Beat();
    m_thread = std::thread([this] { Run(); });
}

// m_stop is set under m_mutex, so Wait's predicate cannot miss it between its check and its sleep.
// The join waits for the exchange under way. A second call, as from the destructor, finds the
// thread no longer joinable.
void ControllerWorker::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// The command is carried out on the worker's thread at its next pass; the notify cuts a Wait
// short. While the controller is offline and its retry time has not come, Run drops queued
// commands.
void ControllerWorker::Command(const QString& circuit, const QByteArray& payload) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({circuit, payload});
    }
    m_wake.notify_all();
}

// Availability is published, retained, and logged only when the state changes, not after every
// pass.
void ControllerWorker::SetOnline(bool online, const QString& why) {
    if (m_online == int(online))
        return;
    m_online = int(online);
    m_out.Publish(AvailabilityTopic(m_settings, m_config.name), online ? "online" : "offline", true);
    if (online)
        LogInfo(QStringLiteral("%1: online").arg(m_config.name));
    else
        LogWarning(QStringLiteral("%1: offline: %2").arg(m_config.name, why));
}

// On failure m_identified stays false. Run calls this only while m_online is not 1, so a failed
// identification is tried again only after the controller has gone offline.
void ControllerWorker::Identify(TfmCommon& link) {
    Beat();
    QString ver, rea, ser, lng;
    QChar boa;
    bool con = false;
    if (!link.CheckNewQuelnet(m_config.address, QString::number(m_config.port), m_config.password, ver, boa, con, rea,
                              ser, lng))
        return;
    m_identified = true;
    // The board stays empty when the controller returned no board character.
    Identity id{Trimmed(ver), boa.isNull() ? QString() : QString(boa), Trimmed(rea), Trimmed(ser)};
    LogInfo(QStringLiteral("%1: %2, serial %3").arg(m_config.name, id.version, id.serial));
    if (onIdentified)
        onIdentified(id);
}

// Only a successful read moves c.fresh to the next deadline. A value is published when forced,
// when first known, when changed, or after republishSeconds reads. For example, with
// republishPeriods 20 an unchanged value goes out again on the 20th read since it was last sent.
bool ControllerWorker::Read(TfmCommon& link, Circuit& c, bool force) {
    Beat();
    const std::uint8_t mode = c.config.output ? 1 : 0;
    QByteArray payload;
    bool ok = false;
    if (c.config.analog) {
        float value = 0;
        ok = link.GetInpAnal(m_config.address, m_config.port, m_config.password, c.config.name, mode, value);
        payload = AnalogPayload(value);
    } else {
        bool state = false;
        ok = link.GetInpDigi(m_config.address, m_config.port, m_config.password, c.config.name, mode, state);
        payload = DigitalPayload(state);
    }
    if (!ok)
        return false;
    c.fresh = RunPoller::NextFresh(NowMs(), c.config.periodMs);
    ++c.sinceSent;
    if (force || !c.known || payload != c.last || c.sinceSent >= m_settings.republishPeriods) {
        m_out.Publish(c.stateTopic, payload, true);
        c.known = true;
        c.last = payload;
        c.sinceSent = 0;
    }
    return true;
}

// An unknown circuit or a payload ParseCommand rejects is logged and dropped without using the
// link.
void ControllerWorker::Execute(TfmCommon& link, const Pending& cmd) {
    auto it = std::find_if(m_circuits.begin(), m_circuits.end(),
                           [&](const Circuit& c) { return c.config.name == cmd.circuit; });
    if (it == m_circuits.end()) {
        LogWarning(QStringLiteral("%1: no circuit %2 in the configuration; command ignored").arg(m_config.name, cmd.circuit));
        return;
    }
    const bridge::Command parsed = ParseCommand(it->config, cmd.payload);
    if (!parsed.ok) {
        LogWarning(QStringLiteral("%1: command ignored: %2").arg(m_config.name, parsed.why));
        return;
    }
    Beat();
    const bool done = it->config.analog
                          ? link.SetOutAnal(m_config.address, m_config.port, m_config.password, it->config.name,
                                            parsed.value)
                          : link.SetOutDigi(m_config.address, m_config.port, m_config.password, it->config.name,
                                            parsed.mode);
    // After a set, the circuit is read back with force. If that read fails, its deadline is reset
    // to 0, as Run does after a failure.
    if (!done) {
        LogWarning(QStringLiteral("%1: %2 not set: %3").arg(m_config.name, it->config.name, link.GetLastError()));
        return;
    }
    // The state as the controller now has it, published whether or not it changed.
    if (!Read(link, *it, true))
        it->fresh = 0;
}

// m_waiting brackets the sleep so that Stuck ignores it. The wait ends early on a stop or a queued
// command, and a deadline already past does not sleep at all.
void ControllerWorker::Wait(std::uint64_t untilMs) {
    m_waiting = true;
    {
        std::unique_lock lock(m_mutex);
        const auto now = NowMs();
        if (untilMs > now)
            m_wake.wait_for(lock, std::chrono::milliseconds(untilMs - now),
                            [this] { return m_stop || !m_queue.empty(); });
    }
    Beat();
    m_waiting = false;
}

void ControllerWorker::Run() {
    // Timeouts: the link time-out comes from the settings, and the identification time-out is
    // never longer than it.
    TfmCommon link; // created and used on this thread only
    TfmCommon::Timeouts t;
    t.Link = m_settings.linkTimeoutMs;
    t.Identify = std::min(t.Identify, m_settings.linkTimeoutMs);
    link.SetTimeouts(t);

    // The first retry pause is the shortest circuit's NextFresh offset from 0, capped at 1000 ms
    // and raised to at least 100 ms. If that offset is 20 ms, pauses run 100, 200, 400 ms and so
    // on, up to retryMaxMs.
    std::uint32_t shortest = 1000;
    for (const Circuit& c : m_circuits)
        shortest = std::min(shortest, std::uint32_t(RunPoller::NextFresh(0, c.config.periodMs)));
    const std::uint64_t firstPause = std::max<std::uint32_t>(shortest, 100);
    std::uint64_t pause = firstPause;
    std::uint64_t retryAt = 0;

    std::vector<Pending> commands;
    for (;;) {
        commands.clear();
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                break;
            commands.swap(m_queue);
        }
        // Until retryAt no exchange is attempted, so the commands taken this pass cannot be
        // carried out and are dropped.
        if (m_online == 0 && NowMs() < retryAt) {
            if (!commands.empty())
                LogWarning(QStringLiteral("%1: offline; %2 command(s) dropped").arg(m_config.name).arg(commands.size()));
            Wait(retryAt);
            continue;
        }
        // Once per coming online, so that a controller that cannot tell who
        // it is costs no extra exchange per read.
        if (!m_identified && m_online != 1)
            Identify(link);
        for (const Pending& cmd : commands)
            Execute(link, cmd);

        bool failed = false;
        // The first failing read ends the pass; the remaining circuits are not tried on a link
        // that just failed.
        for (Circuit& c : m_circuits) {
            if (RunPoller::Due(c.fresh, NowMs()) && !Read(link, c, false)) {
                failed = true;
                break;
            }
        }
        if (failed) {
            SetOnline(false, link.GetLastError());
            link.EndComm();
            retryAt = NowMs() + pause;
            pause = std::min<std::uint64_t>(pause * 2, std::uint64_t(m_settings.retryMaxMs));
            // A deadline of 0 lies in the past, so every circuit is read again on the next
            // attempt.
            for (Circuit& c : m_circuits)
                c.fresh = 0;
            continue;
        }
        SetOnline(true, {});
        pause = firstPause;
        // Example of gathering: deadlines 1000, 1005 and 1030 give first 1000 and last 1005
        // (within GatherMs), so the wait runs to 1006. The circuit due at 1030 is read on a later
        // pass.
        std::uint64_t first = UINT64_MAX, last = 0;
        for (const Circuit& c : m_circuits)
            first = std::min(first, c.fresh);
        for (const Circuit& c : m_circuits)
            if (c.fresh <= first + GatherMs)
                last = std::max(last, c.fresh);
        // Due() wants the tick past the deadline.
        Wait(last + 1);
    }
    // Stop has been requested; the connection is closed on the thread that used it.
    link.EndComm();
}

} // namespace quelnet::bridge
