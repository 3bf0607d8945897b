#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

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
