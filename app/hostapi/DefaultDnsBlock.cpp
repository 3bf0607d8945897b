#include "DefaultDnsBlock.h"

#include "WindowsHostApi.h"

#include "AppError.h"
#include "NetworkInterfaces.h"

namespace hostapi {

DefaultDnsBlock::DefaultDnsBlock(WindowsHostApi& hostApi, const platform::NetworkInterfaces& interfaces)
    : m_hostApi(hostApi), m_interfaces(interfaces) {}

QCoro::Task<> DefaultDnsBlock::blockDefaultDns(QString deviceName) {
    const auto index = m_interfaces.indexOf(deviceName);
    if (!index) throw engine::AppError(QStringLiteral("No network interface named \"") + deviceName + QStringLiteral("\""));
    co_await m_hostApi.disableDNS(*index);
}

QCoro::Task<> DefaultDnsBlock::unblockDefaultDns() { co_await m_hostApi.undoDisableDNS(); }

} // namespace hostapi
