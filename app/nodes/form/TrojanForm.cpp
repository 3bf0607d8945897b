#include "TrojanForm.h"

#include "FormTexts.h"

namespace nodes {

TrojanForm::TrojanForm(x::proxy::TrojanClientConfig& message)
    : m_message(message), m_password(QString::fromStdString(message.password())) {}

FieldErrors TrojanForm::validate() {
    FieldErrors errors;
    if (m_password.isEmpty()) errors.add(QStringLiteral("password"), formtexts::passwordEmpty());
    else m_message.set_password(m_password.toStdString());
    return errors;
}

} // namespace nodes
