/*
 * Shows DNS rules in two ways: a view of the presets belonging to a default route mode, and an
 * editor for a custom rule set. Both draw their rows from scratch whenever the rules, the texts or
 * the window width change, and share the heading code and the compact check. The editor works on
 * its own copy of the rules: add, edit, delete and move alter that copy and then go through
 * changed(), which redraws and passes the whole set to the owner's callback. Adding and editing
 * are coroutines that wait for a form, so they must check that the editor still exists before they
 * store anything.
 */
#include "DnsRuleLists.h"

#include "DnsRuleFormView.h"
#include "FormEditing.h"
#include "RuleChips.h"
#include "RuleRows.h"

#include "BuiltInNameTexts.h"
#include "DnsRuleDisplay.h"
#include "RouteModePresets.h"
#include "RuleLists.h"

#include "Card.h"
#include "Detach.h"
#include "MakeChild.h"
#include "WindowWidthModel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace routing {

namespace {

// An unknown width counts as wide. The limit itself is wide too: 599 gives compact, 600 does not.
bool isCompact(const RoutingEditorPlace& place) {
    const std::optional<double> width = place.width.width();
    return width && *width < 600;
}

QWidget* dnsRuleHeading(const x::DnsRuleConfig& rule, const QString& title, bool compact,
                        const settings::AppLocalizations& texts, QWidget* parent) {
    // The rule refers to its server by stored name; the chip shows the display name in the current
    // language.
    const QString server = core::displayNameOfBuiltIn(core::BuiltInName::dnsServer, QString::fromStdString(rule.dnsservername()), texts);
    return makeRuleHeading(makeDnsServerChip(server, parent), title, compact, parent);
}

} // namespace

DefaultDnsRulesView::DefaultDnsRulesView(settings::DefaultRouteMode mode, const RoutingEditorPlace& place,
                                         const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_place(place), m_texts(texts) {
    setObjectName(QStringLiteral("defaultDnsRules"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_heading = ui::makePlainLabel(this, QStringLiteral("dnsRulesHeading"));
    m_heading->setProperty("cardTitle", true);
    column->addWidget(m_heading, 0, Qt::AlignLeft);
    setLayout(column.release());
    connect(&m_place.width, &ui::WindowWidthModel::widthChanged, this, &DefaultDnsRulesView::rebuild);
    // Also builds the first box of rows, which is why the layout has to be set before this call:
    // rebuild() adds to it.
    retranslate(texts);
}

void DefaultDnsRulesView::setMode(settings::DefaultRouteMode mode) {
    // Setting the same mode again costs nothing once a box exists; without one, the rows are built
    // regardless.
    if (mode == m_mode && m_box) return;
    m_mode = mode;
    rebuild();
}

void DefaultDnsRulesView::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_heading->setText(texts.text(QStringLiteral("DNS规则"), QStringLiteral("DNS Rules")));
    m_heading->setToolTip(texts.text(
        QStringLiteral("对于每一个DNS请求，规则从上到下依次进行匹配，一旦匹配成功，该规则所指定的DNS服务器将被用来处理该DNS请"
                       "求。如果没有规则匹配，该DNS请求将被忽略。"),
        QStringLiteral("For each DNS request, rules are matched one by one starting from the top. If a rule matches, "
                       "the following rule will not be considered. The dns server specified by the rule will be used "
                       "to handle the dns query")));
    rebuild();
}

// Replaces the whole box instead of updating rows. The old one is still in the layout until the
// event loop deletes it, but a hidden widget takes no room there, so the new box appears directly
// under the heading.
void DefaultDnsRulesView::rebuild() {
    if (m_box) {
        m_box->hide();  // at once: the delete waits for the event loop
        m_box->deleteLater();
    }
    m_box = makeRuleBox(this);
    const bool compact = isCompact(m_place);
    for (const x::DnsRuleConfig& rule : defaultRouteModeDnsPresets(m_mode)) {
        // Heading and row are created under m_box, so they go away together with it at the next
        // rebuild.
        QWidget* heading = dnsRuleHeading(rule, localizedDnsRuleName(rule, m_texts), compact, m_texts, m_box);
        addRuleRow(*m_box, ui::makeChild<ExpandableRuleRow>(m_box, heading, dnsRuleSummary(rule, m_texts)));
    }
    layout()->addWidget(m_box);
}

CustomDnsRulesEditor::CustomDnsRulesEditor(db::AppDatabase& database, const RoutingEditorPlace& place,
                                           x::DnsRules rules, OnChanged onChanged,
                                           const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_database(database), m_place(place), m_rules(std::move(rules)),
      m_onChanged(std::move(onChanged)), m_texts(texts) {
    setObjectName(QStringLiteral("customDnsRules"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_add = ui::makeChild<QPushButton>(this);
    m_add->setObjectName(QStringLiteral("addDnsRule"));
    m_add->setProperty("tonal", true);
    // A click handler cannot wait for the form, so the coroutine is detached and carries on by
    // itself after the handler returns. Editing below works the same way.
    connect(m_add, &QPushButton::clicked, this, [this] { engine::detach(addDnsRule(), QStringLiteral("addDnsRule")); });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_list = ui::makeChild<ReorderableRuleList>(this);
    connect(m_list, &ReorderableRuleList::activated, this,
            [this](int position) { engine::detach(editDnsRule(position), QStringLiteral("editDnsRule")); });
    connect(m_list, &ReorderableRuleList::deleteRequested, this, &CustomDnsRulesEditor::deleteDnsRule);
    connect(m_list, &ReorderableRuleList::moved, this, &CustomDnsRulesEditor::moveDnsRule);
    column->addWidget(m_list);
    setLayout(column.release());
    connect(&m_place.width, &ui::WindowWidthModel::widthChanged, this, &CustomDnsRulesEditor::rebuild);
    retranslate(texts);
}

// Redraws but does not call m_onChanged, so an owner that passes in new rules does not get them
// reported back as a user's change.
void CustomDnsRulesEditor::setRules(x::DnsRules rules) {
    m_rules = std::move(rules);
    rebuild();
}

void CustomDnsRulesEditor::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_add->setText(texts.text(QStringLiteral("添加DNS规则"), QStringLiteral("Add DNS Rule")));
    // A form that is open during a language switch is translated in place and keeps what was
    // typed.
    if (m_openForm) m_openForm->retranslate(texts);
    rebuild();
}

// Headings are made in rule order, so a row's position is also the rule's index in m_rules; the
// edit, delete and move handlers rely on this. An empty list is hidden altogether.
void CustomDnsRulesEditor::rebuild() {
    std::vector<QWidget*> headings;
    const bool compact = isCompact(m_place);
    for (const x::DnsRuleConfig& rule : m_rules.rules())
        headings.push_back(dnsRuleHeading(rule, localizedDnsRuleName(rule, m_texts), compact, m_texts, m_list));
    m_list->setRows(headings, m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    m_list->setVisible(!headings.empty());
}

// The common end of each user edit. m_rules must already hold the new state, since both the rows
// and the callback take it from there.
void CustomDnsRulesEditor::changed() {
    rebuild();
    m_onChanged(m_rules);
}

QCoro::Task<> CustomDnsRulesEditor::addDnsRule() {
    const QPointer<CustomDnsRulesEditor> self(this);
    auto form = std::make_unique<DnsRuleFormView>(m_database, std::nullopt, m_texts);
    // The pointer has to be taken before the form is moved into editInForm(); retranslate() uses
    // it to reach the form.
    m_openForm = form.get();
    QCoro::Task<std::optional<x::DnsRuleConfig>> editing =
        editInForm(m_place, std::move(form), m_texts.text(QStringLiteral("添加DNS规则"), QStringLiteral("Add DNS Rule")),
                   &DnsRuleFormView::buildDnsRule, m_texts);
    std::optional<x::DnsRuleConfig> rule = co_await std::move(editing);
    // The editor may have been destroyed during the wait. self lives in the coroutine's own frame
    // and can still be read then, while members cannot, so it is tested before m_rules is touched.
    // An empty rule means the form ended without a result, and nothing changes.
    if (!self || !rule) co_return;
    // Rules are matched from the top, so a rule placed there is tried before the existing ones.
    insertAtTop(*m_rules.mutable_rules(), std::move(*rule));
    changed();
}

QCoro::Task<> CustomDnsRulesEditor::editDnsRule(int position) {
    // Checked before the rule is read: with three rules, positions 0 to 2 pass, while -1 and 3 end
    // the coroutine without opening a form.
    if (position < 0 || position >= m_rules.rules_size()) co_return;
    const QPointer<CustomDnsRulesEditor> self(this);
    // The form receives a copy of the rule, so the listed one stays unchanged until a result is
    // stored below.
    auto form = std::make_unique<DnsRuleFormView>(m_database, m_rules.rules(position), m_texts);
    m_openForm = form.get();
    QCoro::Task<std::optional<x::DnsRuleConfig>> editing =
        editInForm(m_place, std::move(form), m_texts.text(QStringLiteral("编辑规则"), QStringLiteral("Edit Rule")),
                   &DnsRuleFormView::buildDnsRule, m_texts);
    std::optional<x::DnsRuleConfig> rule = co_await std::move(editing);
    if (!self || !rule) co_return;
    // The redraw and the callback follow only when replaceAt() reports success; deleting and
    // moving apply the same test to their helpers.
    if (replaceAt(*m_rules.mutable_rules(), position, std::move(*rule))) changed();
}

void CustomDnsRulesEditor::deleteDnsRule(int position) {
    if (removeAt(*m_rules.mutable_rules(), position)) changed();
}

// The list reports the move, but the order that counts is the one in m_rules; changed() then
// redraws the rows from it.
void CustomDnsRulesEditor::moveDnsRule(int from, int to) {
    if (moveRule(*m_rules.mutable_rules(), from, to)) changed();
}

} // namespace routing
