#include "linux/HandOverServer.h"

#include "linux/HandOverFrame.h"

#include "AppError.h"
#include "Log.h"

#include <QChildEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

#include <sys/socket.h>

namespace platform::linux {
namespace {

constexpr std::chrono::milliseconds kListenRetryInterval(250);

// When an accept fails, QLocalServer closes itself and tells no one; the only trace is its
// socket notifier, a child of the server, going away. A removed child is the cue to look.
class WatchedLocalServer final : public QLocalServer {
public:
    explicit WatchedLocalServer(std::function<void()> onChildRemoved) : m_onChildRemoved(std::move(onChildRemoved)) {}

protected:
    void childEvent(QChildEvent* event) override {
        QLocalServer::childEvent(event);
        if (event->removed()) m_onChildRemoved();
    }

private:
    std::function<void()> m_onChildRemoved;
};

void drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

qint64 peerProcess(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return credentials.pid;
}

} // namespace

HandOverServer::HandOverServer(QString socketPath, HandOverLimits limits, engine::Stream<QString> handOvers)
    : m_socketPath(std::move(socketPath)), m_limits(limits), m_handOvers(std::move(handOvers)),
      m_server(std::make_unique<WatchedLocalServer>([this] {
          if (!m_server->isListening()) listenAgain();
      })) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { acceptConnections(); });
}

HandOverServer::~HandOverServer() = default;

void HandOverServer::listen() {
    if (!tryListen())
        throw engine::AppError(QStringLiteral("Cannot listen on ") + m_socketPath + QStringLiteral(": ") +
                               m_server->errorString());
}

bool HandOverServer::tryListen() {
    // The instance lock is ours, so a socket file left here belongs to a dead instance.
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

void HandOverServer::listenAgain() {
    if (m_isRetrying) return;
    m_isRetrying = true;
    engine::logError(QStringLiteral("single instance: stopped listening (") + m_server->errorString() +
                     QStringLiteral("), listening again"));
    retryListenLater();
}

// Out of file descriptors a new socket fails as well, so this keeps trying until some are free.
void HandOverServer::retryListenLater() {
    QTimer::singleShot(kListenRetryInterval, m_server.get(), [this] {
        if (!tryListen()) {
            retryListenLater();
            return;
        }
        m_isRetrying = false;
        engine::logInfo(QStringLiteral("single instance: listening again"));
    });
}

void HandOverServer::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const qint64 peer = peerProcess(*socket);
        if (std::ssize(m_connections) >= m_limits.maxConnections && !makeRoomFor(peer)) {
            engine::logError(QStringLiteral("single instance: too many hand-overs at once, one closed"));
            drop(socket);
            continue;
        }
        serve(socket, peer);
    }
}

// Closes the oldest unanswered connection of the process holding the most, when the newcomer's
// process holds fewer even once it is in.
bool HandOverServer::makeRoomFor(qint64 peer) {
    std::map<qint64, int> held;
    for (const Connection& connection : m_connections) ++held[connection.peer];
    const auto most = std::max_element(held.begin(), held.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == held.end() || held[peer] + 1 >= most->second) return false;
    const auto oldest = std::find_if(m_connections.begin(), m_connections.end(), [&](const Connection& c) {
        return c.peer == most->first && !c.answered;
    });
    if (oldest == m_connections.end()) return false;
    engine::logError(QStringLiteral("single instance: a process holds too many hand-overs, its oldest closed"));
    QLocalSocket* socket = oldest->socket;
    m_connections.erase(oldest);  // the place is free now, not once the socket is gone
    drop(socket);
    return true;
}

// Reads one framed message from a connection of a later start, confirms it and closes.
void HandOverServer::serve(QLocalSocket* socket, qint64 peer) {
    m_connections.push_back(Connection{socket, peer});
    QObject::connect(socket, &QObject::destroyed, m_server.get(), [this, socket] {
        std::erase_if(m_connections, [socket](const Connection& c) { return c.socket == socket; });
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // One deadline for the whole message, so a start that sends a little at a time cannot hold
    // its connection longer than one that sends nothing.
    QTimer::singleShot(m_limits.messageDeadline, socket, [socket] {
        engine::logError(QStringLiteral("single instance: hand-over not complete in time, closed"));
        drop(socket);
    });
    auto frame = std::make_shared<HandOverFrameReader>(kMaxMessageBytes);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, frame] {
        switch (frame->append(socket->readAll())) {
        case HandOverFrameReader::Status::incomplete:
        case HandOverFrameReader::Status::finished:
            return;
        case HandOverFrameReader::Status::tooLong:
            engine::logError(QStringLiteral("single instance: hand-over too long, dropped"));
            drop(socket);
            return;
        case HandOverFrameReader::Status::complete: {
            const auto connection = std::find_if(m_connections.begin(), m_connections.end(),
                                                 [socket](const Connection& c) { return c.socket == socket; });
            if (connection != m_connections.end()) connection->answered = true;
            m_handOvers.push(frame->message());
            socket->write(&kConfirmation, 1);
            socket->disconnectFromServer();
            return;
        }
        }
    });
}

} // namespace platform::linux
