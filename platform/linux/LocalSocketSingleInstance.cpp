#include "linux/LocalSocketSingleInstance.h"

#include "AppError.h"
#include "Log.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

namespace platform::linux {
namespace {

constexpr char kConfirmation = '\x06';

// Reads one framed message from a connection of a later start, confirms it and closes.
void serveConnection(QLocalSocket* socket, const engine::Stream<QString>& handOvers) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, handOvers] {
        buffer->append(socket->readAll());
        if (buffer->size() < 4) return;
        const quint32 length = qFromBigEndian<quint32>(buffer->constData());
        if (length > LocalSocketSingleInstance::kMaxMessageBytes) {
            engine::logError(QStringLiteral("single instance: hand-over too long, dropped"));
            socket->abort();
            return;
        }
        if (buffer->size() < 4 + static_cast<qsizetype>(length)) return;
        handOvers.push(QString::fromUtf8(buffer->mid(4, length)));
        buffer->clear();
        socket->write(&kConfirmation, 1);
        socket->disconnectFromServer();
    });
}

} // namespace

LocalSocketSingleInstance::LocalSocketSingleInstance(QString socketPath) : m_socketPath(std::move(socketPath)) {}

LocalSocketSingleInstance::~LocalSocketSingleInstance() {
    if (m_server) m_server->close();
}

QString LocalSocketSingleInstance::defaultSocketPath(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + name +
           QStringLiteral(".instance");
}

bool LocalSocketSingleInstance::claim() {
    if (m_server) return true;
    auto lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    // Only a lock whose process is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) return false;
        throw engine::AppError(QStringLiteral("Cannot create the instance lock ") + m_socketPath +
                               QStringLiteral(".lock"));
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket file left here belongs to a dead instance.
    QLocalServer::removeServer(m_socketPath);
    if (!server->listen(m_socketPath))
        throw engine::AppError(QStringLiteral("Cannot listen on ") + m_socketPath + QStringLiteral(": ") +
                               server->errorString());
    m_lock = std::move(lock);
    m_server = std::move(server);
    acceptConnections();
    return true;
}

void LocalSocketSingleInstance::acceptConnections() {
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) serveConnection(socket, m_handOvers);
    });
}

bool LocalSocketSingleInstance::handOver(const QString& text, std::chrono::milliseconds timeout) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > kMaxMessageBytes) return false;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), frame.data());
    frame += utf8;

    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    // The first instance may hold the lock but not listen yet: retry until the deadline.
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    socket.write(frame);
    if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    return socket.read(1) == QByteArray(1, kConfirmation);
}

} // namespace platform::linux
