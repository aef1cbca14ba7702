#pragma once
// Home Assistant's discovery for the configured controllers: one retained
// configuration per circuit, published again with the device's details once
// its controller has been identified, and an empty one for every entity the
// bridge published before (DiscoveryLedger) that no bridge publishes now.

#include "bridge/BridgeConfig.h"
#include "bridge/DiscoveryLedger.h"
#include "bridge/MqttLink.h"
#include "bridge/Topics.h"

#include <QHash>
#include <QStringList>
#include <mutex>

namespace quelnet::bridge {

class DiscoveryPublisher {
public:
    DiscoveryPublisher(const BridgeConfig& config, IPublisher& out);

    // The configurations of every circuit, and the removals.
    void Start();
    // A controller told who it is (called on its worker's thread).
    void Identified(const ControllerConfig& controller, const Identity& identity);
    // The broker has taken what Start() published: the ledger now lists it.
    // Once per run; later calls do nothing.
    void Connected();
    // The configuration was read again and `controllers` are now this
    // bridge's: the configuration of every circuit goes out again (with what
    // its controller told of itself), an empty retained one removes each
    // entity configured no more, and the ledger lists the new set.
    void Reload(const QList<ControllerConfig>& controllers);

private:
    void Publish(const ControllerConfig& controller, const Identity& identity, bool ownSerial = true);

    BridgeConfig m_config; // its controllers change on a reload, under m_mutex
    IPublisher& m_out;
    DiscoveryLedger m_ledger;
    QStringList m_current; // this bridge's discovery topics
    std::mutex m_mutex;
    QHash<QString, Identity> m_identities;
    // Serial number -> the controller that told it first: another telling the
    // same number is a device of its own all the same.
    QHash<QString, QString> m_serials;
    bool m_saved = false;
};

} // namespace quelnet::bridge
