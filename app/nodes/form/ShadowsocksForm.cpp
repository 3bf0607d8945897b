/*
 * Copies the stored password into an editable text and writes it back to the referenced message on
 * validation, which never reports an error.
 */
#include "ShadowsocksForm.h"

namespace nodes {

ShadowsocksForm::ShadowsocksForm(x::proxy::ShadowsocksClientConfig& message)
    : m_message(message), m_password(QString::fromStdString(message.password())) {}

FieldErrors ShadowsocksForm::validate(const settings::AppLocalizations&) {
    m_message.set_password(m_password.toStdString());
    return {};
}

} // namespace nodes
