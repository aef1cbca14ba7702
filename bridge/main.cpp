// quelnet-bridge: every configured controller's circuits on an MQTT broker,
// with Home Assistant discovery, as a system service.

#include "bridge/Bridge.h"
#include "bridge/BridgeConfig.h"
#include "bridge/Log.h"
#include "bridge/PanelImport.h"
#include "core/base/ProgramVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <sys/prctl.h>

using namespace quelnet::bridge;

namespace {

// Used whenever --config is not given, and also named in the unconfigured message.
constexpr const char* DefaultConfig = "/etc/quelnet/bridge.conf";

// Exit statuses: 0 stopped cleanly, 1 failed while running, 2 wrong command
// line or configuration.
constexpr int ExitFailure = 1, ExitUsage = 2;

// Printed by --help to stdout, with exit status 0.
const char* const Usage =
    "Usage: quelnet-bridge [--config FILE] [--from-panel PANEL] [--shard I/N] [--check | --print-config]\n"
    "\n"
    "Publishes the circuits of Quelnet controllers on an MQTT broker, with Home Assistant\n"
    "discovery. Runs until SIGTERM or SIGINT; SIGHUP reads the configuration again. With no\n"
    "controller configured it waits, publishing nothing, until a reload brings one.\n"
    "\n"
    "  --config FILE       the configuration (default /etc/quelnet/bridge.conf); see quelnet-bridge(8)\n"
    "  --from-panel PANEL  the controllers and circuits of a panel file (quelnet_scr.cnf) instead of\n"
    "                      the configuration's [controller] sections; broker and topics still come\n"
    "                      from --config when it is given\n"
    "  --shard I/N         poll only the I-th of N shares of the controllers (1 <= I <= N); every\n"
    "                      controller falls into exactly one share, decided by its name\n"
    "  --check             read the configuration, report faults, and exit\n"
    "  --print-config      print the configuration as read (with --from-panel: as derived), without\n"
    "                      its passwords, and exit\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 stopped cleanly, 1 failure (the broker refused the credentials, ...), 2 wrong\n"
    "command line or configuration.\n";

// Every command-line fault ends here with status 2, after one line on stderr.
int UsageError(const QString& text) {
    std::fprintf(stderr, "quelnet-bridge: %s\n(--help lists the options)\n", text.toUtf8().constData());
    return ExitUsage;
}

// explicitConfig tells a given --config from the default, which matters with --from-panel;
// shardIndex is zero-based, shardCount one-based.
struct Options {
    QString config, panel;
    bool explicitConfig = false, check = false, print = false;
    int shardIndex = 0, shardCount = 1;
};

// "2/3" gives index 1 of 3; "0/3", "4/3", "x/3" and "1/2/3" are refused and leave the options
// unchanged.
bool ParseShard(const QString& text, Options& o) {
    const QStringList parts = text.split(u'/');
    bool ok1 = false, ok2 = false;
    if (parts.size() != 2)
        return false;
    const int i = parts[0].toInt(&ok1), n = parts[1].toInt(&ok2);
    if (!ok1 || !ok2 || n < 1 || i < 1 || i > n)
        return false;
    o.shardIndex = i - 1;
    o.shardCount = n;
    return true;
}

// The configuration (and the panel's controllers with --from-panel) as the
// options name it; nothing, with the faults in `faults`, when it has any.
std::optional<BridgeConfig> LoadConfig(const Options& o, QStringList& faults) {
    // With --from-panel and no explicit --config the file is not read and read keeps its default
    // values, so broker and topics come from those defaults.
    ConfigResult read;
    if (o.explicitConfig || o.panel.isEmpty())
        read = ReadBridgeConfig(o.config);
    for (const QString& warning : read.warnings)
        LogWarning(warning);
    for (const ConfigError& e : read.errors)
        faults << e.Text();
    // Warnings are logged even when the configuration fails.
    if (!read.Ok())
        return std::nullopt;
    BridgeConfig config = read.config;
    if (!o.panel.isEmpty()) {
        const PanelImport panel = ImportPanel(o.panel);
        if (!panel.error.isEmpty()) {
            faults << panel.error;
            return std::nullopt;
        }
        for (const QString& note : panel.notes)
            LogWarning(QStringLiteral("%1: %2").arg(o.panel, note));
        config.controllers = panel.controllers;
        config.source = o.panel;
        // Panel controllers never went through the configuration's own checks, so their unique ids
        // are checked here; any collision refuses the whole configuration.
        const QList<ConfigError> collisions = UniqueIdCollisions(config);
        for (const ConfigError& e : collisions)
            faults << e.Text();
        if (!collisions.isEmpty())
            return std::nullopt;
    }
    return config;
}

} // namespace

int main(int argc, char** argv) {
    // The bridge holds passwords: no core file carries them, and no process
    // of the same user may read its memory (the unit also sets LimitCORE=0).
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Before any thread exists, so that every thread inherits the mask.
    Bridge::BlockStopSignals();
    // The stop signals are blocked before this point because QCoreApplication may start threads of
    // its own.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quelnet-bridge"));

    Options o;
    o.config = QString::fromUtf8(DefaultConfig);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // A later option overrides an earlier one of the same kind. value consumes the following
    // argument, so an option that needs a value fails when it comes last.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == u"--help" || a == u"-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (a == u"--version") {
            std::printf("quelnet-bridge %s\n", quelnet::ProgramVersion);
            return 0;
        } else if (a == u"--config") {
            if (!value(&o.config))
                return UsageError(QStringLiteral("--config needs a file"));
            o.explicitConfig = true;
        } else if (a == u"--from-panel") {
            if (!value(&o.panel))
                return UsageError(QStringLiteral("--from-panel needs a panel file"));
        } else if (a == u"--shard") {
            if (!value(&v) || !ParseShard(v, o))
                return UsageError(QStringLiteral("--shard takes I/N with 1 <= I <= N"));
        } else if (a == u"--check") {
            o.check = true;
        } else if (a == u"--print-config") {
            o.print = true;
        } else {
            return UsageError(QStringLiteral("unknown argument '%1'").arg(a));
        }
    }

    // Faults go to stderr here; the same loader used by a reload sends them to the log instead.
    QStringList faults;
    std::optional<BridgeConfig> loaded = LoadConfig(o, faults);
    for (const QString& fault : faults)
        std::fprintf(stderr, "%s\n", fault.toUtf8().constData());
    if (!loaded)
        return ExitUsage;
    BridgeConfig config = *loaded;
    // A panel without controllers is a wrong argument. A configuration
    // without them is the installed one before it is edited: the service
    // waits for one instead of failing, and --check says so.
    if (config.controllers.isEmpty() && !o.panel.isEmpty()) {
        std::fprintf(stderr, "%s: no controller to publish\n", o.panel.toUtf8().constData());
        return ExitUsage;
    }
    const QString unconfigured =
        QStringLiteral(
            "%1: no controller configured; waiting, publishing nothing (add a [controller] section and "
            "reload or restart the bridge)")
            .arg(o.config);
    // SIGHUP reads the configuration again, the same way; its faults go to
    // the log and the running configuration stays.
    const Bridge::Reloader reload = [o]() -> std::optional<BridgeConfig> {
        QStringList faults;
        std::optional<BridgeConfig> next = LoadConfig(o, faults);
        for (const QString& fault : faults)
            LogError(fault);
        if (next)
            *next = Shard(*next, o.shardIndex, o.shardCount);
        return next;
    };
    const bool noController = config.controllers.isEmpty();
    // Waiting happens before sharding; --print-config and --check go on to report the empty
    // configuration.
    if (noController && !o.print && !o.check)
        return Bridge::WaitUnconfigured(unconfigured, reload);
    // Applied before printing and checking, so both show only this shard's controllers and
    // circuits.
    config = Shard(config, o.shardIndex, o.shardCount);
    if (o.print) {
        std::fputs(FormatBridgeConfig(config).toUtf8().constData(), stdout);
        return 0;
    }
    if (o.check) {
        // Counts the circuits of this shard only.
        int circuits = 0;
        for (const ControllerConfig& c : config.controllers)
            circuits += int(c.circuits.size());
        std::printf("configuration OK: %d controller(s), %d circuit(s)\n", int(config.controllers.size()), circuits);
        if (noController)
            std::fprintf(stderr, "quelnet-bridge: %s\n", unconfigured.toUtf8().constData());
        return 0;
    }
    if (o.shardCount > 1)
        LogInfo(QStringLiteral("shard %1/%2: %3 controller(s)").arg(o.shardIndex + 1).arg(o.shardCount).arg(config.controllers.size()));
    // Any non-zero result of Run becomes status 1, keeping 2 for usage and configuration faults.
    return Bridge(config, reload).Run() == 0 ? 0 : ExitFailure;
}
