/*
 * Plays the system's login manager on a private D-Bus daemon. Inhibit gives the caller the write
 * end of a pipe as its lock and keeps the read end, through which isLockReleased notices that the
 * lock was closed. FakeLoginManagerBus starts the daemon, serves the manager there and sends the
 * shutdown signal over the same named connection.
 */
#include "fakes/FakeLoginManager.h"

#include "AppError.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace platform::fakes {

FakeLoginManager::~FakeLoginManager() {
    if (m_readEnd >= 0) ::close(m_readEnd);
}

QDBusUnixFileDescriptor FakeLoginManager::Inhibit(const QString& what, const QString& who, const QString& why,
                                                  const QString& mode) {
    ++inhibitCalls;
    lastInhibit = {what, who, why, mode};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    if (m_readEnd >= 0) ::close(m_readEnd);
    m_readEnd = fds[0];
    ::fcntl(m_readEnd, F_SETFL, O_NONBLOCK);
    // The original is closed below because a write end left open here would keep the pipe from
    // ever reporting its end.
    QDBusUnixFileDescriptor lock(fds[1]);  // a copy of its own
    ::close(fds[1]);
    return lock;
}

bool FakeLoginManager::isLockReleased() const {
    char byte;
    // With all write ends closed, read gives 0; while one is open and the pipe is empty, the
    // non-blocking read gives -1 at once.
    return m_readEnd >= 0 && ::read(m_readEnd, &byte, 1) == 0;
}

namespace {
const QString kConnection = QStringLiteral("fake-login1");
}

FakeLoginManagerBus::FakeLoginManagerBus() : m_daemon(std::make_unique<QProcess>()) {
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // The printed address is the sign that the daemon is up; 10 seconds without output throws.
    if (!m_daemon->waitForReadyRead(10000)) throw engine::AppError(QStringLiteral("dbus-daemon did not start"));
    m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    QDBusConnection server = QDBusConnection::connectToBus(m_address, kConnection);
    if (!server.isConnected() ||
        !server.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_manager, QDBusConnection::ExportAllSlots) ||
        !server.registerService(QStringLiteral("org.freedesktop.login1")))
        throw engine::AppError(QStringLiteral("The fake login manager cannot serve on ") + m_address);
}

FakeLoginManagerBus::~FakeLoginManagerBus() {
    QDBusConnection::disconnectFromBus(kConnection);
    m_daemon->kill();
    m_daemon->waitForFinished(5000);
}

void FakeLoginManagerBus::announce(bool starting) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForShutdown"));
    signal << starting;
    // Looks up the connection opened in the constructor by its name.
    QDBusConnection(kConnection).send(signal);
}

} // namespace platform::fakes
