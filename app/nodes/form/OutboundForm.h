#pragma once

#include "FieldErrors.h"
#include "Hysteria2Form.h"
#include "ShadowsocksForm.h"
#include "SlotMessages.h"
#include "SocksForm.h"
#include "TrojanForm.h"
#include "VlessForm.h"
#include "VmessForm.h"

#include "x/handler.pb.h"

#include <QString>

#include <memory>
#include <optional>

namespace settings {
class AppLocalizations;
}

namespace nodes {

class ProtocolForm;

// The node form as a model: the protocol, the general fields, one part per protocol and, for
// every protocol but Hysteria2, the stream section. Validation checks what is on screen and
// writes each text that passes into the message it edits; buildOutboundConfig then gives the
// node to store.
// Field keys: "name", "address", "port", the protocol's name ("vmess", ...) or "stream", then
// "." and that part's keys.
class OutboundForm final {
public:
    // A new node.
    OutboundForm();
    // A stored node. Throws engine::AppError for a protocol no part edits ("unknown protocol: "
    // and the type URL) or a protocol value that does not parse; no form opens then.
    explicit OutboundForm(const x::OutboundHandlerConfig& stored);
    ~OutboundForm();
    OutboundForm(const OutboundForm&) = delete;
    OutboundForm& operator=(const OutboundForm&) = delete;

    OutboundType protocol() const { return m_protocol; }
    // The stream section goes with Hysteria2 and comes back from the stored transport.
    void selectProtocol(OutboundType protocol);

    const QString& name() const { return m_name; }
    void setName(QString text) { m_name = std::move(text); }
    const QString& address() const { return m_address; }
    void setAddress(QString text) { m_address = std::move(text); }
    const QString& port() const { return m_port; }
    void setPort(QString text) { m_port = std::move(text); }
    bool isMuxEnabled() const { return m_isMuxEnabled; }
    void setMuxEnabled(bool on) { m_isMuxEnabled = on; }

    VmessForm& vmess() { return m_vmess; }
    TrojanForm& trojan() { return m_trojan; }
    VlessForm& vless() { return m_vless; }
    ShadowsocksForm& shadowsocks() { return m_shadowsocks; }
    SocksForm& socks() { return m_socks; }
    Hysteria2Form& hysteria2() { return m_hysteria2; }
    // Null while the protocol is Hysteria2.
    ProtocolForm* stream() { return m_stream.get(); }

    FieldErrors validate(const settings::AppLocalizations& texts);
    // The texts of the general fields and the transport as they are now; the protocol and
    // security messages as the last validation left them.
    x::OutboundHandlerConfig buildOutboundConfig() const;

private:
    explicit OutboundForm(const x::OutboundHandlerConfig* stored);
    void openStream();

    std::optional<x::TransportConfig> m_storedTransport;   // none for a new node
    bool m_isStoredWithoutTransport = false;
    SlotMessages m_slots;
    OutboundType m_protocol;
    QString m_name;
    QString m_address;
    QString m_port;
    bool m_isMuxEnabled;
    VmessForm m_vmess;
    TrojanForm m_trojan;
    VlessForm m_vless;
    ShadowsocksForm m_shadowsocks;
    SocksForm m_socks;
    Hysteria2Form m_hysteria2;
    std::unique_ptr<ProtocolForm> m_stream;
};

} // namespace nodes
