/*
 * Holds a whole node as editable state: general texts, one message slot per protocol with a part
 * that edits it, and an optional stream section. A stored node fills the slot of its own protocol
 * and the other slots keep their initial messages, so the user can switch protocols. validate()
 * must run before buildOutboundConfig(), because the protocol parts write their texts into the
 * slots during validation. Only the selected protocol's slot reaches the result.
 */
#include "OutboundForm.h"

#include "FormTexts.h"
#include "ProtocolForm.h"
#include "Validators.h"

#include "x/common/net/net.pb.h"

#include <google/protobuf/any.pb.h>

namespace nodes {
namespace {

QString textOf(const x::OutboundHandlerConfig* stored, const std::string& (x::OutboundHandlerConfig::*field)() const) {
    return stored != nullptr ? QString::fromStdString((stored->*field)()) : QString();
}

} // namespace

OutboundForm::OutboundForm() : OutboundForm(nullptr) {}

OutboundForm::OutboundForm(const x::OutboundHandlerConfig& stored) : OutboundForm(&stored) {}

// Members are initialised in declaration order, and this relies on it: the slots exist first,
// openStoredProtocol then works on them, and only afterwards do the parts take their slots.
// m_storedTransport has a value for every stored node, since transport() returns a default message
// when the field is absent; the separate flag keeps that difference.
OutboundForm::OutboundForm(const x::OutboundHandlerConfig* stored)
    : m_storedTransport(stored != nullptr ? std::optional(stored->transport()) : std::nullopt),
      m_isStoredWithoutTransport(stored != nullptr && !stored->has_transport()), m_slots(initialSlotMessages()),
      m_protocol(stored != nullptr ? openStoredProtocol(m_slots, stored->protocol()) : OutboundType::vmess),
      m_name(textOf(stored, &x::OutboundHandlerConfig::tag)),
      m_address(textOf(stored, &x::OutboundHandlerConfig::address)),
      m_port(stored != nullptr ? core::portsText(*stored) : QString()),
      m_isMuxEnabled(stored != nullptr && stored->enablemux()), m_vmess(m_slots.vmess), m_trojan(m_slots.trojan),
      m_vless(m_slots.vless), m_shadowsocks(m_slots.shadowsocks), m_socks(m_slots.socks),
      m_hysteria2(m_slots.hysteria2) {
    openStream();
}

// Defined here because the header only declares ProtocolForm, and unique_ptr needs the full type
// to delete it.
OutboundForm::~OutboundForm() = default;

void OutboundForm::selectProtocol(OutboundType protocol) {
    if (protocol == m_protocol) return;
    m_protocol = protocol;
    openStream();
}

void OutboundForm::openStream() {
    // An existing section is kept, so going from VMess to Trojan preserves its edits. Passing
    // through Hysteria2 destroys it, and the next one starts from the stored transport.
    if (m_protocol == OutboundType::hysteria2) m_stream.reset();
    else if (!m_stream) m_stream = std::make_unique<ProtocolForm>(m_storedTransport ? &*m_storedTransport : nullptr);
}

FieldErrors OutboundForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    // The comparison is exact and case-sensitive: "dns" is refused, "DNS" is not.
    if (m_name == QLatin1String("direct") || m_name == QLatin1String("dns"))
        errors.add(QStringLiteral("name"), formtexts::nameReserved(texts));
    if (m_address.isEmpty()) errors.add(QStringLiteral("address"), formtexts::addressEmpty(texts));
    if (m_port.isEmpty()) errors.add(QStringLiteral("port"), formtexts::portEmpty(texts));
    else if (!core::parsePortRanges(m_port)) errors.add(QStringLiteral("port"), formtexts::invalidPort(texts));
    // Only the selected part is checked, so unfinished texts under another protocol do not block
    // saving. Its name becomes the prefix of the error keys.
    const QString part = outboundTypeName(m_protocol);
    switch (m_protocol) {
    case OutboundType::vmess: errors.addAll(part, m_vmess.validate(texts)); break;
    case OutboundType::trojan: errors.addAll(part, m_trojan.validate(texts)); break;
    case OutboundType::vless: errors.addAll(part, m_vless.validate(texts)); break;
    case OutboundType::shadowsocks: errors.addAll(part, m_shadowsocks.validate(texts)); break;
    case OutboundType::socks: errors.addAll(part, m_socks.validate(texts)); break;
    case OutboundType::hysteria2: errors.addAll(part, m_hysteria2.validate(texts)); break;
    }
    if (m_stream) errors.addAll(QStringLiteral("stream"), m_stream->validate(texts));
    return errors;
}

x::OutboundHandlerConfig OutboundForm::buildOutboundConfig() const {
    x::OutboundHandlerConfig built;
    *built.mutable_protocol() = packSlot(m_slots, m_protocol);
    built.set_tag(m_name.toStdString());
    built.set_address(m_address.toStdString());
    // A port text that does not parse adds no ranges here; reporting it is left to validate().
    for (const auto& range : core::parsePortRanges(m_port).value_or(QList<x::common::net::PortRange>()))
        *built.add_ports() = range;
    built.set_enablemux(m_isMuxEnabled);
    if (m_stream) {
        // A message with nothing set has a size of 0 bytes. For a new node, or one stored with a
        // transport, even that is written, so the field is present though empty. With Hysteria2
        // there is no section and the field stays absent.
        x::TransportConfig transport = m_stream->buildTransportConfig();
        // A node stored without a transport stays so while none is chosen.
        if (!m_isStoredWithoutTransport || transport.ByteSizeLong() > 0) *built.mutable_transport() = std::move(transport);
    }
    return built;
}

} // namespace nodes
