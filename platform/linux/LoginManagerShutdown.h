#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <memory>

class QDBusPendingCallWatcher;

namespace platform::linux {

// The login manager's announcement that the machine shuts down or restarts (logind's
// PrepareForShutdown on the system bus). While it lives it holds a delay lock, so the system
// waits (within its own limit) until release() before it goes on. Without a system bus or a
// login manager nothing arrives.
class LoginManagerShutdown final : public QObject {
    Q_OBJECT
public:
    explicit LoginManagerShutdown(QObject* parent = nullptr);
    ~LoginManagerShutdown() override;

    bool hasDelayLock() const { return m_delayLock.isValid(); }
    // Lets a shutdown that was announced go on.
    void release();

signals:
    void shutdownPrepared();
    void delayLockTaken();

private slots:
    void onPrepareForShutdown(bool starting);

private:
    void takeDelayLock();
    void onInhibitReply();

    // The Inhibit call on its way; kept until the next one replaces it.
    std::unique_ptr<QDBusPendingCallWatcher> m_inhibit;
    QDBusUnixFileDescriptor m_delayLock;  // the lock holds as long as this descriptor is open
};

} // namespace platform::linux
