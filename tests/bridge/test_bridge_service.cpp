// quelnet-bridge against Debian's mosquitto and simulated controllers, all on
// 127.0.0.1: discovery, states, commands, controllers and the broker going
// away and coming back, a clean stop, TLS and refused credentials.

#include "tests/bridge/BridgeFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace quelnet::test {
namespace {

// Parses a payload as a JSON object. A payload that is not valid JSON, or is not an object, gives
// an empty object, so a lookup on it finds nothing and the expectation that uses it fails instead
// of crashing.
QJsonObject Json(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object();
}

// Accepts any non-empty payload. An empty payload, which clears a retained message, does not
// match.
auto Any = [](const QByteArray& p) { return !p.isEmpty(); };

// One circuit of each of the four kinds, each read every 200 ms. The tests below tie the last
// number to the read period: "circuit = IN1 digital input 100" gives about 20 reads in 2000 ms.
// AOUT1's min, max and step reappear in its number entity's configuration.
const QString AllKinds = QStringLiteral("circuit = IN1 digital input 200\n"
                                        "circuit = OUT1 digital output 200\n"
                                        "circuit = AN1 analog input 200\n"
                                        "circuit = AOUT1 analog output 200 min=0 max=10 step=0.5\n");

// Upper bound in milliseconds for each wait on the broker, the log or the notification socket.
constexpr int Wait = 10000;

TEST_F(BridgeTest, DiscoveryStatesAndCommandsReachTheController) {
    ASSERT_TRUE(broker.Start());
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    // Set before the bridge starts, so the first state the bridge publishes for AN1 is already
    // 12.25, as checked further down.
    sim->SetAnalog(QStringLiteral("AN1"), 12.25f);
    // Created before the bridge starts, so index 0 of its message list comes before anything the
    // bridge publishes.
    MqttProbe probe(broker.Port());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(), AllKinds))));

    // One entity per circuit, of the kind the circuit is, under one device
    // that carries the controller's identification.
    struct Kind {
        const char* circuit;
        const char* component;
        // True only for outputs, so only their configurations may carry a command_topic; the check
        // below fails if an input has one or an output lacks one.
        bool command;
    } kinds[] = {{"IN1", "binary_sensor", false}, {"OUT1", "switch", true}, {"AN1", "sensor", false}, {"AOUT1", "number", true}};
    for (const Kind& k : kinds) {
        // For OUT1 this gives "homeassistant/switch/quelnet_hall/OUT1/config": the component
        // chosen by the circuit's kind, then the object id built from the controller name, then
        // the circuit.
        const QString topic = QStringLiteral("homeassistant/%1/quelnet_hall/%2/config").arg(k.component, k.circuit);
        MqttMessage m;
        // The predicate skips any configuration whose device has no serial_number, so the checks
        // below run on one that holds the controller's identification. The 0 searches from the
        // first message the probe received; m receives the matching message.
        ASSERT_TRUE(probe.WaitFor(
            topic, [](const QByteArray& p) { return Json(p)[u"device"].toObject().contains(u"serial_number"); }, Wait,
            0, &m))
            << topic.toStdString() << "\n" << bridge.Err().toStdString();
        const QJsonObject c = Json(m.payload);
        EXPECT_EQ(c[u"unique_id"].toString(), QStringLiteral("quelnet_hall_") + k.circuit);
        EXPECT_EQ(c[u"state_topic"].toString(), QStringLiteral("quelnet/hall/%1/state").arg(k.circuit));
        EXPECT_EQ(c.contains(u"command_topic"), k.command);
        const QJsonArray availability = c[u"availability"].toArray();
        // Exactly two entries: the controller's own availability first, then the bridge's status.
        // An entity counts as available only through both.
        ASSERT_EQ(availability.size(), 2);
        EXPECT_EQ(availability[0].toObject()[u"topic"].toString(), QStringLiteral("quelnet/hall/availability"));
        EXPECT_EQ(availability[1].toObject()[u"topic"].toString(), QStringLiteral("quelnet/bridge/status"));
        const QJsonObject device = c[u"device"].toObject();
        // These are the identification values the default simulator reports; StartSim with a
        // serial number changes the serial, as later tests do.
        EXPECT_EQ(device[u"serial_number"].toString(), QStringLiteral("S0817092"));
        EXPECT_EQ(device[u"sw_version"].toString(), QStringLiteral("V4.0.1"));
        EXPECT_EQ(device[u"hw_version"].toString(), QStringLiteral("A"));
        EXPECT_TRUE(device[u"identifiers"].toArray().contains(QStringLiteral("quelnet_hall")));
    }
    {
        // Retained: a subscriber that comes later gets the configuration at once.
        MqttProbe late(broker.Port(), QStringLiteral("homeassistant/#"));
        MqttMessage m;
        ASSERT_TRUE(late.WaitFor(QStringLiteral("homeassistant/switch/quelnet_hall/OUT1/config"), Any, Wait, 0, &m));
        EXPECT_TRUE(m.retained);
    }
    // Last returns the newest payload on the topic, which is the configuration checked in the loop
    // above.
    const QJsonObject number = Json(probe.Last(QStringLiteral("homeassistant/number/quelnet_hall/AOUT1/config")));
    EXPECT_EQ(number[u"min"].toDouble(), 0);
    EXPECT_EQ(number[u"max"].toDouble(), 10);
    EXPECT_EQ(number[u"step"].toDouble(), 0.5);

    // Each of these finds a matching message anywhere in the probe's history, including ones that
    // arrived while the checks above ran.
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/bridge/status"), "online", Wait));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/availability"), "online", Wait));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/IN1/state"), "OFF", Wait));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/AN1/state"), "12.25", Wait));

    // A change in the controller reaches its state topic.
    qsizetype mark = probe.Count();
    sim->SetDigital(QStringLiteral("IN1"), true);
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/IN1/state"), "ON", Wait, mark));
    mark = probe.Count();
    sim->SetAnalog(QStringLiteral("AN1"), -1.0f);
    // -1.0f comes out as "-1" and 12.25f as "12.25": the state carries no trailing zeros and no
    // fixed number of decimals.
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/AN1/state"), "-1", Wait, mark));

    // Commands change the controller's outputs; the state follows.
    mark = probe.Count();
    probe.Publish(QStringLiteral("quelnet/hall/OUT1/set"), "ON");
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT1/state"), "ON", Wait, mark));
    EXPECT_TRUE(sim->Digital(QStringLiteral("OUT1")));
    mark = probe.Count();
    // "toggle" flips the output. It was ON after the previous command, so the state goes to OFF.
    probe.Publish(QStringLiteral("quelnet/hall/OUT1/set"), "toggle");
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT1/state"), "OFF", Wait, mark));
    EXPECT_FALSE(sim->Digital(QStringLiteral("OUT1")));
    mark = probe.Count();
    probe.Publish(QStringLiteral("quelnet/hall/AOUT1/set"), "2.5");
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/AOUT1/state"), "2.5", Wait, mark));
    // Checks the simulator's register, not only the published state, so the command really reached
    // the controller.
    EXPECT_FLOAT_EQ(sim->Analog(QStringLiteral("AOUT1")), 2.5f);

    // Out of range, or a command for an input: nothing is written.
    const int requests = sim->RequestCount();
    // 11 is above AOUT1's max of 10. The next command targets IN1, which is an input and has no
    // command topic.
    probe.Publish(QStringLiteral("quelnet/hall/AOUT1/set"), "11");
    probe.Publish(QStringLiteral("quelnet/hall/IN1/set"), "ON");
    mark = probe.Count();
    // Published after the two refused commands. Once its state arrives, the bridge has had time to
    // handle the two commands before it.
    probe.Publish(QStringLiteral("quelnet/hall/OUT1/set"), "ON"); // a marker that is carried out
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT1/state"), "ON", Wait, mark));
    EXPECT_FLOAT_EQ(sim->Analog(QStringLiteral("AOUT1")), 2.5f);
    for (const QByteArray& r : sim->Requests().mid(requests))
        EXPECT_NE(r.size() > 12 ? quint8(r[12]) : 0, 0x18) << "an analog output was set";
    // Terminate stops the bridge and returns its exit status; 0 means it stopped cleanly.
    EXPECT_EQ(bridge.Terminate(), 0) << bridge.Err().toStdString();
}

// Lines of the bridge's log that hold `text`.
int LinesWith(const QString& log, const QString& text) {
    // Splitting on '\n' leaves an empty last piece after a final newline. That piece counts only
    // if text is empty, because every string contains the empty string.
    int n = 0;
    for (const QString& line : log.split(u'\n'))
        n += line.contains(text) ? 1 : 0;
    return n;
}

TEST_F(BridgeTest, ARetainedCommandLeftOnTheBrokerSwitchesNothing) {
    ASSERT_TRUE(broker.Start());
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    MqttProbe probe(broker.Port());
    // Left by some client (mosquitto_pub -r) before the bridge starts.
    probe.Publish(QStringLiteral("quelnet/hall/OUT1/set"), "ON", true);
    // Seeing the message come back from the broker shows it was stored before the bridge starts
    // and subscribes.
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT1/set"), "ON", Wait));
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(),
                                                    QStringLiteral("circuit = OUT1 digital output 200\n"
                                                                   "circuit = OUT2 digital output 200\n")))));
    // The simulator's OUT1 starts off. Seeing OFF here shows the retained ON was not carried out.
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT1/state"), "OFF", Wait))
        << bridge.Err().toStdString();
    // A live command after it is carried out; the retained one before it was not.
    qsizetype mark = probe.Count();
    probe.Publish(QStringLiteral("quelnet/hall/OUT2/set"), "ON");
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT2/state"), "ON", Wait, mark));
    EXPECT_FALSE(sim->Digital(QStringLiteral("OUT1")));
    EXPECT_TRUE(sim->Digital(QStringLiteral("OUT2")));
    // The text of the log line the bridge writes when it skips a retained command. It is counted
    // below, not just searched for.
    const QString ignored = QStringLiteral("quelnet/hall/OUT1/set: a retained command");
    EXPECT_EQ(LinesWith(bridge.Err(), ignored), 1) << bridge.Err().toStdString();

    // Another client with the bridge's id takes its session over: the bridge
    // connects again and, subscribing anew, gets the retained command again.
    mosquitto* other = mosquitto_new("test-bridge", true, nullptr);
    ASSERT_EQ(mosquitto_connect(other, "127.0.0.1", broker.Port(), 30), MOSQ_ERR_SUCCESS);
    // Ten loops of up to 50 ms give the CONNECT and its acknowledgement time to go through before
    // disconnecting.
    for (int i = 0; i < 10; ++i)
        mosquitto_loop(other, 50, 1);
    mosquitto_disconnect(other);
    // One more loop so the DISCONNECT is actually sent before the client is destroyed.
    mosquitto_loop(other, 50, 1);
    mosquitto_destroy(other);
    QDeadlineTimer deadline(Wait);
    // Polls the log every 50 ms until the bridge has written its second "connected to the broker",
    // or the deadline passes.
    while (LinesWith(bridge.Err(), QStringLiteral("connected to the broker")) < 2 && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_EQ(LinesWith(bridge.Err(), QStringLiteral("connected to the broker")), 2)
        << bridge.Err().toStdString();
    // On this second connection the bridge subscribed again and received the retained ON for OUT1
    // again. The live command for OUT2 shows it is running, and OUT1 must still be off.
    mark = probe.Count();
    probe.Publish(QStringLiteral("quelnet/hall/OUT2/set"), "OFF");
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT2/state"), "OFF", Wait, mark));
    EXPECT_FALSE(sim->Digital(QStringLiteral("OUT1")));
    // Said once per topic, not at every connection.
    EXPECT_EQ(LinesWith(bridge.Err(), ignored), 1) << bridge.Err().toStdString();
    EXPECT_EQ(bridge.Terminate(), 0);
}

TEST_F(BridgeTest, CircuitKeysAndTheDeviceReachDiscovery) {
    ASSERT_TRUE(broker.Start());
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    MqttProbe probe(broker.Port());
    BridgeProcess bridge;
    const QString circuits = QStringLiteral("http_port = 8080\n"
                                            "circuit = AN1 analog input 200\n"
                                            "AN1.name = Temperatura na zewnątrz\n"
                                            "AN1.unit_of_measurement = °C\n"
                                            "AN1.device_class = temperature\n"
                                            "AN1.state_class = measurement\n"
                                            "AN1.icon = mdi:thermometer\n"
                                            "AN1.suggested_display_precision = 1\n"
                                            "circuit = OUT1 digital output 200\n"
                                            "OUT1.name = Light\n"
                                            "OUT1.device_class = outlet\n"
                                            "circuit = AOUT1 analog output 200 min=0 max=10 step=0.5\n"
                                            "AOUT1.unit_of_measurement = V\n");
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(), circuits))));
    // Same filter as in the first test: it waits for the configuration that carries the
    // controller's identification.
    auto identified = [](const QByteArray& p) {
        return Json(p)[u"device"].toObject().contains(u"serial_number");
    };
    MqttMessage m;
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/sensor/quelnet_hall/AN1/config"), identified,
                              Wait, 0, &m))
        << bridge.Err().toStdString();
    const QJsonObject sensor = Json(m.payload);
    EXPECT_EQ(sensor[u"name"].toString(), QStringLiteral("Temperatura na zewnątrz"));
    EXPECT_EQ(sensor[u"unit_of_measurement"].toString(), QStringLiteral("°C"));
    EXPECT_EQ(sensor[u"device_class"].toString(), QStringLiteral("temperature"));
    EXPECT_EQ(sensor[u"state_class"].toString(), QStringLiteral("measurement"));
    EXPECT_EQ(sensor[u"icon"].toString(), QStringLiteral("mdi:thermometer"));
    // Defaults to -1 if the key is missing or is not an integer, so either case fails against 1.
    EXPECT_EQ(sensor[u"suggested_display_precision"].toInt(-1), 1);

    // The device: what the controller told, and its own web page.
    const QJsonObject device = sensor[u"device"].toObject();
    EXPECT_EQ(device[u"model"].toString(), QStringLiteral("Quelnet A"));
    EXPECT_EQ(device[u"sw_version"].toString(), QStringLiteral("V4.0.1"));
    EXPECT_EQ(device[u"serial_number"].toString(), QStringLiteral("S0817092"));
    EXPECT_EQ(device[u"configuration_url"].toString(), QStringLiteral("http://127.0.0.1:8080/"));
    // Who published it.
    const QJsonObject origin = sensor[u"origin"].toObject();
    EXPECT_EQ(origin[u"name"].toString(), QStringLiteral("quelnet-bridge"));
    EXPECT_FALSE(origin[u"sw_version"].toString().isEmpty());
    EXPECT_TRUE(origin[u"support_url"].toString().startsWith(QStringLiteral("http")));

    ASSERT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/switch/quelnet_hall/OUT1/config"), identified,
                              Wait, 0, &m));
    const QJsonObject sw = Json(m.payload);
    EXPECT_EQ(sw[u"name"].toString(), QStringLiteral("Light"));
    EXPECT_EQ(sw[u"device_class"].toString(), QStringLiteral("outlet"));
    // OUT1 was given no unit, and none is added to its configuration.
    EXPECT_FALSE(sw.contains(u"unit_of_measurement"));
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/number/quelnet_hall/AOUT1/config"), identified,
                              Wait, 0, &m));
    const QJsonObject number = Json(m.payload);
    EXPECT_EQ(number[u"unit_of_measurement"].toString(), QStringLiteral("V"));
    // Without a name of its own an entity is called after its circuit.
    EXPECT_EQ(number[u"name"].toString(), QStringLiteral("AOUT1"));
    // Keys a circuit was not given are left out of its configuration, not written empty.
    EXPECT_FALSE(number.contains(u"state_class"));
    EXPECT_EQ(bridge.Terminate(), 0);
}

TEST_F(BridgeTest, TwoControllersWithOneSerialNumberStayTwoDevices) {
    ASSERT_TRUE(broker.Start());
    // Two controllers that say the same serial number (a cloned configuration).
    auto a = StartSim(0, QStringLiteral("S0000042"));
    auto b = StartSim(0, QStringLiteral("S0000042"));
    ASSERT_TRUE(a && b);
    MqttProbe probe(broker.Port());
    BridgeProcess bridge;
    const QString circuits = QStringLiteral("circuit = IN1 digital input 200\n");
    // Two controller sections placed one after the other in the same configuration.
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), a->TcpPort(), circuits) +
                                         Controller(QStringLiteral("garage"), b->TcpPort(), circuits))));
    auto identified = [](const QByteArray& p) {
        return Json(p)[u"device"].toObject().contains(u"serial_number");
    };
    MqttMessage ma, mb;
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/binary_sensor/quelnet_hall/IN1/config"),
                              identified, Wait, 0, &ma))
        << bridge.Err().toStdString();
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/binary_sensor/quelnet_garage/IN1/config"),
                              identified, Wait, 0, &mb));
    // Home Assistant merges devices that share any identifier.
    const QJsonArray idsA =
        Json(probe.Last(QStringLiteral("homeassistant/binary_sensor/quelnet_hall/IN1/config")))[u"device"]
            .toObject()[u"identifiers"]
            .toArray();
    const QJsonArray idsB =
        Json(probe.Last(QStringLiteral("homeassistant/binary_sensor/quelnet_garage/IN1/config")))[u"device"]
            .toObject()[u"identifiers"]
            .toArray();
    for (const QJsonValue& id : idsA)
        EXPECT_FALSE(idsB.contains(id)) << id.toString().toStdString();
    const QString err = bridge.Err();
    // Finds the first log line that holds both the shared serial and "[controller hall]". value(0)
    // gives an empty string when there is none, so the next check then fails and prints the log.
    const QString line = err.split(u'\n')
                             .filter(QStringLiteral("S0000042"))
                             .filter(QStringLiteral("[controller hall]"))
                             .value(0);
    EXPECT_TRUE(line.contains(QStringLiteral("[controller garage]"))) << err.toStdString();
    EXPECT_EQ(bridge.Terminate(), 0);
}

TEST_F(BridgeTest, ADeadControllerGoesOfflineWhileTheOthersKeepPublishing) {
    ASSERT_TRUE(broker.Start());
    auto a = StartSim(0, QStringLiteral("SA000001"));
    auto b = StartSim(0, QStringLiteral("SB000002"));
    ASSERT_TRUE(a && b);
    // Kept so that a simulator can be started again on the same port after this one is destroyed.
    const quint16 portA = a->TcpPort();
    MqttProbe probe(broker.Port());
    BridgeProcess bridge;
    const QString circuits = QStringLiteral("circuit = IN1 digital input 200\n");
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("a"), portA, circuits) +
                                         Controller(QStringLiteral("b"), b->TcpPort(), circuits))));
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/a/availability"), "online", Wait)) << bridge.Err().toStdString();
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/b/availability"), "online", Wait));

    qsizetype mark = probe.Count();
    // Taken on the probe's clock, the same one that stamps atMs, so the difference below is how
    // long the offline message took to arrive.
    const qint64 killed = probe.NowMs();
    // Destroying the simulator closes its port, and the bridge's reads of controller a start
    // failing.
    a.reset();
    MqttMessage offline;
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/a/availability"), [](const QByteArray& p) { return p == "offline"; },
                              Wait, mark, &offline));
    // Two periods, and a margin for a loaded machine.
    EXPECT_LE(offline.atMs - killed, 2 * 200 + 300);

    // Meanwhile b is read as before.
    b->SetDigital(QStringLiteral("IN1"), true);
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/b/IN1/state"), "ON", Wait, mark));
    // With a time-out of 0 this only looks at what has already arrived since mark; no offline for
    // b may be among it.
    EXPECT_FALSE(probe.WaitFor(QStringLiteral("quelnet/b/availability"), "offline", 0, mark));

    // Back on its port: online again, its state read anew.
    mark = probe.Count();
    // Same port and serial as before, so the bridge's existing configuration for a reaches it
    // again.
    a = StartSim(portA, QStringLiteral("SA000001"));
    ASSERT_TRUE(a);
    // Set before the bridge reconnects, so an ON state can only come from a fresh read of the new
    // simulator.
    a->SetDigital(QStringLiteral("IN1"), true);
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/a/availability"), "online", Wait, mark));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/a/IN1/state"), "ON", Wait, mark));
    EXPECT_EQ(bridge.Terminate(), 0);
}

TEST_F(BridgeTest, AControllerThatDoesNotAnswerHoldsUpNoOther) {
    ASSERT_TRUE(broker.Start());
    auto slow = StartSim(0, QStringLiteral("SA000001"));
    auto b = StartSim(0, QStringLiteral("SB000002"));
    ASSERT_TRUE(slow && b);
    MqttProbe probe(broker.Port());
    BridgeProcess bridge;
    const QString circuits = QStringLiteral("circuit = IN1 digital input 200\ncircuit = IN2 digital input 200\n");
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("slow"), slow->TcpPort(), circuits) +
                                         Controller(QStringLiteral("b"), b->TcpPort(), circuits))));
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/slow/availability"), "online", Wait));
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/b/availability"), "online", Wait));

    // Replies later than the link time-out (1 s here): every read of that
    // controller waits the whole time-out.
    sim::Faults late;
    // 4000 ms is well above the 1 s link time-out, so every request to this controller fails only
    // after the full time-out.
    late.replyDelayMs = 4000;
    slow->SetFaults(late);
    qsizetype mark = probe.Count();
    // The slow controller must first be marked offline, so its failing reads are already under way
    // while b is measured.
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/slow/availability"), "offline", Wait, mark));
    // Each of b's two circuits is checked in turn, so one lucky read cannot pass for both.
    for (const char* circuit : {"IN1", "IN2"}) {
        mark = probe.Count();
        const qint64 changed = probe.NowMs();
        b->SetDigital(QString::fromLatin1(circuit), true);
        MqttMessage m;
        ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/b/%1/state").arg(circuit),
                                  [](const QByteArray& p) { return p == "ON"; }, Wait, mark, &m));
        // Within b's own period (and a margin), never after the slow one's time-out.
        EXPECT_LT(m.atMs - changed, 200 + 500);
    }
    EXPECT_EQ(bridge.Terminate(), 0);
}

TEST_F(BridgeTest, AnUnchangedValueIsPublishedAgainEveryNReads) {
    ASSERT_TRUE(broker.Start());
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    // Subscribed only to IN1's state, so Count counts only those messages.
    MqttProbe probe(broker.Port(), QStringLiteral("quelnet/hall/IN1/state"));
    BridgeProcess bridge;
    // The third WriteConfig argument carries settings outside the controller and broker sections.
    // Here the value is re-sent every 4 reads when unchanged.
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(),
                                                    QStringLiteral("circuit = IN1 digital input 100\n")),
                                         {}, QStringLiteral("republish_periods = 4\n"))));
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/IN1/state"), "OFF", Wait));
    const qsizetype first = probe.Count();
    // About 20 reads: every fourth is sent again, not every one.
    QThread::msleep(2000);
    const qsizetype again = probe.Count() - first;
    EXPECT_GE(again, 2);
    EXPECT_LE(again, 8);
    EXPECT_EQ(bridge.Terminate(), 0);
}

TEST_F(BridgeTest, ABrokerRestartGetsDiscoveryAndStatesBack) {
    // The bridge comes first; the broker appears on its port later.
    ASSERT_TRUE(broker.Start());
    broker.Stop();
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(),
                                                    QStringLiteral("circuit = OUT2 digital output 5000\n")))));
    ASSERT_TRUE(broker.Restart());
    {
        // In its own scope, so this probe disconnects before the broker is stopped.
        MqttProbe probe(broker.Port());
        ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT2/state"), "OFF", Wait)) << bridge.Err().toStdString();
    }
    broker.Stop(); // a broker without a store: every retained message is gone
    // Changed while the broker is down. The bridge has not read it yet, so the wait below accepts
    // any state, not "ON".
    sim->SetDigital(QStringLiteral("OUT2"), true);
    ASSERT_TRUE(broker.Restart());

    // A subscriber that comes after the restart finds everything retained again
    // (the state as last read: the period is longer than the test waits).
    MqttProbe probe(broker.Port());
    // Each topic here must be delivered to a probe that connected after the restart, from a broker
    // that lost everything. So the bridge must have published all of it again after reconnecting.
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/switch/quelnet_hall/OUT2/config"), Any, Wait))
        << bridge.Err().toStdString();
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/availability"), "online", Wait));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/bridge/status"), "online", Wait));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/OUT2/state"), Any, Wait));
    EXPECT_EQ(bridge.Terminate(), 0);
}

TEST_F(BridgeTest, ACleanStopSaysOfflineAndARemovedCircuitLosesItsEntity) {
    ASSERT_TRUE(broker.Start());
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    MqttProbe probe(broker.Port());
    const QString both = QStringLiteral("circuit = IN1 digital input 200\ncircuit = OUT1 digital output 200\n");
    const QString removed = QStringLiteral("homeassistant/switch/quelnet_hall/OUT1/config");
    {
        BridgeProcess bridge;
        ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(), both))));
        ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/availability"), "online", Wait));
        ASSERT_TRUE(probe.WaitFor(removed, Any, Wait));
        // Taken before Terminate, so the offline messages found must have been sent during the
        // stop.
        const qsizetype mark = probe.Count();
        EXPECT_EQ(bridge.Terminate(), 0);
        EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/availability"), "offline", Wait, mark));
        EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/bridge/status"), "offline", Wait, mark));
    }
    const qsizetype mark = probe.Count();
    BridgeProcess bridge;
    // The same controller without OUT1.
    ASSERT_TRUE(bridge.Start(
        WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(), QStringLiteral("circuit = IN1 digital input 200\n")))));
    // An empty payload on OUT1's configuration topic deletes the retained configuration, and with
    // it the entity.
    EXPECT_TRUE(probe.WaitFor(removed, QByteArray(), Wait, mark)) << bridge.Err().toStdString();
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/binary_sensor/quelnet_hall/IN1/config"), Any, Wait, mark));
    EXPECT_EQ(bridge.Terminate(), 0);
}

TEST_F(BridgeTest, TlsWithACertificateMadeHere) {
    // A certificate authority and a server certificate for 127.0.0.1.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    // A self-signed authority with a key that is not encrypted (-nodes), valid for 2 days.
    ASSERT_TRUE(run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA",
                     "-keyout", "ca.key", "-out", "ca.crt"}));
    ASSERT_TRUE(run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
                     "-out", "server.csr"}));
    // The subjectAltName IP entry names the address the bridge connects to. Verification against
    // an IP address checks that entry.
    ASSERT_TRUE(WriteText(Path("san.ext"), "subjectAltName=IP:127.0.0.1\n"));
    ASSERT_TRUE(run({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                     "-days", "2", "-extfile", "san.ext", "-out", "server.crt"}));

    // Port 0 plain for the probe, port 1 TLS for the bridge.
    ASSERT_TRUE(broker.Start(QStringLiteral("listener %PORT0% 127.0.0.1\nlistener %PORT1% 127.0.0.1\n"
                                            "cafile %1\ncertfile %2\nkeyfile %3\n")
                                 .arg(Path("ca.crt"), Path("server.crt"), Path("server.key")),
                             2));
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    MqttProbe probe(broker.Port(0));
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(),
                                                    QStringLiteral("circuit = IN2 digital input 200\n")),
                                         QStringLiteral("port = %1\nca_file = ca.crt\n").arg(broker.Port(1)))));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/IN2/state"), "OFF", Wait)) << bridge.Err().toStdString();
    EXPECT_EQ(bridge.Terminate(), 0);

    // A broker whose certificate the configured authority did not sign: the
    // log says why the connection fails.
    ASSERT_TRUE(run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Other CA",
                     "-keyout", "other.key", "-out", "other.crt"}));
    BridgeProcess distrustful;
    // Written to other.conf, so the first bridge's configuration file is left as it was.
    ASSERT_TRUE(distrustful.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(),
                                                         QStringLiteral("circuit = IN2 digital input 200\n")),
                                              QStringLiteral("port = %1\nca_file = other.crt\n").arg(broker.Port(1)),
                                              {}, QStringLiteral("other.conf"))));
    QDeadlineTimer deadline(Wait);
    // Wait(100) returns -1 while the process still runs. An exit before the message appears fails
    // the test: a broker that cannot be verified must not end the bridge.
    while (!distrustful.Err().contains(QStringLiteral("certificate verify failed")) && !deadline.hasExpired())
        ASSERT_EQ(distrustful.Wait(100), -1) << "ended: " << distrustful.Err().toStdString();
    EXPECT_TRUE(distrustful.Err().contains(QStringLiteral("certificate verify failed"))) << distrustful.Err().toStdString();
    EXPECT_EQ(distrustful.Terminate(), 0) << distrustful.Err().toStdString();
}

TEST_F(BridgeTest, AWrongBrokerPasswordEndsTheBridgeWithAClearError) {
    ASSERT_TRUE(WriteText(Path("passwd.plain"), ""));
    // -c creates the password file and -b takes the password from the command line. The user
    // "bridge" gets the password "right-one".
    QProcess make;
    make.start(QStringLiteral("mosquitto_passwd"),
               {QStringLiteral("-b"), QStringLiteral("-c"), Path("passwd"), QStringLiteral("bridge"), QStringLiteral("right-one")});
    ASSERT_TRUE(make.waitForFinished(30000) && make.exitCode() == 0);
    ASSERT_TRUE(broker.Start(QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(Path("passwd"))));
    // A password that is not the one stored for the user "bridge".
    ASSERT_TRUE(WriteText(Path("broker.pass"), "Wr0ng-Secret\n"));
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(),
                                                    QStringLiteral("circuit = IN1 digital input 200\n")),
                                         QStringLiteral("user = bridge\npassword_file = broker.pass\n"))));
    // Unlike the TLS failure above, a refused login ends the process with exit status 1 within the
    // wait.
    EXPECT_EQ(bridge.Wait(Wait), 1);
    const QString err = bridge.Err();
    EXPECT_TRUE(err.contains(QStringLiteral("refused the connection"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("not authorised"), Qt::CaseInsensitive) ||
                err.contains(QStringLiteral("password"), Qt::CaseInsensitive))
        << err.toStdString();
    // The password read from broker.pass must not appear in the log.
    EXPECT_FALSE(err.contains(QStringLiteral("Wr0ng-Secret")));
}

// What a service manager hears on its notification socket.
class NotifySocket {
public:
    explicit NotifySocket(const QString& path) : m_path(path) {
        // A datagram socket, like the ones service managers use for notifications. SOCK_CLOEXEC
        // keeps it out of the bridge process the test starts.
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = path.toUtf8();
        // Copies at most sizeof sun_path - 1 bytes. addr was zeroed, so the path always stays
        // null-terminated; a longer path is cut short.
        std::memcpy(addr.sun_path, p.constData(), std::min<size_t>(size_t(p.size()), sizeof addr.sun_path - 1));
        m_bound = bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~NotifySocket() { close(m_fd); }
    bool Bound() const { return m_bound; }
    // Collects datagrams until one holds `line` (true) or the time is up.
    bool WaitFor(const QByteArray& line, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            for (const QByteArray& m : m_heard)
                if (m.split('\n').contains(line))
                    return true;
            pollfd p{m_fd, POLLIN, 0};
            // Waits at least 1 ms, even when the deadline is almost due. A time-out or an error
            // goes back to the loop, which checks the deadline again.
            if (poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
                continue;
            char buffer[4096];
            // A datagram longer than 4096 bytes is cut to 4096.
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0)
                m_heard << QByteArray(buffer, int(n));
        }
        return false;
    }

private:
    QString m_path;
    int m_fd = -1;
    bool m_bound = false;
    // Every datagram received during the object's lifetime, in the order it arrived.
    QList<QByteArray> m_heard;
};

TEST_F(BridgeTest, TellsTheServiceManagerReadyAliveAndStopping) {
    ASSERT_TRUE(broker.Start());
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    NotifySocket notify(Path("notify"));
    ASSERT_TRUE(notify.Bound());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NOTIFY_SOCKET"), Path("notify"));
    // A watchdog interval of 400000 µs, 400 ms, so WATCHDOG=1 must come well within the wait.
    env.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("400000"));
    // Having JOURNAL_STREAM set is what this test expects to make the bridge prefix its log lines
    // with a priority.
    env.insert(QStringLiteral("JOURNAL_STREAM"), QStringLiteral("8:1"));
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.Start(WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(),
                                                    QStringLiteral("circuit = IN1 digital input 200\n"))),
                             {}, env));
    EXPECT_TRUE(notify.WaitFor("READY=1", Wait));
    EXPECT_TRUE(notify.WaitFor("WATCHDOG=1", Wait));
    EXPECT_EQ(bridge.Terminate(), 0);
    // Checked after Terminate: STOPPING=1 must have been sent while the process was stopping.
    EXPECT_TRUE(notify.WaitFor("STOPPING=1", Wait));
    // Under the journal every line starts with its priority.
    const QStringList lines = bridge.Err().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^<[3-7]>")).match(line).hasMatch()) << line.toStdString();
}

// The installed configuration names no controller: the service is running and
// ready (not failed, not restarted over and over), says why once, feeds the
// watchdog, publishes nothing and stops cleanly.
TEST_F(BridgeTest, WithNoControllerConfiguredTheServiceWaitsQuietly) {
    ASSERT_TRUE(broker.Start());
    MqttProbe probe(broker.Port());
    NotifySocket notify(Path("notify"));
    ASSERT_TRUE(notify.Bound());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NOTIFY_SOCKET"), Path("notify"));
    env.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("400000"));
    BridgeProcess bridge;
    // A configuration with no controller section.
    ASSERT_TRUE(bridge.Start(WriteConfig(QString()), {}, env));
    ASSERT_TRUE(notify.WaitFor("READY=1", Wait)) << bridge.Err().toStdString();
    // The STATUS line holds the configuration's path, bridge.conf in the test directory, which is
    // the file WriteConfig writes when no name is given.
    EXPECT_TRUE(notify.WaitFor(
        "STATUS=" + Path("bridge.conf").toUtf8() +
            ": no controller configured; waiting, publishing nothing (add a [controller] section and reload or "
            "restart the bridge)",
        Wait));
    EXPECT_TRUE(notify.WaitFor("WATCHDOG=1", Wait));
    // -1 means the process was still running after 1.5 s.
    EXPECT_EQ(bridge.Wait(1500), -1) << "ended instead of waiting";
    // Nothing at all was published, not even the bridge's status.
    EXPECT_EQ(probe.Count(), 0);
    const QString err = bridge.Err();
    // Exactly one newline means exactly one log line: the reason is written once, not again with
    // every watchdog notification.
    EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("no controller configured; waiting"))) << err.toStdString();

    // The configuration edited and reloaded (systemctl reload): it polls.
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    // Overwrites the same bridge.conf that the running bridge was started with.
    WriteConfig(Controller(QStringLiteral("hall"), sim->TcpPort(), QStringLiteral("circuit = IN1 digital input 200\n")));
    // SIGHUP makes the bridge read the configuration again without restarting it.
    ASSERT_EQ(::kill(pid_t(bridge.Pid()), SIGHUP), 0);
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/availability"), "online", Wait)) << bridge.Err().toStdString();
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/IN1/state"), "OFF", Wait));
    EXPECT_EQ(bridge.Terminate(), 0);
    EXPECT_TRUE(notify.WaitFor("STOPPING=1", Wait));
}

// systemctl reload (SIGHUP) reads the configuration again: a controller added
// starts; one removed stops, and its states, availability and entities are
// cleared; a circuit taken from a controller loses its entity and state; a
// controller left as it was polls on without going offline. A configuration
// with faults is refused, with the reason in the log, and the running one
// goes on.
TEST_F(BridgeTest, AReloadAppliesTheNewConfigurationAndRefusesAFaultyOne) {
    ASSERT_TRUE(broker.Start());
    auto hall = StartSim(0, QStringLiteral("S0000001"));
    auto yard = StartSim(0, QStringLiteral("S0000002"));
    auto gate = StartSim(0, QStringLiteral("S0000003"));
    ASSERT_TRUE(hall && yard && gate);
    MqttProbe probe(broker.Port());
    const QString in = QStringLiteral("circuit = IN1 digital input 200\n");
    const QString inOut = in + QStringLiteral("circuit = OUT1 digital output 200\n");
    // Builds a controller section from a name and the port of one of the simulators.
    const auto controller = [&](const char* name, const std::unique_ptr<sim::SimThread>& sim, const QString& circuits) {
        return Controller(QString::fromLatin1(name), sim->TcpPort(), circuits);
    };
    BridgeProcess bridge;
    // The path is kept so that a faulty configuration can be written over this file later.
    const QString config = WriteConfig(controller("hall", hall, in) + controller("yard", yard, inOut));
    ASSERT_TRUE(bridge.Start(config));
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/IN1/state"), "OFF", Wait)) << bridge.Err().toStdString();
    ASSERT_TRUE(probe.WaitFor(QStringLiteral("quelnet/yard/OUT1/state"), "OFF", Wait));
    // ASSERT_EQ inside the lambda returns only from the lambda, so a failed kill marks the test
    // failed but does not stop it.
    const auto reload = [&] { ASSERT_EQ(::kill(pid_t(bridge.Pid()), SIGHUP), 0); };

    qsizetype mark = probe.Count();
    // Adds gate and takes OUT1 from yard. hall stays exactly as it was.
    WriteConfig(controller("hall", hall, in) + controller("yard", yard, in) + controller("gate", gate, in));
    reload();
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/gate/availability"), "online", Wait, mark))
        << bridge.Err().toStdString();
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/binary_sensor/quelnet_gate/IN1/config"), Any, Wait, mark));
    // Empty payloads: yard's OUT1 loses its retained configuration and its retained state.
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("homeassistant/switch/quelnet_yard/OUT1/config"), QByteArray(), Wait, mark));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/yard/OUT1/state"), QByteArray(), Wait, mark));
    hall->SetDigital(QStringLiteral("IN1"), true);
    // hall was left as it was and must go on reporting changes after the reload.
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/IN1/state"), "ON", Wait, mark));

    mark = probe.Count();
    // Drops gate, which must have its availability, state and entity cleared with empty payloads.
    WriteConfig(controller("hall", hall, in) + controller("yard", yard, in));
    reload();
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/gate/availability"), QByteArray(), Wait, mark));
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/gate/IN1/state"), QByteArray(), Wait, mark));
    EXPECT_TRUE(
        probe.WaitFor(QStringLiteral("homeassistant/binary_sensor/quelnet_gate/IN1/config"), QByteArray(), Wait, mark));

    mark = probe.Count();
    // An unclosed section header makes the configuration faulty.
    ASSERT_TRUE(WriteText(config, "[controller hall\n"));
    reload();
    // Polls the log for the refusal, up to 200 × 25 ms = 5 s.
    for (int i = 0; i < 200 && !bridge.Err().contains(QStringLiteral("configuration not reloaded")); ++i)
        QThread::msleep(25);
    EXPECT_TRUE(bridge.Err().contains(QStringLiteral("configuration not reloaded"))) << bridge.Err().toStdString();
    // The running configuration goes on: hall's change must still be published after the refused
    // reload.
    hall->SetDigital(QStringLiteral("IN1"), false);
    EXPECT_TRUE(probe.WaitFor(QStringLiteral("quelnet/hall/IN1/state"), "OFF", Wait, mark));

    // Goes through the probe's whole history: every availability message for hall, across all
    // three reloads, must be "online".
    for (const MqttMessage& m : probe.Messages())
        EXPECT_FALSE(m.topic == QStringLiteral("quelnet/hall/availability") && m.payload != "online")
            << "the unchanged controller went " << m.payload.toStdString();
    EXPECT_EQ(bridge.Terminate(), 0);
}

} // namespace
} // namespace quelnet::test
