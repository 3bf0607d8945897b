/*
 * Edits the password apart from the message: validation writes a non-empty one into it, while an
 * empty one yields an error and leaves the message's old password in place.
 */
#include "TrojanForm.h"

#include "FormTexts.h"

namespace nodes {

TrojanForm::TrojanForm(x::proxy::TrojanClientConfig& message)
    : m_message(message), m_password(QString::fromStdString(message.password())) {}

FieldErrors TrojanForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    if (m_password.isEmpty()) errors.add(QStringLiteral("password"), formtexts::passwordEmpty(texts));
    else m_message.set_password(m_password.toStdString());
    return errors;
}

} // namespace nodes
