#pragma once
// The running bridge: the broker link, one worker per controller, discovery,
// and the service's side of systemd (readiness, watchdog, stopping).

#include "bridge/BridgeConfig.h"

#include <functional>
#include <optional>

namespace quelnet::bridge {

class Bridge {
public:
    // Reads the configuration again for a reload (SIGHUP): the new one, or
    // nothing when it has faults (the reloader has logged them).
    using Reloader = std::function<std::optional<BridgeConfig>()>;

    explicit Bridge(BridgeConfig config, Reloader reload = {})
        : m_config(std::move(config)), m_reload(std::move(reload)) {}

    // Runs until SIGTERM or SIGINT arrives (the caller blocks the signals in
    // every thread first, see BlockStopSignals) or the broker refuses the
    // bridge. Returns the exit status: 0 after a clean stop, 1 otherwise.
    // SIGHUP reloads the configuration: controllers added start, controllers
    // removed stop (their states, availability and entities are cleared),
    // changed ones start again, and the others go on polling without a gap.
    // A configuration with faults is refused and the running one stays;
    // changes to [broker] and [bridge] wait for the next start.
    int Run();

    // With nothing to publish (the installed configuration names no
    // controller yet) the service has nothing to do but must not fail: logs
    // `why` once, reports ready with it as the status, feeds the watchdog and
    // waits for a stop signal (returns 0), or for a reload that brings a
    // controller (then runs the bridge and returns what Run() returns).
    static int WaitUnconfigured(const QString& why, const Reloader& reload);

    // Blocks the stop signals in the calling thread and every thread it
    // starts afterwards; Run() takes them with sigtimedwait.
    static void BlockStopSignals();

private:
    BridgeConfig m_config;
    Reloader m_reload;
};

} // namespace quelnet::bridge
