/*
 * Stacks a label, a line edit and two text lines below it, of which one shows at a time: the hint
 * or the error. showError swaps the hint for the message, and the user's next edit swaps it back.
 */
#include "SetNameField.h"

#include "Card.h"
#include "MakeChild.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace routing {

SetNameField::SetNameField(const QString& label, const QString& hint, QWidget* parent)
    : QWidget(parent), m_field(ui::makeChild<QLineEdit>(this)), m_hint(ui::makePlainLabel(this)),
      m_error(ui::makePlainLabel(this, QStringLiteral("fieldError"))) {
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = ui::makePlainLabel(this);
    title->setText(label);
    column->addWidget(title);
    column->addWidget(m_field);
    m_hint->setProperty("hint", true);
    m_hint->setText(hint);
    column->addWidget(m_hint);
    m_error->setProperty("error", true);
    m_error->hide();
    column->addWidget(m_error);
    // textEdited fires for the user's edits but not for setText, so filling the field from code
    // leaves a shown error standing.
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        m_error->hide();
        m_hint->show();
    });
}

QString SetNameField::text() const { return m_field->text(); }
void SetNameField::setText(const QString& text) { m_field->setText(text); }

void SetNameField::showError(const QString& message) {
    m_error->setText(message);
    m_error->show();
    m_hint->hide();
}

} // namespace routing
