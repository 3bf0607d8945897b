/*
 * Edits one router rule in a form backed by a model. Each handler writes the user's input to the
 * model, and most then call render, which copies the model back into the widgets, so the widgets
 * hold no state of their own that matters. The condition sections work on the model's rule and
 * report through one shared callback, which refreshes the flags and redraws. Stored nodes and
 * selectors are read in the background and fill their combo boxes on arrival. buildRouterRule ends
 * the edit by asking the model for the finished rule.
 */
#include "RouterRuleFormView.h"

#include "BuiltInNameTexts.h"

#include "CollapsibleSection.h"
#include "FieldError.h"
#include "ConditionSections.h"

#include "Card.h"
#include "ChoiceChips.h"
#include "Detach.h"
#include "MakeChild.h"
#include "Manager.h"
#include "ToggleSwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace routing {

namespace {

// These keys tie the target chips to RouterRuleTarget: retranslate creates the chips with them,
// the click handler compares against them and keyOf maps back for the selection.
const QString kNode = QStringLiteral("node");
const QString kSelector = QStringLiteral("selector");
const QString kBlock = QStringLiteral("block");

QString keyOf(RouterRuleTarget target) {
    switch (target) {
    case RouterRuleTarget::node: return kNode;
    case RouterRuleTarget::selector: return kSelector;
    case RouterRuleTarget::block: return kBlock;
    }
    // Reached only for a value outside the enumerators; it falls back to the node target, as the
    // click handler does for an unknown key.
    return kNode;
}

// Both tables at once; each applies when it arrives, and nothing once the form has closed.
QCoro::Task<> readNodes(db::AppDatabase& database, QPointer<RouterRuleFormView> form) {
    // The manager is a local of the coroutine, so it lives in the frame and stays valid while the
    // fetch is awaited.
    const db::OutboundHandlersManager nodes(database);
    const QList<db::OutboundHandler> rows = co_await nodes.fetchAll();
    if (form) form->nodesRead(rows);
}

// Works like readNodes, on its own, so either table may arrive first. The database is held by
// reference and must outlive the read.
QCoro::Task<> readSelectors(db::AppDatabase& database, QPointer<RouterRuleFormView> form) {
    const db::HandlerSelectorsManager selectors(database);
    const QList<db::HandlerSelector> rows = co_await selectors.fetchAll();
    if (form) form->selectorsRead(rows);
}

} // namespace

// Without an edited rule the model starts a new one. Labels are made empty here and get their
// words from retranslate near the end, which also does the first render, so every widget must
// exist by then.
RouterRuleFormView::RouterRuleFormView(db::AppDatabase& database, const std::optional<x::RuleConfig>& edited,
                                       const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_model(edited), m_texts(texts) {
    setObjectName(QStringLiteral("routerRuleForm"));
    setMinimumWidth(400);
    auto column = std::make_unique<QVBoxLayout>();
    m_nameLabel = ui::makePlainLabel(this);
    column->addWidget(m_nameLabel);
    m_name = ui::makeChild<QLineEdit>(this);
    m_name->setObjectName(QStringLiteral("ruleName"));
    m_name->setText(m_model.nameText());
    // textEdited fires for typing only, so the setText above is not echoed back into the model.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setNameText(text); });
    column->addWidget(m_name);
    m_nameError = makeFieldError(this, QStringLiteral("ruleNameError"));
    column->addWidget(m_nameError);

    m_target = ui::makeChild<ui::ChoiceChips>(this);
    m_target->setObjectName(QStringLiteral("ruleTarget"));
    connect(m_target, &ui::ChoiceChips::chipClicked, this, [this](const QString& key) {
        m_model.chooseTarget(key == kSelector ? RouterRuleTarget::selector
                             : key == kBlock  ? RouterRuleTarget::block
                                              : RouterRuleTarget::node);
        render();
    });
    column->addWidget(m_target);

    m_nodeLabel = ui::makePlainLabel(this);
    column->addWidget(m_nodeLabel);
    m_node = ui::makeChild<QComboBox>(this);
    m_node->setObjectName(QStringLiteral("ruleNode"));
    // activated fires only when the user picks an item, not when render sets the index. The index
    // counts in nodeOptions, the same list and order that render fills the box from, and the range
    // check covers a list that has since become shorter.
    connect(m_node, &QComboBox::activated, this, [this](int index) {
        const QList<RuleNodeOption> options = m_model.nodeOptions();
        if (index >= 0 && index < options.size()) m_model.chooseNode(options[index]);
        render();
    });
    column->addWidget(m_node);
    m_nodeError = makeFieldError(this, QStringLiteral("ruleNodeError"));
    column->addWidget(m_nodeError);
    m_selectorLabel = ui::makePlainLabel(this);
    column->addWidget(m_selectorLabel);
    m_selector = ui::makeChild<QComboBox>(this);
    m_selector->setObjectName(QStringLiteral("ruleSelector"));
    connect(m_selector, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_model.selectorOptions().size()) m_model.chooseSelector(m_model.selectorOptions()[index]);
        render();
    });
    column->addWidget(m_selector);
    m_selectorError = makeFieldError(this, QStringLiteral("ruleSelectorError"));
    column->addWidget(m_selectorError);

    auto matchAllRow = std::make_unique<QHBoxLayout>();
    m_matchAllLabel = ui::makePlainLabel(this);
    matchAllRow->addWidget(m_matchAllLabel, 1);
    m_matchAll = ui::makeChild<ui::ToggleSwitch>(this);
    m_matchAll->setObjectName(QStringLiteral("ruleMatchAll"));
    // Match all decides whether the conditions count at all, so it goes through conditionsChanged,
    // which refreshes the flags and every section besides redrawing.
    connect(m_matchAll, &ui::ToggleSwitch::toggledByUser, this, [this](bool on) {
        m_model.setMatchAll(on);
        conditionsChanged();
    });
    matchAllRow->addWidget(m_matchAll);
    column->addLayout(matchAllRow.release());

    // The conditions share one container, so render can hide them together when match all is on.
    m_conditions = ui::makeChild<QWidget>(this);
    auto conditions = std::make_unique<QVBoxLayout>();
    conditions->setContentsMargins(0, 0, 0, 0);
    m_conditionHeading = ui::makePlainLabel(m_conditions, QStringLiteral("conditionHeading"));
    m_conditionHeading->setProperty("cardTitle", true);
    conditions->addWidget(m_conditionHeading);
    m_explanation = ui::makePlainLabel(m_conditions);
    m_explanation->setProperty("hint", true);
    m_explanation->setWordWrap(true);
    conditions->addWidget(m_explanation);
    m_fakeIp = ui::makeChild<QCheckBox>(m_conditions, QStringLiteral("Fake IP"));
    m_fakeIp->setObjectName(QStringLiteral("ruleFakeIp"));
    m_fakeIp->setLayoutDirection(Qt::RightToLeft);
    // toggled also fires when code changes the box, which is why render blocks signals around
    // setChecked.
    connect(m_fakeIp, &QCheckBox::toggled, this, [this](bool on) { m_model.setFakeIp(on); });
    conditions->addWidget(m_fakeIp);

    const Changed changed = [this] { conditionsChanged(); };
    // A reference to the model's own rule and not a copy: the conditions are built on it, and
    // render and buildRouterRule use the same model.
    x::RuleConfig& rule = m_model.rule();
    // The four conditions are created without a parent and released as raw pointers; each is then
    // handed to its CollapsibleSection in the loop below.
    m_inbound = std::make_unique<InboundCondition>(m_model, changed, texts).release();
    m_domain = std::make_unique<DomainCondition>(*rule.mutable_geodomains(), *rule.mutable_domaintags(), database,
                                                 changed, texts)
                   .release();
    m_ip = std::make_unique<IpCondition>(rule, database, changed, texts).release();
    m_app = std::make_unique<AppCondition>(rule, database, changed, texts).release();
    // The order must match the values of ConditionSection, since the loop casts the index to it,
    // and the titles set in retranslate. Index 2, for example, is the IP body here, the section
    // toggled as value 2 and the one titled "IP".
    const std::array<QWidget*, 4> bodies{m_inbound, m_domain, m_ip, m_app};
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        m_sections[i] = ui::makeChild<CollapsibleSection>(m_conditions, bodies[i]);
        const auto which = static_cast<ConditionSection>(i);
        // The model holds the expanded state; the render that follows applies it to the section
        // through setExpanded.
        connect(m_sections[i], &CollapsibleSection::toggled, this, [this, which] {
            m_model.toggleExpanded(which);
            render();
        });
        conditions->addWidget(m_sections[i]);
    }
    m_conditions->setLayout(conditions.release());
    column->addWidget(m_conditions);
    column->addStretch(1);
    setLayout(column.release());

    // The flags come first because retranslate renders, and render reads which sections are
    // filled. The reads start last because their results also end in render, which needs every
    // widget.
    m_model.refreshConditionFlags();
    retranslate(texts);
    engine::detach(readNodes(database, QPointer<RouterRuleFormView>(this)), QStringLiteral("RouterRuleForm nodes"));
    engine::detach(readSelectors(database, QPointer<RouterRuleFormView>(this)),
                   QStringLiteral("RouterRuleForm selectors"));
}

// Passed to editInForm as the step that yields the result. The model builds first, then render
// shows the errors that explain an empty result. The errors are read from the model, so rendering
// before the build would show the earlier ones.
std::optional<x::RuleConfig> RouterRuleFormView::buildRouterRule() {
    std::optional<x::RuleConfig> rule = m_model.buildRouterRule();
    m_inbound->refresh();  // Save commits the inbound box's text
    render();
    return rule;
}

// The full render refills the node box and selects the chosen node again, now that its row can be
// among the options.
void RouterRuleFormView::nodesRead(const QList<db::OutboundHandler>& rows) {
    m_model.nodesLoaded(rows);
    render();
}

void RouterRuleFormView::selectorsRead(const QList<db::HandlerSelector>& rows) {
    m_model.selectorsLoaded(rows);
    render();
}

// Shared by all condition sections and the match all switch. The flags must be refreshed before
// render, which reads isFilled from them; each section is refreshed too, whichever one the change
// came from.
void RouterRuleFormView::conditionsChanged() {
    m_model.refreshConditionFlags();
    m_inbound->refresh();
    m_domain->refresh();
    m_ip->refresh();
    m_app->refresh();
    render();
}

// Also serves as the first fill of the texts. m_texts is stored first because the render at the
// end reads it for item names and errors.
void RouterRuleFormView::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_target->setChip(kNode, texts.text(QStringLiteral("节点"), QStringLiteral("Node")));
    m_target->setChip(kSelector, texts.text(QStringLiteral("选择器"), QStringLiteral("Selector")));
    m_target->setChip(kBlock, texts.text(QStringLiteral("阻止"), QStringLiteral("Block")));
    m_nameLabel->setText(texts.text(QStringLiteral("规则名称"), QStringLiteral("Rule Name")));
    m_matchAllLabel->setText(texts.text(QStringLiteral("匹配所有"), QStringLiteral("Match All")));
    m_explanation->setText(texts.text(
        QStringLiteral("当所有条件成立时，规则匹配。如果条件数量为零，规则永远不会匹配。"),
        QStringLiteral("The rule matches when all its conditions hold. With no condition, the rule never matches.")));
    m_nodeLabel->setText(texts.text(QStringLiteral("节点"), QStringLiteral("Node")));
    m_selectorLabel->setText(texts.text(QStringLiteral("选择器"), QStringLiteral("Selector")));
    m_conditionHeading->setText(texts.text(QStringLiteral("条件"), QStringLiteral("Condition")));
    // The indexes follow the order of the bodies array in the constructor.
    m_sections[0]->setTitle(texts.text(QStringLiteral("入站"), QStringLiteral("Inbound")));
    m_sections[1]->setTitle(texts.text(QStringLiteral("域名"), QStringLiteral("Domain")));
    m_sections[2]->setTitle(QStringLiteral("IP"));
    m_sections[3]->setTitle(texts.text(QStringLiteral("应用"), QStringLiteral("App")));
    m_inbound->retranslate(texts);
    m_domain->retranslate(texts);
    m_ip->retranslate(texts);
    m_app->retranslate(texts);
    render();
}

// Copies the model into the widgets and changes nothing in the model, so it can run after any
// edit. Signals are blocked where setting a widget could otherwise be taken for input.
void RouterRuleFormView::render() {
    m_target->setSelected(keyOf(m_model.target()));
    const bool isNode = m_model.target() == RouterRuleTarget::node;
    const bool isSelector = m_model.target() == RouterRuleTarget::selector;
    m_nodeLabel->setVisible(isNode);
    m_node->setVisible(isNode);
    m_selectorLabel->setVisible(isSelector);
    m_selector->setVisible(isSelector);
    {
        const QSignalBlocker quiet(m_node);
        m_node->clear();
        // A combo box selects the first item added to it when empty, so -1 has to be set
        // explicitly below to show that nothing is chosen. It also stays -1 when the chosen node
        // is not among the options.
        int chosen = -1;
        const QList<RuleNodeOption> options = m_model.nodeOptions();
        for (int i = 0; i < options.size(); ++i) {
            // The direct outbound is no stored node: its name follows the language.
            m_node->addItem(options[i] == directPseudoNode() ? m_texts.text(QStringLiteral("直连"), QStringLiteral("Direct"))
                                                             : options[i].name);
            if (m_model.chosenNode() && *m_model.chosenNode() == options[i]) chosen = i;
        }
        m_node->setCurrentIndex(chosen);
    }
    {
        const QSignalBlocker quiet(m_selector);
        m_selector->clear();
        // The built-in selector is read in the language; the user's own as stored.
        for (const QString& name : m_model.selectorOptions())
            m_selector->addItem(core::displayNameOfBuiltIn(core::BuiltInName::set, name, m_texts));
        const auto& chosen = m_model.chosenSelector();
        // indexOf gives -1 for a name that is not in the list, which leaves the box blank, just as
        // having no choice does.
        m_selector->setCurrentIndex(chosen ? static_cast<int>(m_model.selectorOptions().indexOf(chosen->name)) : -1);
    }
    showFieldError(*m_nameError, m_model.nameError(m_texts));
    // An error of the hidden field is passed as none, so a rule that targets a selector never
    // shows a complaint about the node.
    showFieldError(*m_nodeError, isNode ? m_model.nodeError(m_texts) : std::nullopt);
    showFieldError(*m_selectorError, isSelector ? m_model.selectorError(m_texts) : std::nullopt);
    m_matchAll->setOn(m_model.rule().matchall());
    m_conditions->setVisible(!m_model.rule().matchall());
    {
        // Without the blocker, setChecked would fire toggled and write the value back into the
        // model in the middle of a render.
        const QSignalBlocker quiet(m_fakeIp);
        m_fakeIp->setChecked(m_model.rule().fakeip());
    }
    // Expanded and filled are separate: a collapsed section can still be marked as filled.
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const auto which = static_cast<ConditionSection>(i);
        m_sections[i]->setExpanded(m_model.isExpanded(which));
        m_sections[i]->setFilled(m_model.isFilled(which));
    }
}

} // namespace routing
