/*
 * Copies five texts out of a REALITY message and writes them back during validation, field by
 * field, so an error in one does not hold back the others.
 */
#include "RealitySecurityForm.h"

#include "FormTexts.h"

#include "x/transport/security/reality/reality.pb.h"

namespace nodes {

// Keeps a reference, so the message must outlive the form. Texts are read once; later changes to
// the message do not show.
RealitySecurityForm::RealitySecurityForm(x::transport::security::reality::RealityConfig& message)
    : m_message(message), m_serverName(QString::fromStdString(message.servername())),
      m_fingerprint(QString::fromStdString(message.fingerprint())), m_publicKey(QString::fromStdString(message.pbk())),
      m_shortId(QString::fromStdString(message.sid())), m_spiderX(QString::fromStdString(message.spiderx())) {}

FieldErrors RealitySecurityForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    m_message.set_servername(m_serverName.toStdString());
    m_message.set_fingerprint(m_fingerprint.toStdString());
    // An empty key is reported and the message keeps its previous one.
    if (m_publicKey.isEmpty()) errors.add(QStringLiteral("publicKey"), formtexts::empty(texts));
    else m_message.set_pbk(m_publicKey.toStdString());
    m_message.set_sid(m_shortId.toStdString());
    // Empty is allowed; otherwise "/a" is written, while "a" is refused and leaves the old value.
    if (!m_spiderX.isEmpty() && !m_spiderX.startsWith(QLatin1Char('/')))
        errors.add(QStringLiteral("spiderX"), formtexts::invalid(texts));
    else m_message.set_spiderx(m_spiderX.toStdString());
    return errors;
}

} // namespace nodes
