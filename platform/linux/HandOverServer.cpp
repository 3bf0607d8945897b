#include "linux/HandOverServer.h"

#include "AppError.h"
#include "Log.h"

#include <QChildEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <functional>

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
        if (m_connections >= m_limits.maxConnections) {
            engine::logError(QStringLiteral("single instance: too many hand-overs at once, one closed"));
            drop(socket);
            continue;
        }
        serve(socket);
    }
}

// Reads one framed message from a connection of a later start, confirms it and closes.
void HandOverServer::serve(QLocalSocket* socket) {
    ++m_connections;
    QObject::connect(socket, &QObject::destroyed, m_server.get(), [this] { --m_connections; });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // One deadline for the whole message, so a start that sends a little at a time cannot hold
    // its connection longer than one that sends nothing.
    QTimer::singleShot(m_limits.messageDeadline, socket, [socket] {
        engine::logError(QStringLiteral("single instance: hand-over not complete in time, closed"));
        drop(socket);
    });
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, handOvers = m_handOvers] {
        buffer->append(socket->readAll());
        if (buffer->size() < 4) return;
        const quint32 length = qFromBigEndian<quint32>(buffer->constData());
        if (length > kMaxMessageBytes) {
            engine::logError(QStringLiteral("single instance: hand-over too long, dropped"));
            drop(socket);
            return;
        }
        if (buffer->size() < 4 + static_cast<qsizetype>(length)) return;
        handOvers.push(QString::fromUtf8(buffer->mid(4, length)));
        buffer->clear();
        socket->write(&kConfirmation, 1);
        socket->disconnectFromServer();
    });
}

} // namespace platform::linux
