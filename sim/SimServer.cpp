/*
 * Serves a simulated controller on two listeners bound to the configured address: a TCP server for
 * the control protocol, skipped for Generation::Old, and an HTTP server. Each accepted TCP socket
 * becomes a SimSession that shares the controller, faults, traffic counters and limits. A session
 * can ask for a restart; the server then closes everything, and a single-shot timer listens again
 * after the configured delay, retrying every second while a port is still taken. Each DataFlash
 * page write restarts a half-second debounce timer, so a burst of writes is saved to the file
 * once, and Stop or a restart writes a pending save at once. Listen starts the optional demo, and
 * only on its first success.
 */
#include "sim/SimServer.h"

#include "sim/SimController.h"
#include "sim/SimDemo.h"
#include "sim/SimHttpServer.h"
#include "sim/SimSession.h"
#include "sim/SimTraffic.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace quelnet::sim {

namespace {
constexpr int SaveDelayMs = 500;    // DataFlash file written this long after the last page write
constexpr int ListenRetryMs = 1000; // a port still taken after a restart is tried again
} // namespace

SimServer::SimServer(const SimConfig& config, SimController& controller, SimFaults& faults,
                     SimTraffic& traffic, QObject* parent)
    : QObject(parent), m_config(config), m_controller(controller), m_faults(faults), m_traffic(traffic),
      m_tcp(new QTcpServer(this)), m_http(new SimHttpServer(controller, traffic, config.limits, this)),
      m_saveTimer(new QTimer(this)), m_restartTimer(new QTimer(this)) {
    // The configured ports may be 0, letting the system choose; after each successful listen these
    // members take the bound ports, so ListenAgain comes back on the same ones.
    m_tcpPort = config.tcpPort;
    m_httpPort = config.httpPort;
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(SaveDelayMs);
    m_restartTimer->setSingleShot(true);
    connect(m_tcp, &QTcpServer::newConnection, this, &SimServer::OnNewConnection);
    connect(m_saveTimer, &QTimer::timeout, this, &SimServer::SaveFlash);
    connect(m_restartTimer, &QTimer::timeout, this, &SimServer::ListenAgain);
}

SimServer::~SimServer() {
    Stop();
}

bool SimServer::Listen(QString* error) {
    if (!ListenBoth(error))
        return false;
    // Only Listen starts the demo, and ListenAgain calls ListenBoth directly, so a restart never
    // starts a second demo; the demo is parented to the server.
    if (m_config.demo && !m_demoStarted) {
        m_demoStarted = true;
        (new SimDemo(m_controller, this))->Start();
    }
    return true;
}

bool SimServer::ListenBoth(QString* error) {
    // Old controllers have no control-protocol port, so only HTTP is opened and the TCP port reads
    // as 0.
    if (m_config.generation != Generation::Old) {
        if (!m_tcp->listen(m_config.bindAddress, m_tcpPort)) {
            *error = QString("cannot listen for the control protocol on %1:%2: %3")
                         .arg(m_config.bindAddress.toString())
                         .arg(m_tcpPort)
                         .arg(m_tcp->errorString());
            return false;
        }
        m_tcpPort = m_tcp->serverPort();
    } else {
        m_tcpPort = 0;
    }
    if (!m_http->Listen(m_config.bindAddress, m_httpPort, error)) {
        // The TCP listener is closed again so that a failed call never leaves the server half up;
        // `error` was filled by the HTTP server.
        m_tcp->close();
        return false;
    }
    m_httpPort = m_http->Port();
    // Set only once both listeners are up; Restart ignores requests while this is false.
    m_listening = true;
    return true;
}

void SimServer::Stop() {
    m_restartTimer->stop();
    CloseAll();
    // A save still waiting on the timer is written now, because a stopped or destroyed timer would
    // never fire it.
    if (m_saveTimer->isActive())
        SaveFlash();
}

void SimServer::CloseAll() {
    m_listening = false;
    m_tcp->close();
    m_http->Close();
    // Sessions can be deleted on their own, so the QPointers can be null and are skipped.
    for (const QPointer<SimSession>& s : std::as_const(m_sessions))
        if (s)
            s->Close();
    m_sessions.clear();
}

void SimServer::OnNewConnection() {
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        // Dropping the nulled pointers first keeps sessions that have already gone out of the
        // count.
        m_sessions.removeAll(nullptr);
        // With maxConnections 2 and two live sessions, a third socket is aborted and counted as
        // refused; the loop then goes on to the next pending socket.
        if (m_sessions.size() >= m_config.limits.maxConnections) {
            if (m_config.verbose)
                SimLog(QString("connection refused: %1 open already").arg(m_sessions.size()));
            m_traffic.ConnectionRefused();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const SimSession::Context context{m_controller, m_faults, m_traffic, m_config.limits,
                                          m_config.verbose};
        auto* session = new SimSession(socket, context, m_traffic.Connections() + 1, this);
        m_sessions.append(session);
        connect(session, &SimSession::RestartRequested, this, &SimServer::Restart);
        // start() on a running timer starts it over, so only the last write of a burst leads to a
        // save, and only when a flash file is configured.
        connect(session, &SimSession::FlashWritten, this, [this] {
            if (!m_config.flashFile.isEmpty())
                m_saveTimer->start();
        });
    }
}

// A restarting controller drops every connection and is unreachable until it is up again.
void SimServer::Restart() {
    // While the server is down, a further restart request, such as one from another session, does
    // nothing.
    if (!m_listening)
        return;
    // Down first, then counted, then the links close: whoever sees its link
    // go down (a test on another thread) finds the restart counted, and a
    // count of it never comes with the listening of before.
    m_listening = false;
    ++m_restarts;
    CloseAll();
    if (m_saveTimer->isActive())
        SaveFlash();
    if (m_config.verbose)
        SimLog(QString("restarting: listening again in %1 ms").arg(m_config.restartDelayMs));
    // A negative delay is clamped to 0; even then the listen happens from the event loop, not
    // inside this call.
    m_restartTimer->start(qMax(0, m_config.restartDelayMs));
}

void SimServer::ListenAgain() {
    QString error;
    if (ListenBoth(&error)) {
        if (m_config.verbose)
            SimLog("restarted");
        return;
    }
    m_tcp->close();
    SimLog(error + "; trying again");
    // m_listening stays false until both ports are taken, so restart requests are ignored during
    // the retries.
    m_restartTimer->start(ListenRetryMs);
}

void SimServer::SaveFlash() {
    // Stopping the timer here keeps a save made by Stop or Restart from being repeated when the
    // timer would have fired.
    m_saveTimer->stop();
    if (m_config.flashFile.isEmpty())
        return;
    QString error;
    // A failed save is only logged; the next page write starts the timer again and so tries once
    // more.
    if (!m_controller.SaveFlash(m_config.flashFile, &error))
        SimLog(error);
    else if (m_config.verbose)
        SimLog("DataFlash saved to " + m_config.flashFile);
}

} // namespace quelnet::sim
