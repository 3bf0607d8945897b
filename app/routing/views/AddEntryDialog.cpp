/*
 * Builds one dialog with two faces and the two functions that ask with it. The constructor's mode
 * decides whether a domain field with a type box or a multi-line IP field is created; the other
 * mode's pointers stay null, and add tells the modes apart by m_domainField. add checks the whole
 * input before it stores a result and accepts. The ask functions wait for the close and then read
 * the getter that fits the mode.
 */
#include "AddEntryDialog.h"

#include "EntryChecks.h"
#include "EntryDialogFrame.h"
#include "EntryLabels.h"
#include "EntryLines.h"
#include "IpLines.h"

#include "Card.h"
#include "MakeChild.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <QVBoxLayout>

#include <limits>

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
        // A pasted list is taken whole, not cut at the field's usual 32,767 characters.
        m_domainField->setMaxLength(std::numeric_limits<int>::max());
        frame.fields->addWidget(m_domainField);
        // Created inside each branch because the order of adding sets its place: here between the
        // field and the type box.
        m_message = ui::makePlainLabel(this, QStringLiteral("entryMessage"));
        frame.fields->addWidget(m_message);
        auto* typeLabel = ui::makePlainLabel(this);
        typeLabel->setText(texts.text(QStringLiteral("类型"), QStringLiteral("Type")));
        frame.fields->addWidget(typeLabel);
        m_type = ui::makeChild<QComboBox>(this);
        // add reads the type from the item data, so reordering kTypeOrder changes only what the
        // user sees.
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
    // m_message has no initial value; both branches must have created it by this point.
    m_message->setProperty("error", true);
    m_message->hide();
    connect(frame.add, &QPushButton::clicked, this, [this] { add(); });
}

void AddEntryDialog::add() {
    // Returns void, so `return fail(...)` shows the text and leaves add in one statement, with the
    // dialog still open.
    const auto fail = [this](const QString& text) {
        m_message->setText(text);
        m_message->show();
    };
    if (m_domainField) {
        if (m_domainField->text().isEmpty()) return;
        const auto type = static_cast<DomainType>(m_type->currentData().toInt());
        QList<x::common::geo::Domain> domains;
        QList<RefusedEntry> refused;
        for (const QString& line : entryLines(m_domainField->text())) {
            DomainEntryCheck check = checkDomainEntry(type, line, m_texts);
            // A check that gives neither an error nor a domain adds nothing to either list.
            if (check.error) refused.append({line, *check.error});
            else if (check.domain) domains.append(std::move(*check.domain));
        }
        // One line refused alone is said as the check says it.
        if (!refused.isEmpty())
            return fail(refused.size() == 1 && domains.isEmpty() ? refused[0].reason : refusedEntriesText(refused, m_texts));
        if (domains.isEmpty()) return;  // only spaces: nothing to add
        // Stored before accept, as the IP result is below, so the getter has its value when the
        // waiting caller resumes.
        m_domains = std::move(domains);
        accept();
        return;
    }
    const QString text = m_ipField->toPlainText();
    if (text.isEmpty()) return;
    const IpLines lines = parseIpLines(text);
    if (lines.error) {
        const QStringList all = text.split(u'\n');
        QList<RefusedEntry> refused;
        for (const IpLines::Refusal& r : lines.refused)
            refused.append({all.value(r.line), ipLineErrorText(r.error, m_texts)});
        // As for domains: one line refused alone is said as the check says it; among others it
        // is named, so the user can find it.
        const auto filled = std::count_if(all.begin(), all.end(), [](const QString& line) { return !line.isEmpty(); });
        // Blank lines do not count as filled: a refused "x" followed by two of them gives 1, and
        // the reason stands alone. With a good line before it the count is 2, and "x" is named. A
        // line of spaces counts as filled.
        return fail(refused.size() == 1 && filled == 1 ? ipLineErrorText(*lines.error, m_texts)
                                                       : refusedEntriesText(refused, m_texts));
    }
    m_cidrs = toCidrs(lines.ranges);
    accept();
}

namespace {

// Serves both modes. The getter must match domainMode, since the other one's optional is never
// set: asking for cidrs after a domain dialog would yield none even when accepted.
template <typename Result>
QCoro::Task<std::optional<Result>> ask(QWidget& window, bool domainMode, settings::AppLocalizations texts,
                                       std::optional<Result> (AddEntryDialog::*result)() const) {
    // The parent window may take the dialog with it during the wait; the pointer is then null and
    // the result none. window itself is not used after the wait.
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

// Not a coroutine itself: texts is copied into ask's by-value parameter, so the caller's reference
// need not outlive the wait.
QCoro::Task<std::optional<QList<x::common::geo::Domain>>> askDomainEntries(QWidget& window,
                                                                           const settings::AppLocalizations& texts) {
    return ask<QList<x::common::geo::Domain>>(window, true, texts, &AddEntryDialog::domains);
}

QCoro::Task<std::optional<QList<x::common::geo::CIDR>>> askIpEntries(QWidget& window,
                                                                     const settings::AppLocalizations& texts) {
    return ask<QList<x::common::geo::CIDR>>(window, false, texts, &AddEntryDialog::cidrs);
}

} // namespace routing
