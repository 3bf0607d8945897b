/*
 * Splits stored download settings into editable parts and lays them back over a copy of the stored
 * message, so fields without an editor survive. The TLS and REALITY forms both live as long as
 * this object, whichever is chosen, so switching security back and forth does not rebuild them.
 * They work on m_tls and m_reality, and build() saves those two messages directly.
 */
#include "DownloadSettingsForm.h"

#include "FormTexts.h"
#include "NumberText.h"

namespace nodes {
namespace {

using Config = DownloadSettingsForm::Config;

StreamSecurity securityOf(const Config& config) {
    switch (config.security_case()) {
    case Config::kTls: return StreamSecurity::tls;
    case Config::kReality: return StreamSecurity::reality;
    case Config::SECURITY_NOT_SET: break;
    }
    return StreamSecurity::notSet;
}

// A parsed 0 or 65536 gives none; 1 and 65535 are the outermost ports that pass.
std::optional<std::uint32_t> downloadPortOf(const Config& owner, const QString& text) {
    const auto port = uint32FieldValue(owner, Config::kPortFieldNumber, text);
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    return port;
}

} // namespace

// Initialisation follows the declaration order: m_initial must come first because the later
// members read it, and m_tls and m_reality must exist before their forms.
DownloadSettingsForm::DownloadSettingsForm(const Config* initial)
    : m_initial(initial != nullptr ? *initial : Config()), m_hasInitial(initial != nullptr),
      m_address(QString::fromStdString(m_initial.address())),
      m_port(numberOrEmpty(std::uint64_t{m_initial.port()})),
      m_xhttp(m_hasInitial ? &m_initial.xhttpconfig() : nullptr, true), m_security(securityOf(m_initial)),
      m_tls(m_initial.tls()), m_reality(m_initial.reality()), m_tlsForm(m_tls, true), m_realityForm(m_reality) {}

FieldErrors DownloadSettingsForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    if (!downloadPortOf(m_initial, m_port)) errors.add(QStringLiteral("port"), formtexts::portRequired(texts));
    errors.addAll(QStringLiteral("xhttp"), m_xhttp.validate(texts));
    if (m_security == StreamSecurity::tls) errors.addAll(QStringLiteral("tls"), m_tlsForm.validate(texts));
    if (m_security == StreamSecurity::reality) errors.addAll(QStringLiteral("reality"), m_realityForm.validate(texts));
    return errors;
}

Config DownloadSettingsForm::build() const {
    Config built = m_initial;
    const auto xhttp = m_xhttp.build();
    // An empty XHTTP part is written only if one was stored, so opening and saving does not add
    // it.
    if (m_initial.has_xhttpconfig() || xhttp.ByteSizeLong() > 0) *built.mutable_xhttpconfig() = xhttp;
    built.set_address(m_address.toStdString());
    // An empty text resets the port to 0, while a text that fails the check leaves the stored port
    // in place.
    if (m_port.isEmpty()) built.set_port(0);
    else if (const auto port = downloadPortOf(m_initial, m_port)) built.set_port(*port);
    switch (m_security) {
    case StreamSecurity::tls: *built.mutable_tls() = m_tls; break;
    case StreamSecurity::reality: *built.mutable_reality() = m_reality; break;
    case StreamSecurity::notSet: built.clear_security(); break;
    }
    return built;
}

} // namespace nodes
