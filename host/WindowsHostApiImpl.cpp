#include "WindowsHostApiImpl.h"

#include "AdminRights.h"
#include "DnsGuard.h"

#include "AppError.h"

namespace host {

using engine::channels::ChannelError;

namespace {
ChannelError guardError(const std::exception& failure) {
    return ChannelError(engine::errorText(failure), QString(), engine::channels::Value());
}
} // namespace

WindowsHostApiImpl::WindowsHostApiImpl(platform::DnsGuard& guard, const platform::AdminRights& adminRights)
    : m_guard(guard), m_adminRights(adminRights) {}

QCoro::Task<std::optional<ChannelError>> WindowsHostApiImpl::disableDNS(qint64 interfaceIndex) {
    try {
        co_await m_guard.disableDns(interfaceIndex);
    } catch (const std::exception& e) {
        co_return guardError(e);
    }
    co_return std::nullopt;
}

// A guard that cannot be removed is still reported: the caller must not take DNS as free again.
QCoro::Task<std::optional<ChannelError>> WindowsHostApiImpl::undoDisableDNS() {
    try {
        co_await m_guard.undoDisableDns();
    } catch (const std::exception& e) {
        co_return guardError(e);
    }
    co_return std::nullopt;
}

QCoro::Task<HostResult<bool>> WindowsHostApiImpl::isRunningAsAdmin() { co_return m_adminRights.isRunningAsAdmin(); }

} // namespace host
