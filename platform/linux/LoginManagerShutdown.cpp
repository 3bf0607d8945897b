#include "linux/LoginManagerShutdown.h"

#include "Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform::linux {
namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LoginManagerShutdown::LoginManagerShutdown(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    if (bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForShutdown"), this,
                    SLOT(onPrepareForShutdown(bool))))
        takeDelayLock();
}

LoginManagerShutdown::~LoginManagerShutdown() = default;

// Asked without waiting: the start does not hang on a slow or missing login manager.
void LoginManagerShutdown::takeDelayLock() {
    if (m_inhibit && !m_inhibit->isFinished()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown") << QStringLiteral("Ombrix") << QStringLiteral("Restoring the desktop's proxy setting")
         << QStringLiteral("delay");
    m_inhibit = std::make_unique<QDBusPendingCallWatcher>(QDBusConnection::systemBus().asyncCall(call));
    connect(m_inhibit.get(), &QDBusPendingCallWatcher::finished, this, &LoginManagerShutdown::onInhibitReply);
}

void LoginManagerShutdown::onInhibitReply() {
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *m_inhibit;
    // The finished call keeps its reply, and with it a copy of the lock: it must go for release()
    // to let the shutdown on. Not here, in its own signal: by the event loop.
    m_inhibit.release()->deleteLater();
    if (reply.isError()) {
        engine::logInfo(QStringLiteral("No shutdown delay lock: ") + reply.error().message());
        return;
    }
    m_delayLock = reply.value();
    emit delayLockTaken();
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
