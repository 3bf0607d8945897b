#pragma once

#include <QCoroTask>
#include <QString>

namespace platform {
class NetworkInterfaces;
}

namespace hostapi {

class WindowsHostApi;

// Blocks DNS outside the tunnel device while TUN mode runs, through the host API.
class DefaultDnsBlock {
public:
    DefaultDnsBlock(WindowsHostApi& hostApi, const platform::NetworkInterfaces& interfaces);

    // Throws AppError when no interface has the device's name, ChannelError when the host fails.
    QCoro::Task<> blockDefaultDns(QString deviceName);
    QCoro::Task<> unblockDefaultDns();

private:
    WindowsHostApi& m_hostApi;
    const platform::NetworkInterfaces& m_interfaces;
};

} // namespace hostapi
