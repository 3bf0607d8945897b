#include "FieldMessages.h"

#include <QLabel>

namespace nodes {

void FieldMessages::add(const QString& field, QLabel& label) { m_labels.emplace_back(field, &label); }

void FieldMessages::show(const FieldErrors& errors) {
    for (const auto& [field, label] : m_labels) {
        if (!label) continue;
        const QString message = errors.messageFor(field).value_or(QString());
        label->setText(message);
        label->setVisible(!message.isEmpty());
    }
}

} // namespace nodes
