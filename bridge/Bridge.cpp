/*
 * Runs the MQTT bridge: one ControllerWorker per configured controller, a DiscoveryPublisher, and
 * an MqttLink whose network thread routes live set commands to workers by controller name. The
 * main thread waits for SIGTERM, SIGINT and SIGHUP in slices and feeds the systemd watchdog
 * between slices unless some worker is Stuck. SIGHUP reloads the controller list, replacing only
 * the workers whose polling changed. On stop, each controller's availability goes out as offline
 * before the link closes. WaitUnconfigured does the same wait with no workers until a reload
 * brings controllers.
 */
#include "bridge/Bridge.h"

#include "bridge/ControllerWorker.h"
#include "bridge/DiscoveryPublisher.h"
#include "bridge/Log.h"
#include "bridge/MqttLink.h"
#include "bridge/Topics.h"
#include "core/base/ShownField.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <systemd/sd-daemon.h>
#include <vector>

namespace quelnet::bridge {

namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// How long the broker gets to take the last messages when stopping.
constexpr int GoodbyeWaitMs = 3000;

// The watchdog period the service manager asks for (0: none) and the slice
// of the main loop that feeds it often enough.
struct Watchdog {
    std::uint64_t us = 0;
    long sliceMs = 250;
    Watchdog() {
        if (sd_watchdog_enabled(0, &us) <= 0)
            us = 0;
        // Half the period in milliseconds, capped at 250: a 200 ms watchdog (200,000 us) gives 100
        // ms slices, and a 30 s watchdog gives 250.
        if (us)
            sliceMs = long(std::min<std::uint64_t>(us / 2000, 250));
    }
};

// Waits one slice for a stop or reload signal: the signal, or 0 when the
// slice ran out.
int WaitForStopSignal(long sliceMs) {
    const sigset_t stopSignals = StopSignals();
    // Milliseconds split into seconds and nanoseconds: 1500 becomes {1, 500000000}.
    const timespec slice{sliceMs / 1000, (sliceMs % 1000) * 1000000L};
    const int sig = sigtimedwait(&stopSignals, nullptr, &slice);
    // sigtimedwait returns -1 on timeout or interruption, and both are read as 0.
    return sig > 0 ? sig : 0;
}

} // namespace

void Bridge::BlockStopSignals() {
    const sigset_t set = StopSignals();
    // sigtimedwait only collects blocked signals, and threads created after this call inherit the
    // mask, so it has to run before other threads start.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int Bridge::Run() {
    const BridgeSettings& s = m_config.bridge;
    MqttLink mqtt(m_config.broker, BridgeStatusTopic(s));

    // Discovery first, so that it goes out before any state on every connection.
    DiscoveryPublisher discovery(m_config, mqtt);
    discovery.Start();
    mqtt.onConnected = [&] { discovery.Connected(); };

    std::vector<std::unique_ptr<ControllerWorker>> workers;
    // The workers by controller name: the network thread takes commands to
    // them while a reload (on this thread) changes the set.
    QHash<QString, ControllerWorker*> byName;
    std::mutex byNameMutex;
    // Workers are held by unique_ptr, so the pointers in byName stay valid when the vector grows.
    // Only byName is locked, because the vector is touched on this thread alone.
    const auto addWorker = [&](const ControllerConfig& c) {
        workers.push_back(std::make_unique<ControllerWorker>(c, s, mqtt));
        ControllerWorker* w = workers.back().get();
        w->onIdentified = [&discovery, w](const Identity& id) { discovery.Identified(w->Config(), id); };
        std::lock_guard lock(byNameMutex);
        byName.insert(c.name, w);
        return w;
    };
    for (const ControllerConfig& c : m_config.controllers)
        addWorker(c);
    QSet<QString> retainedSeen; // the network thread's only
    mqtt.onMessage = [&](const QString& topic, const QByteArray& payload, bool retained) {
        QString controller, circuit;
        if (!SplitSetTopic(s, topic, &controller, &circuit))
            return;
        // A command some client left retained would switch the output again
        // at every start of the bridge: only live commands count.
        if (retained) {
            // An empty retained payload is how a client removes a retained message, so it passes
            // silently. A non-empty one is warned about once per topic per run.
            if (!payload.isEmpty() && !retainedSeen.contains(topic)) {
                retainedSeen.insert(topic);
                LogWarning(
                    QStringLiteral("%1: a retained command is ignored (only live commands switch outputs); "
                                   "remove it with: mosquitto_pub -r -n -t '%1'")
                        .arg(ShownField(topic)));
            }
            return;
        }
        std::lock_guard lock(byNameMutex);
        // Unknown names, including controllers removed by a reload, give nullptr and the command
        // is dropped.
        if (ControllerWorker* w = byName.value(controller))
            w->Command(circuit, payload);
    };

    const auto reload = [&] {
        sd_notify(0, "RELOADING=1");
        // With no reloader, or when it yields nothing, the old configuration stays.
        std::optional<BridgeConfig> next = m_reload ? m_reload() : std::nullopt;
        if (!next) {
            LogError(QStringLiteral("configuration not reloaded: the one read before goes on"));
        } else {
            // Only the controller list is taken from next; broker and bridge settings stay as
            // before.
            if (!(next->broker == m_config.broker) || !(next->bridge == m_config.bridge))
                LogWarning(QStringLiteral("changes to [broker] and [bridge] take effect when the bridge starts again"));
            QHash<QString, const ControllerConfig*> wanted;
            for (const ControllerConfig& c : next->controllers)
                wanted.insert(c.name, &c);
            int stopped = 0, started = 0;
            for (auto it = workers.begin(); it != workers.end();) {
                // A copy, because erase below destroys the worker before old's name and circuits
                // are used.
                const ControllerConfig old = (*it)->Config();
                const ControllerConfig* now = wanted.value(old.name);
                // A worker whose polling SamePolling finds unchanged keeps running; any other is
                // stopped here and, if its name is still wanted, started again below from the new
                // entry.
                if (now && SamePolling(old, *now)) {
                    ++it;
                    continue;
                }
                {
                    // Removed from byName first, so the network thread no longer hands commands to
                    // a worker being destroyed.
                    std::lock_guard lock(byNameMutex);
                    byName.remove(old.name);
                }
                (*it)->Stop();
                it = workers.erase(it);
                ++stopped;
                // What this bridge published and publishes no more.
                for (const CircuitConfig& k : old.circuits)
                    if (!now || std::none_of(now->circuits.cbegin(), now->circuits.cend(),
                                             [&](const CircuitConfig& n) { return n.name == k.name; }))
                        mqtt.Publish(StateTopic(s, old.name, k.name), {}, true);
                // Availability is cleared only when the controller itself is gone.
                if (!now)
                    mqtt.Publish(AvailabilityTopic(s, old.name), {}, true);
            }
            m_config.controllers = next->controllers;
            // Discovery first, as at the start: then the new workers' states.
            discovery.Reload(m_config.controllers);
            // Kept workers are still in byName, so this starts exactly the replaced ones and the
            // new names.
            for (const ControllerConfig& c : m_config.controllers)
                if (!byName.contains(c.name)) {
                    addWorker(c)->Start();
                    ++started;
                }
            LogInfo(QStringLiteral("configuration reloaded: %1 controller(s) polled, %2 stopped, %3 started")
                        .arg(workers.size())
                        .arg(stopped)
                        .arg(started));
        }
        // READY=1 ends the reloading state even when the reload failed.
        sd_notifyf(0, "READY=1\nSTATUS=Polling %d controller(s)", int(workers.size()));
    };
    // Subscribed before Start, so the pattern is in place when the link first connects.
    mqtt.Subscribe(SetPattern(s));

    QString why;
    if (!mqtt.Start(&why)) {
        LogError(why);
        return 1;
    }
    for (auto& w : workers)
        w->Start();
    LogInfo(QStringLiteral("polling %1 controller(s); topics under %2/").arg(workers.size()).arg(s.prefix));
    sd_notifyf(0, "READY=1\nSTATUS=Polling %d controller(s)", int(workers.size()));

    const Watchdog watchdog;
    int status = 0;
    bool stuckLogged = false;
    for (;;) {
        if (const int sig = WaitForStopSignal(watchdog.sliceMs)) {
            if (sig == SIGHUP) {
                reload();
                continue;
            }
            LogInfo(QStringLiteral("stopping (signal %1)").arg(sig));
            break;
        }
        // A broker refusal ends the run with status 1 and no goodbye wait.
        if (mqtt.Refused()) {
            LogError(mqtt.RefusedText());
            status = 1;
            break;
        }
        // A worker that makes no progress any more stops the pings: the
        // service manager then restarts the bridge.
        bool alive = true;
        for (const auto& w : workers)
            if (w->Stuck()) {
                alive = false;
                // Logged once per run, even if another worker gets stuck later.
                if (!stuckLogged)
                    LogError(QStringLiteral("%1: no progress; the watchdog is no longer fed").arg(w->Config().name));
                stuckLogged = true;
            }
        if (watchdog.us && alive)
            sd_notify(0, "WATCHDOG=1");
    }
    sd_notify(0, "STOPPING=1");
    // Workers stop first, so no state follows the offline messages.
    for (auto& w : workers)
        w->Stop();
    QList<std::pair<QString, QByteArray>> last;
    for (const ControllerConfig& c : m_config.controllers)
        last.append({AvailabilityTopic(s, c.name), "offline"});
    mqtt.Stop(last, status == 0 ? GoodbyeWaitMs : 0);
    return status;
}

int Bridge::WaitUnconfigured(const QString& why, const Reloader& reload) {
    LogWarning(why);
    sd_notifyf(0, "READY=1\nSTATUS=%s", why.toUtf8().constData());
    const Watchdog watchdog;
    for (;;) {
        if (const int sig = WaitForStopSignal(watchdog.sliceMs)) {
            if (sig == SIGHUP && reload) {
                sd_notify(0, "RELOADING=1");
                std::optional<BridgeConfig> next = reload();
                // An empty controller list keeps waiting. Otherwise a new Bridge takes over, and
                // its exit status is returned.
                if (next && !next->controllers.isEmpty()) {
                    LogInfo(QStringLiteral("configuration reloaded: %1 controller(s)").arg(next->controllers.size()));
                    return Bridge(std::move(*next), reload).Run();
                }
                // A reload that read fine but found no controllers repeats the original reason.
                LogWarning(next ? why : QStringLiteral("configuration not reloaded; still waiting"));
                sd_notifyf(0, "READY=1\nSTATUS=%s", why.toUtf8().constData());
                continue;
            }
            LogInfo(QStringLiteral("stopping (signal %1)").arg(sig));
            break;
        }
        if (watchdog.us)
            sd_notify(0, "WATCHDOG=1");
    }
    sd_notify(0, "STOPPING=1");
    return 0;
}

} // namespace quelnet::bridge
