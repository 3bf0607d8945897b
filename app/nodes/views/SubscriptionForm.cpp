/*
 * Edits a subscription's name and address in place. Each keystroke is copied into the caller's
 * record, which the form holds by reference and which must therefore outlive it. validate checks
 * both fields, fills or hides the message label under each, and puts the cleaned address in the
 * record, so the host should call it before using the record.
 */
#include "SubscriptionForm.h"

#include "SubscriptionLink.h"

#include "Card.h"
#include "MakeChild.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace nodes {

namespace {

// Adds a label and its field to the column and returns the field. Both are children of owner, and
// the label's object name is the key plus #label.
QLineEdit* addField(QWidget& owner, QVBoxLayout& column, const QString& key, const QString& label,
                    const QString& value) {
    auto* title = ui::makePlainLabel(&owner, key + QStringLiteral("#label"));
    title->setText(label);
    column.addWidget(title);
    auto* field = ui::makeChild<QLineEdit>(&owner, value);
    field->setObjectName(key);
    column.addWidget(field);
    return field;
}

} // namespace

SubscriptionForm::SubscriptionForm(SubscriptionFormData& data, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : QWidget(parent), m_data(data), m_texts(texts) {
    setObjectName(QStringLiteral("subscriptionForm"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    m_name = addField(*this, *column, QStringLiteral("subscription.name"),
                      texts.text(QStringLiteral("名称"), QStringLiteral("Name")), data.name);
    m_nameMessage = ui::makePlainLabel(this, QStringLiteral("subscription.name#message"));
    m_nameMessage->setProperty("role", QStringLiteral("error"));
    m_nameMessage->hide();
    column->addWidget(m_nameMessage);
    column->addSpacing(10);
    m_link = addField(*this, *column, QStringLiteral("subscription.link"),
                      texts.text(QStringLiteral("订阅地址"), QStringLiteral("Subscription Address")), data.link);
    m_linkMessage = ui::makePlainLabel(this, QStringLiteral("subscription.link#message"));
    m_linkMessage->setProperty("role", QStringLiteral("error"));
    m_linkMessage->hide();
    column->addWidget(m_linkMessage);
    column->addStretch(1);
    setLayout(column.release());
    // Connected after the fields got their starting texts, so filling them does not write back to
    // the record.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) { m_data.name = text; });
    connect(m_link, &QLineEdit::textChanged, this, [this](const QString& text) { m_data.link = text; });
}

// Both fields are checked on every call, so two failures show together and a corrected field loses
// its old message. The name is trimmed only for the test: " a " passes and stays in the record
// with its spaces.
bool SubscriptionForm::validate() {
    // A row with no name could not be told from another in the list.
    const QString nameMessage = m_name->text().trimmed().isEmpty()
                                    ? m_texts.text(QStringLiteral("此项不能为空"), QStringLiteral("Field Required"))
                                    : QString();
    m_nameMessage->setText(nameMessage);
    m_nameMessage->setVisible(!nameMessage.isEmpty());
    QString message;
    // Only a truly empty text gets this message; an address of blanks goes on to
    // cleanSubscriptionLink.
    if (m_link->text().isEmpty()) {
        message = m_texts.text(QStringLiteral("空"), QStringLiteral("Empty"));
    } else if (const std::optional<QString> link = cleanSubscriptionLink(m_link->text())) {
        // Changes the record but not the field, which keeps the text as typed. It happens even
        // when the name has failed.
        m_data.link = *link;
    } else {
        message = invalidSubscriptionAddressText(m_texts);
    }
    m_linkMessage->setText(message);
    m_linkMessage->setVisible(!message.isEmpty());
    return message.isEmpty() && nameMessage.isEmpty();
}

QString SubscriptionForm::nameMessage() const { return m_nameMessage->isVisible() ? m_nameMessage->text() : QString(); }

QString SubscriptionForm::linkMessage() const { return m_linkMessage->isVisible() ? m_linkMessage->text() : QString(); }

} // namespace nodes
