#pragma once

#include "HostApiHandlers.h"

namespace platform {
class AdminRights;
class DnsGuard;
} // namespace platform

namespace host {

// The host API over the platform's DNS guard and rights check. A guard failure goes back as
// the error [the guard's text, "", null].
class WindowsHostApiImpl final : public WindowsHostApi {
public:
    WindowsHostApiImpl(platform::DnsGuard& guard, const platform::AdminRights& adminRights);

    QCoro::Task<std::optional<engine::channels::ChannelError>> disableDNS(qint64 interfaceIndex) override;
    QCoro::Task<std::optional<engine::channels::ChannelError>> undoDisableDNS() override;
    QCoro::Task<HostResult<bool>> isRunningAsAdmin() override;

private:
    platform::DnsGuard& m_guard;
    const platform::AdminRights& m_adminRights;
};

} // namespace host
