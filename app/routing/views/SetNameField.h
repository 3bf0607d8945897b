#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace routing {

// The name field of the set editors: a label, the field, the hint under it, and the message
// of a failed check in place of the hint.
class SetNameField final : public QWidget {
    Q_OBJECT
public:
    SetNameField(const QString& label, const QString& hint, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void showError(const QString& message);
    QLineEdit* field() const { return m_field; }
    QLabel* error() const { return m_error; }

private:
    QLineEdit* m_field;
    QLabel* m_hint;
    QLabel* m_error;
};

} // namespace routing
