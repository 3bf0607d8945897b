#include "linux/LocalSocketSingleInstance.h"

#include "AppError.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

namespace platform::linux {

LocalSocketSingleInstance::LocalSocketSingleInstance(QString socketPath, HandOverLimits limits)
    : m_socketPath(std::move(socketPath)), m_limits(limits) {}

LocalSocketSingleInstance::~LocalSocketSingleInstance() = default;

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
        if (lock->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            if (lock->getLockInfo(&pid, nullptr, nullptr)) m_peer = pid;
            return false;
        }
        throw engine::AppError(QStringLiteral("Cannot create the instance lock ") + m_socketPath +
                               QStringLiteral(".lock"));
    }
    auto server = std::make_unique<HandOverServer>(m_socketPath, m_limits, m_handOvers);
    server->listen();
    m_lock = std::move(lock);
    m_server = std::move(server);
    return true;
}

bool LocalSocketSingleInstance::handOver(const QString& text, HandOverWait wait) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > kMaxMessageBytes) return false;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), frame.data());
    frame += utf8;

    const auto remaining = [](const QDeadlineTimer& deadline) {
        return static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
    };
    const QDeadlineTimer reach(wait.reach);
    // The first instance may hold the lock but not listen yet, and it closes a connection it has
    // no place for before reading a byte of it: try again until the deadline.
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(remaining(reach)) && socket.write(frame) == frame.size() &&
            socket.waitForBytesWritten(remaining(reach))) {
            // The message is with a listening instance: it answers once its loop reads it.
            const QDeadlineTimer answer(wait.answer);
            while (socket.bytesAvailable() < 1 && !answer.hasExpired() && socket.waitForReadyRead(remaining(answer))) {}
            if (socket.bytesAvailable() >= 1) return socket.read(1) == QByteArray(1, HandOverServer::kConfirmation);
            if (answer.hasExpired()) return false;
        }
        if (reach.hasExpired()) return false;
        QThread::msleep(50);
    }
}

} // namespace platform::linux
