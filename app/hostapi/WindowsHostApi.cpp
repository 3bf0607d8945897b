#include "WindowsHostApi.h"

#include "HostApiCall.h"

#include "channels/ChannelNames.h"
#include "channels/StandardCodec.h"

namespace hostapi {

using engine::channels::ChannelError;
using engine::channels::Value;
using engine::channels::ValueList;

WindowsHostApi::WindowsHostApi(engine::channels::BinaryMessenger& messenger, QString suffix)
    : m_messenger(messenger), m_suffix(std::move(suffix)) {}

QString WindowsHostApi::channelName(const char* method, const QString& suffix) {
    return engine::channels::apiChannelName(QStringLiteral("ombrix"), QStringLiteral("WindowsHostApi"),
                                            QString::fromLatin1(method), suffix);
}

QCoro::Task<> WindowsHostApi::disableDNS(qint64 interfaceIndex) {
    // Built before the co_await: g++ 12 cannot keep a braced list alive across it.
    ValueList arguments;
    arguments.emplace_back(interfaceIndex);
    co_await callHostMethod(m_messenger, hostApiCodec(), channelName("disableDNS", m_suffix), std::move(arguments));
}

QCoro::Task<> WindowsHostApi::undoDisableDNS() {
    co_await callHostMethod(m_messenger, hostApiCodec(), channelName("undoDisableDNS", m_suffix), std::nullopt);
}

QCoro::Task<bool> WindowsHostApi::isRunningAsAdmin() {
    const QString name = channelName("isRunningAsAdmin", m_suffix);
    const Value result = co_await callHostMethod(m_messenger, hostApiCodec(), name, std::nullopt);
    if (result.isNull())
        throw ChannelError(QStringLiteral("null-error"),
                           QStringLiteral("Host platform returned null value for non-null return value."));
    const auto* elevated = result.as<bool>();
    if (!elevated)
        throw ChannelError(QStringLiteral("channel-error"),
                           QStringLiteral("Malformed reply on channel: \"") + name + QStringLiteral("\"."));
    co_return *elevated;
}

} // namespace hostapi
