#pragma once

#include <QString>

namespace engine::channels {
class BinaryMessenger;
}

namespace platform {

class SystemProxy;

// The native end of the system-proxy channels: serves setSystemProxy and removeSystemProxy
// with a desktop backend. Replies [null] on success, [code, message, details] for a
// ChannelError and [text, "Error", null] for any other failure; every request gets a reply.
class SystemProxyPlugin {
public:
    SystemProxyPlugin(engine::channels::BinaryMessenger& messenger, SystemProxy& backend, QString suffix = {});
    ~SystemProxyPlugin();
    SystemProxyPlugin(const SystemProxyPlugin&) = delete;
    SystemProxyPlugin& operator=(const SystemProxyPlugin&) = delete;

private:
    engine::channels::BinaryMessenger& m_messenger;
    SystemProxy& m_backend;
    QString m_suffix;
};

} // namespace platform
