#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

#include <memory>

class QProcess;

namespace platform::fakes {

// A login manager for tests, served on a bus of the test's own: Inhibit hands out the write end
// of a pipe and keeps the read end, so the test can tell when the lock is let go.
class FakeLoginManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLoginManager() override;

    int inhibitCalls = 0;
    QStringList lastInhibit;
    // True once every copy of the last lock handed out is closed.
    bool isLockReleased() const;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode);

private:
    int m_readEnd = -1;
};

} // namespace platform::fakes

namespace platform::fakes {

// A bus of the test's own (dbus-daemon) on which a FakeLoginManager serves as the login
// manager; address() stands in for the system bus. Throws AppError when the bus does not start.
class FakeLoginManagerBus {
public:
    FakeLoginManagerBus();
    ~FakeLoginManagerBus();
    FakeLoginManagerBus(const FakeLoginManagerBus&) = delete;
    FakeLoginManagerBus& operator=(const FakeLoginManagerBus&) = delete;

    const QString& address() const { return m_address; }
    FakeLoginManager& manager() { return m_manager; }
    // The login manager's PrepareForShutdown signal.
    void announce(bool starting);

private:
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;
    FakeLoginManager m_manager;
};

} // namespace platform::fakes
