#include "SystemProxyHostApi.h"

#include "HostApiCall.h"
#include "SystemProxyChannels.h"

namespace hostapi {

namespace spc = platform::system_proxy_channels;
using engine::channels::ValueList;

SystemProxyHostApi::SystemProxyHostApi(engine::channels::BinaryMessenger& messenger, QString suffix)
    : m_messenger(messenger), m_suffix(std::move(suffix)) {}

QCoro::Task<> SystemProxyHostApi::set(platform::SystemProxySettings settings) {
    // Built before the co_await: g++ 12 cannot keep a braced list alive across it.
    ValueList arguments;
    arguments.push_back(spc::toValue(settings));
    co_await callHostMethod(m_messenger, spc::codec(), spc::channelName(spc::kSetMethod, m_suffix),
                            std::move(arguments));
}

QCoro::Task<> SystemProxyHostApi::remove() {
    co_await callHostMethod(m_messenger, spc::codec(), spc::channelName(spc::kRemoveMethod, m_suffix),
                            std::nullopt);
}

} // namespace hostapi
