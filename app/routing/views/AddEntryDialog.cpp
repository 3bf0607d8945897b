#include "AddEntryDialog.h"

#include "EntryChecks.h"
#include "EntryDialogFrame.h"
#include "EntryLabels.h"
#include "IpLines.h"

#include "Card.h"
#include "MakeChild.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace routing {

namespace {

using DomainType = x::common::geo::Domain::Type;
// The drop-down's order is the enumeration's, not the chips' grouping order.
constexpr DomainType kTypeOrder[] = {x::common::geo::Domain::Plain, x::common::geo::Domain::Regex,
                                     x::common::geo::Domain::RootDomain, x::common::geo::Domain::Full};

} // namespace

AddEntryDialog::AddEntryDialog(bool domainMode, const settings::AppLocalizations& texts, QWidget* parent)
    : QDialog(parent), m_texts(texts) {
    setObjectName(QStringLiteral("addEntryDialog"));
    const EntryDialogFrame frame = buildEntryDialogFrame(*this, texts);
    if (domainMode) {
        auto* label = ui::makePlainLabel(this);
        label->setText(texts.text(QStringLiteral("域名"), QStringLiteral("Domain")));
        frame.fields->addWidget(label);
        m_domainField = ui::makeChild<QLineEdit>(this);
        frame.fields->addWidget(m_domainField);
        m_message = ui::makePlainLabel(this, QStringLiteral("entryMessage"));
        frame.fields->addWidget(m_message);
        auto* typeLabel = ui::makePlainLabel(this);
        typeLabel->setText(texts.text(QStringLiteral("类型"), QStringLiteral("Type")));
        frame.fields->addWidget(typeLabel);
        m_type = ui::makeChild<QComboBox>(this);
        for (const DomainType type : kTypeOrder) m_type->addItem(domainTypeLabel(type, texts), static_cast<int>(type));
        frame.fields->addWidget(m_type);
        m_domainField->setFocus();
    } else {
        auto* label = ui::makePlainLabel(this);
        label->setText(QStringLiteral("IP"));
        frame.fields->addWidget(label);
        m_ipField = ui::makeChild<QPlainTextEdit>(this);
        m_ipField->setPlaceholderText(QStringLiteral("10.0.0.0/24"));
        // Five lines visible, then it scrolls.
        m_ipField->setFixedHeight(m_ipField->fontMetrics().lineSpacing() * 5 + 16);
        frame.fields->addWidget(m_ipField);
        m_message = ui::makePlainLabel(this, QStringLiteral("entryMessage"));
        frame.fields->addWidget(m_message);
        m_ipField->setFocus();
    }
    m_message->setProperty("error", true);
    m_message->hide();
    connect(frame.add, &QPushButton::clicked, this, [this] { add(); });
}

void AddEntryDialog::add() {
    const auto fail = [this](const QString& text) {
        m_message->setText(text);
        m_message->show();
    };
    if (m_domainField) {
        if (m_domainField->text().isEmpty()) return;
        const auto type = static_cast<DomainType>(m_type->currentData().toInt());
        DomainEntryCheck check = checkDomainEntry(type, m_domainField->text(), m_texts);
        if (check.error) return fail(*check.error);
        if (!check.domain) return;  // only spaces: nothing to add
        m_domain = std::move(check.domain);
        accept();
        return;
    }
    const QString text = m_ipField->toPlainText();
    if (text.isEmpty()) return;
    const IpLines lines = parseIpLines(text);
    if (lines.error) return fail(ipLineErrorText(*lines.error, m_texts));
    m_cidrs = toCidrs(lines.ranges);
    accept();
}

namespace {

template <typename Result>
QCoro::Task<std::optional<Result>> ask(QWidget& window, bool domainMode, settings::AppLocalizations texts,
                                       std::optional<Result> (AddEntryDialog::*result)() const) {
    QPointer<AddEntryDialog> dialog = ui::makeChild<AddEntryDialog>(&window, domainMode, texts);
    const bool accepted = co_await openUntilClosed(QPointer<QDialog>(dialog.data()));
    std::optional<Result> value;
    if (dialog) {
        if (accepted) value = ((*dialog).*result)();
        dialog->hide();
        dialog->deleteLater();  // its slot is still on the stack
    }
    co_return value;
}

} // namespace

QCoro::Task<std::optional<x::common::geo::Domain>> askDomainEntry(QWidget& window,
                                                                  const settings::AppLocalizations& texts) {
    return ask<x::common::geo::Domain>(window, true, texts, &AddEntryDialog::domain);
}

QCoro::Task<std::optional<QList<x::common::geo::CIDR>>> askIpEntries(QWidget& window,
                                                                     const settings::AppLocalizations& texts) {
    return ask<QList<x::common::geo::CIDR>>(window, false, texts, &AddEntryDialog::cidrs);
}

} // namespace routing
