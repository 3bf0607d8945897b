/*
 * Lists the router rules of a mode, with its DNS rules below them: one widget only shows a
 * built-in mode, the other edits a custom one. Both rebuild their rows from the rules when these
 * or the language change. The editor keeps its own copy of the row; each edit changes that copy,
 * redraws the list and hands the whole row to the owner's callback. Adding and editing open a form
 * and wait for it in a coroutine, which checks that the editor still exists before it uses the
 * result.
 */
#include "RouterRuleLists.h"

#include "DnsRuleLists.h"
#include "FormEditing.h"
#include "RouterRuleFormView.h"
#include "RuleChips.h"
#include "RuleRows.h"

#include "RouteModePresets.h"
#include "RuleDisplay.h"
#include "RuleLists.h"

#include "Card.h"
#include "MessageBytes.h"
#include "Detach.h"
#include "MakeChild.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace routing {

DefaultRouterRulesView::DefaultRouterRulesView(db::AppDatabase& database, settings::DefaultRouteMode mode,
                                               const RoutingEditorPlace& place,
                                               const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_database(database), m_mode(mode), m_texts(texts) {
    setObjectName(QStringLiteral("defaultRouterRules"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_heading = ui::makePlainLabel(this, QStringLiteral("routerRulesHeading"));
    m_heading->setProperty("cardTitle", true);
    column->addWidget(m_heading, 0, Qt::AlignLeft);
    m_dns = ui::makeChild<DefaultDnsRulesView>(this, mode, place, texts);
    column->addWidget(m_dns);
    // The layout must be in place before retranslate, because the rebuild it calls inserts the
    // rule box through layout().
    setLayout(column.release());
    retranslate(texts);
}

// Called by the mode view on each state it applies, often with the mode already shown. The check
// on m_box makes sure that rows get built even if the mode is equal but no box exists yet.
void DefaultRouterRulesView::setMode(settings::DefaultRouteMode mode) {
    if (mode == m_mode && m_box) return;  // keeps the rows as the user opened them
    m_mode = mode;
    m_dns->setMode(mode);
    rebuild();
}

void DefaultRouterRulesView::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_heading->setText(texts.text(QStringLiteral("路由规则"), QStringLiteral("Router Rules")));
    m_heading->setToolTip(texts.text(
        QStringLiteral("对于每一个连接，规则由上到下依次进行匹配，一旦匹配成功，后面的规则不会在被考虑。如果没有匹配到规则，"
                       "此连接将会失败"),
        QStringLiteral("For each connection, rules are matched one by one from top to bottom, if a rule matches, the "
                       "following rules will not be considered. If no rule matches, the connection will abort.")));
    m_dns->retranslate(texts);
    // Row names and summaries are fixed in one language when they are made, so a new language
    // needs new rows.
    rebuild();
}

// Replaces the whole box instead of updating rows. Each rule of the mode gets a target chip and a
// heading, and its summary goes into an expandable row.
void DefaultRouterRulesView::rebuild() {
    if (m_box) {
        m_box->hide();  // at once: the delete waits for the event loop
        m_box->deleteLater();
    }
    m_box = makeRuleBox(this);
    for (const x::RuleConfig& rule : defaultRouteModeRouterRules(m_mode)) {
        auto* chip = ui::makeChild<RuleTargetChip>(m_box, m_database, rule, m_texts);
        QWidget* heading = makeRuleHeading(chip, localizedRuleName(rule, m_texts), false, m_box);
        addRuleRow(*m_box, ui::makeChild<ExpandableRuleRow>(m_box, heading, routerRuleSummary(rule, m_texts)));
    }
    // The heading is item 0, so index 1 puts the box right under it and above the DNS rules. An
    // old box still waiting for deletion is pushed down one place but is already hidden.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_box);
}

// Takes the row by value and edits that copy. onChanged receives the complete row after each
// change, so the owner never has to merge parts.
CustomRouterRulesEditor::CustomRouterRulesEditor(db::AppDatabase& database, const RoutingEditorPlace& place,
                                                 db::CustomRouteMode row, OnChanged onChanged,
                                                 const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_database(database), m_place(place), m_row(std::move(row)), m_onChanged(std::move(onChanged)),
      m_texts(texts) {
    setObjectName(QStringLiteral("customRouterRules"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_add = ui::makeChild<QPushButton>(this);
    m_add->setObjectName(QStringLiteral("addRouterRule"));
    m_add->setProperty("tonal", true);
    connect(m_add, &QPushButton::clicked, this,
            [this] { engine::detach(addRouterRule(), QStringLiteral("addRouterRule")); });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_list = ui::makeChild<ReorderableRuleList>(this);
    // The list's signals carry row indexes, which equal rule indexes because rebuild makes one
    // heading per rule in the same order.
    connect(m_list, &ReorderableRuleList::activated, this,
            [this](int index) { engine::detach(editRouterRule(index), QStringLiteral("editRouterRule")); });
    connect(m_list, &ReorderableRuleList::deleteRequested, this, [this](int index) {
        // The helper's result tells whether the rules changed; if not, nothing is redrawn or
        // reported.
        if (removeAt(*m_row.routerConfig.mutable_rules(), index)) changed();
    });
    connect(m_list, &ReorderableRuleList::moved, this, [this](int from, int to) {
        if (moveRule(*m_row.routerConfig.mutable_rules(), from, to)) changed();
    });
    column->addWidget(m_list);
    m_dns = ui::makeChild<CustomDnsRulesEditor>(
        this, database, place, m_row.dnsRules,
        [this](const x::DnsRules& rules) {
            // Only the DNS part changed, so the row is stored and reported without rebuilding the
            // router rows, which do not depend on it.
            m_row.dnsRules = rules;
            m_onChanged(m_row);
        },
        texts);
    column->addWidget(m_dns);
    setLayout(column.release());
    retranslate(texts);
}

// A saved edit can come back here as an equal row, and returning early keeps the list from being
// rebuilt for it. The id is compared too: two modes with identical rules must still switch, or the
// next edit would be reported under the old mode's id.
void CustomRouterRulesEditor::setRow(db::CustomRouteMode row) {
    if (row.id == m_row.id && core_api::messagesEqual(row.routerConfig, m_row.routerConfig) &&
        core_api::messagesEqual(row.dnsRules, m_row.dnsRules))
        return;
    m_row = std::move(row);
    m_dns->setRules(m_row.dnsRules);
    rebuild();
}

void CustomRouterRulesEditor::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_add->setText(texts.text(QStringLiteral("添加路由规则"), QStringLiteral("Add Router Rule")));
    m_dns->retranslate(texts);
    // An open form was handed over to the editing place and is not a child of this widget, so it
    // has to be told separately.
    if (m_openForm) m_openForm->retranslate(texts);
    rebuild();
}

// Makes a fresh heading for each rule and gives the list the full set. An empty list is hidden,
// which leaves the add button directly above the DNS rules.
void CustomRouterRulesEditor::rebuild() {
    std::vector<QWidget*> headings;
    for (const x::RuleConfig& rule : m_row.routerConfig.rules()) {
        auto* chip = ui::makeChild<RuleTargetChip>(m_list, m_database, rule, m_texts);
        // Rules copied from a built-in mode keep their built-in names, shown in the language.
        headings.push_back(makeRuleHeading(chip, localizedRuleName(rule, m_texts), false, m_list));
    }
    m_list->setRows(headings, m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    m_list->setVisible(!headings.empty());
}

// Runs after m_row has been changed. The rows are redrawn before the callback, so the editor
// already shows the new rules if the owner answers with setRow.
void CustomRouterRulesEditor::changed() {
    rebuild();
    m_onChanged(m_row);
}

// Ownership of the form moves into editInForm; m_openForm only notes it so that retranslate can
// reach it while it is open.
QCoro::Task<> CustomRouterRulesEditor::addRouterRule() {
    const QPointer<CustomRouterRulesEditor> self(this);
    auto form = std::make_unique<RouterRuleFormView>(m_database, std::nullopt, m_texts);
    m_openForm = form.get();
    QCoro::Task<std::optional<x::RuleConfig>> editing = editInForm(
        m_place, std::move(form), m_texts.text(QStringLiteral("添加路由规则"), QStringLiteral("Add Router Rule")),
        &RouterRuleFormView::buildRouterRule, m_texts);
    std::optional<x::RuleConfig> rule = co_await std::move(editing);
    // Both checks come before any member is touched: the editor may have been destroyed during the
    // wait, and a cancelled form yields no rule.
    if (!self || !rule) co_return;
    // Rules are tried from top to bottom and the first match wins, so a new rule takes precedence
    // over the ones already there.
    insertAtTop(*m_row.routerConfig.mutable_rules(), std::move(*rule));
    changed();
}

QCoro::Task<> CustomRouterRulesEditor::editRouterRule(int index) {
    // An index outside the list ends the coroutine before rules(index) is read, which requires a
    // valid index.
    if (index < 0 || index >= m_row.routerConfig.rules_size()) co_return;
    const QPointer<CustomRouterRulesEditor> self(this);
    // The form edits its own copy: a cancel leaves the list as it was.
    auto form = std::make_unique<RouterRuleFormView>(m_database, m_row.routerConfig.rules(index), m_texts);
    m_openForm = form.get();
    QCoro::Task<std::optional<x::RuleConfig>> editing =
        editInForm(m_place, std::move(form), m_texts.text(QStringLiteral("编辑规则"), QStringLiteral("Edit Rule")),
                   &RouterRuleFormView::buildRouterRule, m_texts);
    std::optional<x::RuleConfig> rule = co_await std::move(editing);
    if (!self || !rule) co_return;
    // The edited rule takes the place of the old one, so its rank in the matching order stays the
    // same.
    if (replaceAt(*m_row.routerConfig.mutable_rules(), index, std::move(*rule))) changed();
}

} // namespace routing
