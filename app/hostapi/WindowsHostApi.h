#pragma once

#include <QCoroTask>
#include <QString>

namespace engine::channels {
class BinaryMessenger;
}

namespace hostapi {

// The application's client of the desktop program's host API: the DNS guard and the
// elevation check. Every failure reaches the caller as a ChannelError.
class WindowsHostApi {
public:
    explicit WindowsHostApi(engine::channels::BinaryMessenger& messenger, QString suffix = {});

    static QString channelName(const char* method, const QString& suffix = {});

    QCoro::Task<> disableDNS(qint64 interfaceIndex);
    QCoro::Task<> undoDisableDNS();
    QCoro::Task<bool> isRunningAsAdmin();

private:
    engine::channels::BinaryMessenger& m_messenger;
    QString m_suffix;
};

} // namespace hostapi
