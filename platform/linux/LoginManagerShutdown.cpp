#include "linux/LoginManagerShutdown.h"

#include "Log.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace platform::linux {
namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LoginManagerShutdown::LoginManagerShutdown(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    m_isWatching = bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForShutdown"), this,
                               SLOT(onPrepareForShutdown(bool)));
    if (m_isWatching) takeDelayLock();
}

void LoginManagerShutdown::takeDelayLock() {
    QDBusInterface manager(kService, kPath, kManager, QDBusConnection::systemBus());
    if (!manager.isValid()) return;
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("shutdown"), QStringLiteral("Ombrix"),
                     QStringLiteral("Restoring the desktop's proxy setting"), QStringLiteral("delay"));
    if (reply.isValid())
        m_delayLock = reply.value();
    else
        engine::logInfo(QStringLiteral("No shutdown delay lock: ") + reply.error().message());
}

void LoginManagerShutdown::release() { m_delayLock = QDBusUnixFileDescriptor(); }

void LoginManagerShutdown::onPrepareForShutdown(bool starting) {
    if (starting) {
        emit shutdownPrepared();
        return;
    }
    // The shutdown was called off: be ready for the next one.
    if (!m_delayLock.isValid()) takeDelayLock();
}

} // namespace platform::linux
