/*
 * Wraps one libmosquitto client. The constructor sets the callbacks with this object as user data,
 * and Start sets the will, credentials and TLS before launching NetworkLoop. NetworkLoop connects,
 * runs the library loop, and reconnects after growing pauses until it is stopped or refused.
 * Publish keeps retained payloads so that OnConnect can replay them, with the subscriptions and
 * "online", before m_connected is set. Stop sends the final messages, waits for the
 * acknowledgments OnPublish records, disconnects and joins the thread.
 */
#include "bridge/MqttLink.h"

#include "bridge/Log.h"

#include <mosquitto.h>

#include <chrono>

namespace quelnet::bridge {

namespace {

// QoS 1 for publications, subscriptions and the will, so the broker acknowledges each publication
// and OnPublish can report it to Stop.
constexpr int Qos = 1;
// Pause between connection attempts: 1 s, doubling up to 30 s.
constexpr unsigned ReconnectFirstS = 1, ReconnectMaxS = 30;

// A function-local static in the constructor: the library is initialised once, before the first
// client, and cleaned up at program exit.
struct LibraryInit {
    LibraryInit() { mosquitto_lib_init(); }
    ~LibraryInit() { mosquitto_lib_cleanup(); }
};

QByteArray Utf8(const QString& s) {
    return s.toUtf8();
}

} // namespace

MqttLink::MqttLink(const BrokerConfig& broker, const QString& willTopic) : m_broker(broker), m_will(willTopic) {
    static LibraryInit init;
    // Clean session; this object is the user data through which the static callbacks find it.
    m_mosq = mosquitto_new(Utf8(broker.clientId).constData(), true, this);
    mosquitto_connect_callback_set(m_mosq, &MqttLink::OnConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttLink::OnDisconnect);
    mosquitto_message_callback_set(m_mosq, &MqttLink::OnMessage);
    mosquitto_publish_callback_set(m_mosq, &MqttLink::OnPublish);
    mosquitto_log_callback_set(m_mosq, &MqttLink::OnLog);
}

// The network thread is stopped before the client is destroyed, so the loop never runs on a freed
// client.
MqttLink::~MqttLink() {
    StopNetwork();
    mosquitto_destroy(m_mosq);
}

// The pattern is kept for OnConnect to subscribe on every connection, and is subscribed at once
// only when already connected.
void MqttLink::Subscribe(const QString& pattern) {
    std::lock_guard lock(m_mutex);
    m_subscriptions << pattern;
    if (m_connected)
        mosquitto_subscribe(m_mosq, nullptr, Utf8(pattern).constData(), Qos);
}

// The will must be set before connecting; 7 is the length of "offline". Credentials are set only
// when either is given, with an empty one passed as null.
bool MqttLink::Start(QString* why) {
    const QByteArray will = Utf8(m_will);
    mosquitto_will_set(m_mosq, will.constData(), 7, "offline", Qos, true);
    if (!m_broker.user.isEmpty() || !m_broker.password.isEmpty()) {
        const QByteArray user = Utf8(m_broker.user), pass = Utf8(m_broker.password);
        mosquitto_username_pw_set(m_mosq, user.isEmpty() ? nullptr : user.constData(),
                                  m_broker.password.isEmpty() ? nullptr : pass.constData());
    }
    // TLS is used only when a CA file is set; the certificate and key are optional. On failure the
    // network thread is not started.
    if (!m_broker.caFile.isEmpty()) {
        const QByteArray ca = Utf8(m_broker.caFile), cert = Utf8(m_broker.certFile), key = Utf8(m_broker.keyFile);
        const int rc = mosquitto_tls_set(m_mosq, ca.constData(), nullptr, cert.isEmpty() ? nullptr : cert.constData(),
                                         key.isEmpty() ? nullptr : key.constData(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *why = QStringLiteral("TLS settings refused: ") + QString::fromUtf8(mosquitto_strerror(rc));
            return false;
        }
    }
    // Publishing threads hand their packets to this thread's loop.
    mosquitto_threaded_set(m_mosq, true);
    m_network = std::thread([this] { NetworkLoop(); });
    return true;
}

// m_stopping is set under m_sleepMutex, so a pause in NetworkLoop cannot miss the notify. A second
// call joins nothing.
void MqttLink::StopNetwork() {
    {
        std::lock_guard lock(m_sleepMutex); // a pause under way sees it
        m_stopping = true;
    }
    m_sleep.notify_all();
    if (m_network.joinable())
        m_network.join();
}

// Only a line different from the last one is logged. OnConnect clears the last line, so a fault
// that returns after a connection is logged again.
void MqttLink::LogOnce(const QString& line) {
    {
        std::lock_guard lock(m_logMutex);
        if (line == m_lastLibraryError)
            return;
        m_lastLibraryError = line;
    }
    LogWarning(line);
}

// The first attempt connects and later ones reconnect. The inner loop runs until the connection
// ends or a stop, and a refusal ends the outer loop for good.
void MqttLink::NetworkLoop() {
    const QByteArray host = Utf8(m_broker.host);
    unsigned pauseS = ReconnectFirstS;
    bool first = true;
    while (!m_stopping && !m_refused) {
        const int rc = first ? mosquitto_connect_async(m_mosq, host.constData(), m_broker.port, m_broker.keepaliveS)
                             : mosquitto_reconnect_async(m_mosq);
        first = false;
        if (rc == MOSQ_ERR_SUCCESS) {
            // Until the connection ends; the time-out bounds how long a stop waits.
            while (!m_stopping && mosquitto_loop(m_mosq, 200, 1) == MOSQ_ERR_SUCCESS) {
            }
        } else {
            LogOnce(QStringLiteral("broker %1:%2 not reachable (%3); trying again")
                        .arg(m_broker.host)
                        .arg(m_broker.port)
                        .arg(QString::fromUtf8(mosquitto_strerror(rc))));
        }
        // m_connected is cleared under m_mutex in case no disconnect callback did so.
        if (m_connected) {
            std::lock_guard lock(m_mutex);
            m_connected = false;
        }
        // The pauses run 1, 2, 4, 8, 16, 30, 30 s. Once a connection has been accepted, the next
        // outage starts again at 1 s.
        if (m_hadSession) {
            m_hadSession = false;
            pauseS = ReconnectFirstS;
        }
        if (m_stopping || m_refused)
            break;
        std::unique_lock lock(m_sleepMutex);
        m_sleep.wait_for(lock, std::chrono::seconds(pauseS), [this] { return bool(m_stopping); });
        pauseS = std::min(pauseS * 2, ReconnectMaxS);
    }
}

// The caller holds m_mutex. `mid` receives the message id when Stop needs to wait for its
// acknowledgment.
void MqttLink::SendLocked(const QString& topic, const QByteArray& payload, bool retain, int* mid) {
    const QByteArray t = Utf8(topic);
    mosquitto_publish(m_mosq, mid, t.constData(), int(payload.size()), payload.constData(), Qos, retain);
}

// Only the latest retained payload per topic is kept, and m_order records first arrival. Messages
// that are not retained are dropped while disconnected.
void MqttLink::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    std::lock_guard lock(m_mutex);
    if (retain) {
        if (!m_retained.contains(topic))
            m_order << topic;
        m_retained.insert(topic, payload);
    }
    if (m_connected)
        SendLocked(topic, payload, retain, nullptr);
}

QString MqttLink::RefusedText() const {
    return QStringLiteral("the broker %1:%2 refused the connection: %3")
        .arg(m_broker.host)
        .arg(m_broker.port)
        .arg(QString::fromUtf8(mosquitto_connack_string(m_refusedCode)));
}

void MqttLink::OnConnect(mosquitto* mosq, void* obj, int rc) {
    auto* self = static_cast<MqttLink*>(obj);
    // Refusals other than 3 set m_refused and disconnect, so NetworkLoop stops; 3 only logs, and
    // attempts go on.
    if (rc != 0) {
        // 3 (server unavailable) passes; the others will not change by trying.
        if (rc != 3) {
            self->m_refusedCode = rc;
            self->m_refused = true;
            mosquitto_disconnect(mosq);
        } else {
            self->LogOnce(QStringLiteral("broker unavailable; trying again"));
        }
        return;
    }
    {
        // The replay and m_connected change under m_mutex, so a Publish from another thread waits
        // and is sent after the replay, never lost or reordered before it. onConnected runs after
        // the lock is released.
        std::lock_guard lock(self->m_mutex);
        LogInfo(QStringLiteral("connected to the broker %1:%2").arg(self->m_broker.host).arg(self->m_broker.port));
        self->m_loggedDown = false;
        self->m_hadSession = true;
        {
            std::lock_guard log(self->m_logMutex);
            self->m_lastLibraryError.clear();
        }
        for (const QString& s : self->m_subscriptions)
            mosquitto_subscribe(mosq, nullptr, Utf8(s).constData(), Qos);
        self->SendLocked(self->m_will, "online", true, nullptr);
        for (const QString& topic : self->m_order)
            self->SendLocked(topic, self->m_retained.value(topic), true, nullptr);
        self->m_connected = true;
    }
    if (self->onConnected)
        self->onConnected();
}

// rc 0 is a requested disconnect and is not logged. An outage is logged once, until OnConnect
// resets m_loggedDown.
void MqttLink::OnDisconnect(mosquitto*, void* obj, int rc) {
    auto* self = static_cast<MqttLink*>(obj);
    std::lock_guard lock(self->m_mutex);
    self->m_connected = false;
    if (rc != 0 && !self->m_loggedDown && !self->m_refused) {
        LogWarning(QStringLiteral("no connection to the broker %1:%2 (%3); trying again")
                       .arg(self->m_broker.host)
                       .arg(self->m_broker.port)
                       .arg(QString::fromUtf8(mosquitto_strerror(rc))));
        self->m_loggedDown = true;
    }
}

// The payload is copied into a QByteArray before onMessage sees it.
void MqttLink::OnMessage(mosquitto*, void* obj, const mosquitto_message* msg) {
    auto* self = static_cast<MqttLink*>(obj);
    if (self->onMessage)
        self->onMessage(QString::fromUtf8(msg->topic),
                        QByteArray(static_cast<const char*>(msg->payload), msg->payloadlen), msg->retain);
}

void MqttLink::OnLog(mosquitto*, void* obj, int level, const char* text) {
    // The library's own errors say why a connection fails (a certificate
    // that does not verify, ...); the rest is its chatter.
    if (level & MOSQ_LOG_ERR)
        static_cast<MqttLink*>(obj)->LogOnce(QStringLiteral("broker connection: ") + QString::fromUtf8(text));
}

// Ids not waited on by Stop are not in m_pending, so erasing them does nothing.
void MqttLink::OnPublish(mosquitto*, void* obj, int mid) {
    auto* self = static_cast<MqttLink*>(obj);
    std::lock_guard lock(self->m_ackMutex);
    self->m_pending.erase(mid);
    self->m_acked.notify_all();
}

// The messages are sent while m_ackMutex is held, so an acknowledgment cannot reach OnPublish
// before its id is in m_pending. When not connected, nothing is sent and the wait ends at once.
void MqttLink::Stop(const QList<std::pair<QString, QByteArray>>& last, int waitMs) {
    {
        std::lock_guard lock(m_mutex);
        if (m_connected) {
            std::lock_guard ack(m_ackMutex);
            auto send = [&](const QString& topic, const QByteArray& payload) {
                int mid = 0;
                SendLocked(topic, payload, true, &mid);
                m_pending.insert(mid);
            };
            for (const auto& [topic, payload] : last)
                send(topic, payload);
            send(m_will, "offline");
        }
    }
    {
        std::unique_lock ack(m_ackMutex);
        m_acked.wait_for(ack, std::chrono::milliseconds(waitMs), [this] { return m_pending.empty(); });
    }
    // The network thread sends the goodbye; then the broker keeps the will to itself.
    mosquitto_disconnect(m_mosq);
    // m_connected is polled for up to 50 × 20 ms = 1 s to drop after the disconnect, and then the
    // network thread is stopped.
    for (int i = 0; i < 50 && m_connected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    StopNetwork();
}

} // namespace quelnet::bridge
