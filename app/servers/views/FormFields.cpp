#include "FormFields.h"

#include "Card.h"
#include "FocusOrder.h"
#include "MakeChild.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace servers {

FieldBox makeFieldBox(QWidget* parent, QWidget* input) {
    auto* box = ui::makeChild<QWidget>(parent);
    auto* column = ui::makeChild<QVBoxLayout>(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = ui::makePlainLabel(box);
    auto* message = ui::makePlainLabel(box, QStringLiteral("fieldMessage"));
    message->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    message->setWordWrap(true);
    message->hide();
    input->setParent(box);
    column->addWidget(caption);
    column->addWidget(input);
    column->addWidget(message);
    // A message speaks of the text it was made for: once the user changes that text it goes,
    // and the next Save checks again.
    const auto clear = [message, input] {
        if (message->isHidden()) return;
        message->hide();
        ui::markFieldInvalid(*input, false);
    };
    if (auto* line = qobject_cast<QLineEdit*>(input)) QObject::connect(line, &QLineEdit::textChanged, message, clear);
    if (auto* text = qobject_cast<QPlainTextEdit*>(input))
        QObject::connect(text, &QPlainTextEdit::textChanged, message, clear);
    return {box, caption, message, input};
}

void showFieldMessage(const FieldBox& field, const QString& message) {
    field.message->setText(message);
    field.message->setVisible(!message.isEmpty());
    ui::markFieldInvalid(*field.input, !message.isEmpty());
}

QPlainTextEdit* makeMultiLineInput(QWidget* parent, int lines) {
    auto* input = ui::makeChild<QPlainTextEdit>(parent);
    const int lineHeight = input->fontMetrics().lineSpacing();
    input->setMaximumHeight(lineHeight * lines + 12);
    input->setMinimumHeight(lineHeight * 2 + 12);
    return input;
}

} // namespace servers
