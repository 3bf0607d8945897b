#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace servers {

// A field's caption, its input and its message below (hidden while empty, and again once the
// user edits the input).
struct FieldBox {
    QWidget* box;
    QLabel* caption;
    QLabel* message;
    QWidget* input;
};

FieldBox makeFieldBox(QWidget* parent, QWidget* input);
// Shows the message under the field (hides it when empty) and marks the input while it shows.
void showFieldMessage(const FieldBox& field, const QString& message);
// A text box that grows to at most `lines` lines.
QPlainTextEdit* makeMultiLineInput(QWidget* parent, int lines);

} // namespace servers
