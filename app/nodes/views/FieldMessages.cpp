/*
 * Spreads one validation result over the registered fields, setting text, visibility and the
 * invalid mark together.
 */
#include "FieldMessages.h"

#include "FocusOrder.h"

#include <QLabel>

namespace nodes {

void FieldMessages::add(const QString& field, QLabel& label, QWidget& input) {
    m_labels.push_back(Line{field, &label, &input});
}

void FieldMessages::show(const FieldErrors& errors) {
    // Every line is visited, including those without an error, so messages and marks from an
    // earlier validation are cleared.
    for (const Line& line : m_labels) {
        if (!line.label) continue;
        const QString message = errors.messageFor(line.field).value_or(QString());
        line.label->setText(message);
        line.label->setVisible(!message.isEmpty());
        if (line.input) ui::markFieldInvalid(*line.input, !message.isEmpty());
    }
}

} // namespace nodes
