/*
 * Makes a red, wrapping message label that starts hidden, then sets its text and visibility
 * together from an optional message, where none clears and hides it.
 */
#include "FieldError.h"

#include "Card.h"

#include <QLabel>

namespace routing {

QLabel* makeFieldError(QWidget* parent, const QString& objectName) {
    QLabel* error = ui::makePlainLabel(parent, objectName);
    error->setStyleSheet(QStringLiteral("color: #d83b3b;"));
    error->setWordWrap(true);
    error->hide();
    return error;
}

void showFieldError(QLabel& label, const std::optional<QString>& error) {
    label.setText(error.value_or(QString()));
    label.setVisible(error.has_value());
}

} // namespace routing
