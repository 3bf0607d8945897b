#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace platform::linux {

// The login manager's announcement that the machine shuts down or restarts (logind's
// PrepareForShutdown on the system bus). While it lives it holds a delay lock, so the
// system waits (within its own limit) until release() before it goes on. Without a system
// bus or a login manager nothing arrives.
class LoginManagerShutdown final : public QObject {
    Q_OBJECT
public:
    explicit LoginManagerShutdown(QObject* parent = nullptr);

    bool isWatching() const { return m_isWatching; }
    // Lets a shutdown that was announced go on.
    void release();

signals:
    void shutdownPrepared();

private slots:
    void onPrepareForShutdown(bool starting);

private:
    void takeDelayLock();

    bool m_isWatching = false;
    QDBusUnixFileDescriptor m_delayLock;  // the lock holds as long as this descriptor is open
};

} // namespace platform::linux
