/*
 * Keeps Home Assistant's retained discovery configurations in line with the configured
 * controllers. Start publishes a configuration for each circuit and clears ledger topics that no
 * bridge of the group configures. Identified republishes a controller's configurations with its
 * identity. Connected stores the published set in the ledger, and Reload swaps in new controllers,
 * republishes and clears what was dropped. Identified and Reload change the shared maps under
 * m_mutex and publish only after releasing it.
 */
#include "bridge/DiscoveryPublisher.h"

#include "bridge/Log.h"

#include <QSet>
#include <algorithm>

namespace quelnet::bridge {

// The ledger's path is the configured state file, or else a default derived from the client id.
DiscoveryPublisher::DiscoveryPublisher(const BridgeConfig& config, IPublisher& out)
    : m_config(config), m_out(out),
      m_ledger(config.bridge.stateFile.isEmpty() ? DiscoveryLedger::DefaultPath(config.broker.clientId)
                                                 : config.bridge.stateFile) {}

// One retained message per circuit. ownSerial is passed on to Discovery, which builds the message.
void DiscoveryPublisher::Publish(const ControllerConfig& controller, const Identity& identity,
                                 bool ownSerial) {
    for (const CircuitConfig& k : controller.circuits) {
        const DiscoveryMessage m = Discovery(m_config.bridge, controller, k, identity, ownSerial);
        m_out.Publish(m.topic, m.payload, true);
    }
}

// Topics are taken from Discovery with an empty identity, as Reload does, so the sets compare.
// With no discovery prefix nothing is published, kept stays empty, and every topic the ledger
// lists is cleared.
void DiscoveryPublisher::Start() {
    const BridgeSettings& s = m_config.bridge;
    if (!s.discoveryPrefix.isEmpty()) {
        for (const ControllerConfig& c : m_config.controllers) {
            Publish(c, {});
            for (const CircuitConfig& k : c.circuits)
                m_current << Discovery(s, c, k, {}).topic;
        }
    }
    // Entities published last time but configured no more (here or at another
    // bridge of the group): an empty retained configuration removes each.
    QSet<QString> kept(m_current.cbegin(), m_current.cend());
    if (!s.discoveryPrefix.isEmpty())
        for (const ControllerConfig& c : m_config.elsewhere)
            for (const CircuitConfig& k : c.circuits)
                kept.insert(Discovery(s, c, k, {}).topic);
    // Example: the ledger lists A, B and C; A is configured here and B at another bridge of the
    // group, so only C gets an empty retained payload.
    for (const QString& old : m_ledger.Load())
        if (!kept.contains(old)) {
            LogInfo(QStringLiteral("removing the entity of %1").arg(old));
            m_out.Publish(old, {}, true);
        }
}

// A controller repeating the same serial, version and board returns early, so its configurations
// are not published again.
void DiscoveryPublisher::Identified(const ControllerConfig& controller, const Identity& identity) {
    if (m_config.bridge.discoveryPrefix.isEmpty())
        return;
    QString first; // the controller that told this serial number before
    QString firstWhere, where;
    {
        std::lock_guard lock(m_mutex);
        const auto known = m_identities.constFind(controller.name);
        if (known != m_identities.cend() && known->serial == identity.serial && known->version == identity.version &&
            known->board == identity.board)
            return;
        m_identities.insert(controller.name, identity);
        // Serials this controller owned are released first, so a controller whose serial changed
        // does not keep claiming the old one. The first controller to tell a serial owns it; a
        // later one publishes with ownSerial false.
        m_serials.removeIf(
            [&](QHash<QString, QString>::iterator owner) { return owner.value() == controller.name; });
        if (!identity.serial.isEmpty()) {
            first = m_serials.value(identity.serial);
            if (first.isEmpty())
                m_serials.insert(identity.serial, controller.name);
        }
        if (!first.isEmpty()) {
            const auto other = std::find_if(m_config.controllers.cbegin(), m_config.controllers.cend(),
                                            [&](const ControllerConfig& c) { return c.name == first; });
            // A controller no longer in the configuration is named without a file and line.
            firstWhere = other != m_config.controllers.cend() ? Where(m_config, *other)
                                                              : QStringLiteral("[controller %1]").arg(first);
            where = Where(m_config, controller);
        }
    }
    if (!first.isEmpty())
        LogWarning(QStringLiteral(
                       "%1 tells the serial number %2 that %3 told before: two controllers with one serial "
                       "number (a copied configuration?) or one controller configured twice; kept as two "
                       "devices in Home Assistant")
                       .arg(where, identity.serial, firstWhere));
    Publish(controller, identity, first.isEmpty());
}

// m_saved takes the result of Save, so a failed save is tried again on the next call; after a
// success, later calls return at once.
void DiscoveryPublisher::Connected() {
    std::lock_guard lock(m_mutex);
    if (m_saved)
        return;
    QString why;
    m_saved = m_ledger.Save(m_current, &why);
    if (!m_saved)
        LogWarning(QStringLiteral("cannot keep the published entities in %1: %2").arg(m_ledger.Path(), why));
}

// Identities and serials of controllers that are gone are dropped. ownSerial is true when the
// identity has no serial or this controller owns it. The ledger is saved under the lock;
// publishing and logging happen after it is released.
void DiscoveryPublisher::Reload(const QList<ControllerConfig>& controllers) {
    const BridgeSettings& s = m_config.bridge;
    struct Entity {
        ControllerConfig controller;
        Identity identity;
        bool ownSerial;
    };
    QList<Entity> entities;
    QStringList gone;
    QString why;
    bool saved = true;
    {
        std::lock_guard lock(m_mutex);
        m_config.controllers = controllers;
        QSet<QString> names;
        for (const ControllerConfig& c : controllers)
            names.insert(c.name);
        m_identities.removeIf([&](QHash<QString, Identity>::iterator i) { return !names.contains(i.key()); });
        m_serials.removeIf([&](QHash<QString, QString>::iterator i) { return !names.contains(i.value()); });
        QStringList now;
        if (!s.discoveryPrefix.isEmpty())
            for (const ControllerConfig& c : controllers) {
                const Identity identity = m_identities.value(c.name);
                entities.append({c, identity, identity.serial.isEmpty() || m_serials.value(identity.serial) == c.name});
                for (const CircuitConfig& k : c.circuits)
                    now << Discovery(s, c, k, {}).topic;
            }
        const QSet<QString> kept(now.cbegin(), now.cend());
        for (const QString& old : std::as_const(m_current))
            if (!kept.contains(old))
                gone << old;
        m_current = now;
        saved = m_ledger.Save(m_current, &why);
    }
    for (const Entity& e : entities)
        Publish(e.controller, e.identity, e.ownSerial);
    for (const QString& old : gone) {
        LogInfo(QStringLiteral("removing the entity of %1").arg(old));
        m_out.Publish(old, {}, true);
    }
    if (!saved)
        LogWarning(QStringLiteral("cannot keep the published entities in %1: %2").arg(m_ledger.Path(), why));
}

} // namespace quelnet::bridge
