/*
 * Builds the widgets for editing one selector and keeps them in step with its configuration. A
 * click or tick does not count as the new state: it goes to SelectorEdits through
 * runSelectorAction, and when configChanged comes back applyConfig redraws the widgets from the
 * configuration held there. The editor keeps no copy of the configuration, so what it shows comes
 * from the edits. The group menu is filled as it opens, since the groups and subscriptions may
 * have changed since the last time.
 */
#include "SelectorEditor.h"

#include "MenuText.h"
#include "NodeListPort.h"
#include "SelectorAction.h"
#include "SelectorEdits.h"
#include "SelectorIcons.h"
#include "SelectorLabels.h"
#include "SelectorNames.h"
#include "SelectorNodeList.h"
#include "SelectorNodeMenu.h"
#include "WrappingChips.h"

#include "Card.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace nodes {
namespace {

// Keys of the two range chips; the click handler and applyConfig both compare or select by them.
const QString kAll = QStringLiteral("all");
const QString kPartial = QStringLiteral("partial");

// A chip's key is the enum's number as text, which the click handlers turn back with toInt and a
// cast. The key therefore does not depend on the language of the label.
QString strategyKey(x::SelectorConfig::SelectingStrategy s) { return QString::number(static_cast<int>(s)); }
QString balanceKey(x::SelectorConfig::BalanceStrategy s) { return QString::number(static_cast<int>(s)); }

// A heading whose note shows when the pointer rests on it, and at once when it is pressed.
class NoteHeading final : public QLabel {
public:
    // Plain text keeps markup-like characters in a heading from being read as rich text.
    explicit NoteHeading(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QToolTip::showText(event->globalPosition().toPoint(), toolTip(), this);
        QLabel::mousePressEvent(event);
    }
};

QLabel* makeHeading(QWidget* parent, const QString& name) {
    QLabel* heading = ui::makePlainLabel(parent, name);
    heading->setProperty("hint", true);
    return heading;
}


// One search for both the string lists and the number lists of the filter. It is linear, and an
// empty list holds nothing.
template <typename List, typename Value>
bool holds(const List& list, const Value& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Keeps the order of the list's state and returns copies, so a caller can go on using them after
// the state changes.
QList<NodeView> pickerViews(const NodeListPort& nodeList) {
    QList<NodeView> views;
    for (const NodeView& view : nodeList.state().views) {
        if (!std::holds_alternative<db::AllNodesSource>(view)) views << view;
    }
    return views;
}

// The widgets must exist before retranslate, which labels them and ends in applyConfig; that call
// draws the configuration for the first time. The edits are shared and may outlive the editor, but
// Qt drops the connection when the editor, its receiver, is destroyed.
SelectorEditor::SelectorEditor(std::shared_ptr<SelectorEdits> edits, SelectorEditorServices services,
                               const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_edits(std::move(edits)), m_services(services), m_texts(texts) {
    setObjectName(QStringLiteral("selectorEditor"));
    buildWidgets();
    connect(m_edits.get(), &SelectorEdits::configChanged, this, &SelectorEditor::applyConfig);
    retranslate(texts);
}

// The menus go with the widget's children, after the members: a long list redrawn as it is
// taken out of its menu must not ask the edits that are already gone.
SelectorEditor::~SelectorEditor() { m_nodePicker->setIsChecked({}); }

void SelectorEditor::buildWidgets() {
    // Held by a unique_ptr while it is filled; setLayout at the end takes it over, hence the
    // release().
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_rangeHeading = makeHeading(this, QStringLiteral("selectorRangeHeading"));
    column->addWidget(m_rangeHeading);
    m_range = ui::makeChild<WrappingChips>(this);
    m_range->setObjectName(QStringLiteral("selectorRange"));
    column->addWidget(m_range);
    connect(m_range, &WrappingChips::chipClicked, this, [this](const QString& key) {
        const bool all = key == kAll;
        // Pressing the chip that already applies stores nothing. With filter.all() true, the key
        // "all" returns here, while "partial" goes on to setAll(false).
        if (all == m_edits->config().filter().all()) return;
        runSelectorAction(m_edits->setAll(all), m_services.messages, QStringLiteral("SelectorRangeChange"));
    });

    m_pickers = ui::makeChild<QWidget>(this);
    m_pickers->setObjectName(QStringLiteral("selectorPickers"));
    auto pickerRow = std::make_unique<QHBoxLayout>();
    pickerRow->setContentsMargins(0, 0, 0, 0);
    m_nodeButton = ui::makeChild<QToolButton>(m_pickers);
    m_nodeButton->setObjectName(QStringLiteral("selectorNodePicker"));
    m_nodeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_nodeButton->setPopupMode(QToolButton::InstantPopup);
    m_nodeMenu = ui::makeChild<QMenu>(m_nodeButton);
    m_nodeMenu->setObjectName(QStringLiteral("selectorNodePickerMenu"));
    ui::setButtonMenu(*m_nodeButton, *m_nodeMenu);
    // Asks the node list anew at each call, so a picker gets the current views and not those from
    // construction time. It captures the node list itself and not the editor; the chain's list
    // below uses it too.
    const auto views = [&nodeList = m_services.nodeList] { return pickerViews(nodeList); };
    m_nodePicker = ui::makeChild<SelectorNodeMenu>(this, *m_nodeMenu, SelectorNodeMenu::Mode::check,
                                                   SelectorNodeMenu::Sources{m_services.repository, views}, m_texts);
    // Ticks are looked up in the configuration at the moment of asking, so the picker holds no
    // selection of its own. Node ids are 64-bit here but 32-bit in the filter, hence the cast.
    m_nodePicker->setIsChecked([this](std::int64_t id) {
        return holds(m_edits->config().filter().handlerids(), static_cast<std::uint32_t>(id));
    });
    // Only the one node and its new tick are passed on; the edits work out the new list.
    connect(m_nodePicker, &SelectorNodeMenu::toggled, this, [this](std::int64_t id, bool checked) {
        runSelectorAction(m_edits->saveSelectorHandlers(id, checked), m_services.messages,
                          QStringLiteral("SelectorNodeToggle"));
    });
    pickerRow->addWidget(m_nodeButton);
    m_groupButton = ui::makeChild<QToolButton>(m_pickers);
    m_groupButton->setObjectName(QStringLiteral("selectorGroupPicker"));
    m_groupButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_groupButton->setPopupMode(QToolButton::InstantPopup);
    m_groupMenu = ui::makeChild<QMenu>(m_groupButton);
    m_groupMenu->setObjectName(QStringLiteral("selectorGroupPickerMenu"));
    ui::setButtonMenu(*m_groupButton, *m_groupMenu);
    // The entries are made on opening. Until the first opening the menu is empty, and
    // drawGroupChecks then has nothing to do.
    connect(m_groupMenu, &QMenu::aboutToShow, this, &SelectorEditor::listGroups);
    pickerRow->addWidget(m_groupButton);
    pickerRow->addStretch(1);
    m_pickers->setLayout(pickerRow.release());
    column->addWidget(m_pickers);

    m_strategyHeading = makeHeading(this, QStringLiteral("selectorStrategyHeading"));
    column->addWidget(m_strategyHeading);
    m_strategy = ui::makeChild<WrappingChips>(this);
    m_strategy->setObjectName(QStringLiteral("selectorStrategy"));
    column->addWidget(m_strategy);
    // The key is the number made by strategyKey, so toInt gives the enum value back. Choosing the
    // current strategy again stores nothing.
    connect(m_strategy, &WrappingChips::chipClicked, this, [this](const QString& key) {
        const auto strategy = static_cast<x::SelectorConfig::SelectingStrategy>(key.toInt());
        if (strategy == m_edits->config().strategy()) return;
        runSelectorAction(m_edits->setStrategy(strategy), m_services.messages,
                          QStringLiteral("SelectorStrategyChange"));
    });

    // The heading and its chips share one parent widget, so applyConfig can hide or show both with
    // a single call.
    m_balanceSection = ui::makeChild<QWidget>(this);
    m_balanceSection->setObjectName(QStringLiteral("selectorBalanceSection"));
    auto balanceColumn = std::make_unique<QVBoxLayout>();
    balanceColumn->setContentsMargins(0, 0, 0, 0);
    balanceColumn->setSpacing(6);
    m_balanceHeading = makeHeading(m_balanceSection, QStringLiteral("selectorBalanceHeading"));
    balanceColumn->addWidget(m_balanceHeading);
    m_balance = ui::makeChild<WrappingChips>(m_balanceSection);
    m_balance->setObjectName(QStringLiteral("selectorBalance"));
    balanceColumn->addWidget(m_balance);
    m_balanceSection->setLayout(balanceColumn.release());
    column->addWidget(m_balanceSection);
    // Works as the strategy chips do, with keys from balanceKey.
    connect(m_balance, &WrappingChips::chipClicked, this, [this](const QString& key) {
        const auto balance = static_cast<x::SelectorConfig::BalanceStrategy>(key.toInt());
        if (balance == m_edits->config().balancestrategy()) return;
        runSelectorAction(m_edits->setBalanceStrategy(balance), m_services.messages,
                          QStringLiteral("SelectorBalanceChange"));
    });

    // Made directly and not with makeHeading, because this heading has a note to show on a press;
    // the note's text is set in retranslate.
    m_chainHeading = ui::makeChild<NoteHeading>(this);
    m_chainHeading->setObjectName(QStringLiteral("selectorChainHeading"));
    m_chainHeading->setProperty("hint", true);
    column->addWidget(m_chainHeading);
    m_chain = ui::makeChild<SelectorNodeList>(this, SelectorNodeMenu::Sources{m_services.repository, views}, m_texts);
    column->addWidget(m_chain);
    // The chain's list only asks for a change. Its ids are set again from the configuration in
    // applyConfig, so the list follows what the edits hold.
    connect(m_chain, &SelectorNodeList::addRequested, this, [this](std::int64_t id) {
        runSelectorAction(m_edits->addLandHandler(id), m_services.messages, QStringLiteral("SelectorChainAdd"));
    });
    connect(m_chain, &SelectorNodeList::removeRequested, this, [this](std::int64_t id) {
        runSelectorAction(m_edits->removeLandHandler(id), m_services.messages, QStringLiteral("SelectorChainRemove"));
    });
    setLayout(column.release());
}

// Runs at construction and again on a language change. The chips get their labels here under
// unchanging keys, and applyConfig comes last so that the selection is drawn on chips that exist.
void SelectorEditor::retranslate(const settings::AppLocalizations& texts) {
    // Kept because listGroups needs the texts later, when the menu opens.
    m_texts = texts;
    m_rangeHeading->setText(texts.text(QStringLiteral("范围"), QStringLiteral("Range")));
    m_range->setChip(kAll, texts.text(QStringLiteral("全部节点"), QStringLiteral("All Nodes")));
    m_range->setChip(kPartial, texts.text(QStringLiteral("部分节点"), QStringLiteral("Partial Nodes")));
    m_nodeButton->setText(texts.text(QStringLiteral("节点"), QStringLiteral("Node")));
    m_groupButton->setText(texts.text(QStringLiteral("节点组"), QStringLiteral("Node Group")));
    m_nodePicker->retranslate(texts);
    // The old entries carry names in the former language; listGroups makes new ones at the next
    // opening.
    m_groupMenu->clear();
    m_strategyHeading->setText(texts.text(QStringLiteral("选择策略"), QStringLiteral("Select Strategy")));
    for (const auto strategy : kOfferedStrategies)
        m_strategy->setChip(strategyKey(strategy), selectStrategyLabel(strategy, texts));
    m_balanceHeading->setText(texts.text(QStringLiteral("负载均衡"), QStringLiteral("Balance Strategy")));
    for (const auto balance : {x::SelectorConfig::RANDOM, x::SelectorConfig::MEMORY})
        m_balance->setChip(balanceKey(balance), balanceStrategyLabel(balance, texts));
    m_chainHeading->setText(texts.text(QStringLiteral("代理链"), QStringLiteral("Node Chain")));
    m_chainHeading->setToolTip(texts.text(
        QStringLiteral("选中的节点将使用以下节点组成代理链。链的最后一个节点为落地节点。"),
        QStringLiteral("Nodes selected will use the following nodes in a node chain. The last node in the chain is the "
                       "landing node.")));
    m_chain->retranslate(texts);
    applyConfig();
}

// Redraws from the whole configuration, whichever part changed, so it can be called at any time
// after buildWidgets. It changes widgets only and stores nothing.
void SelectorEditor::applyConfig() {
    const x::SelectorConfig& config = m_edits->config();
    const auto& filter = config.filter();
    m_range->setSelected(filter.all() ? kAll : kPartial);
    // The node and group pickers matter only for a partial range, so they are hidden while all
    // nodes are in it. The lists in the filter are not touched by this.
    m_pickers->setVisible(!filter.all());
    const QColor iconColor = palette().color(QPalette::Text);
    m_nodeButton->setIcon(selectorIcon(
        filter.handlerids().empty() ? QStringLiteral("filter_outline") : QStringLiteral("filter"), iconColor));
    // The one group button stands for two lists, tags and subscription ids. With no tags and one
    // subscription id it already shows the filled icon.
    const bool hasGroups = !filter.grouptags().empty() || !filter.subids().empty();
    m_groupButton->setIcon(
        selectorIcon(hasGroups ? QStringLiteral("filter") : QStringLiteral("filter_outline"), iconColor));
    m_strategy->setSelected(strategyKey(config.strategy()));
    // Balancing is shown just for strategies that use it; the balance chip is selected below even
    // while hidden, so it is right when the section appears.
    m_balanceSection->setVisible(strategyBalances(config.strategy()));
    m_balance->setSelected(balanceKey(config.balancestrategy()));
    // The configuration holds 32-bit ids while the list takes 64-bit ones. The order is kept,
    // since the last node of the chain is the landing node.
    QList<std::int64_t> chain;
    for (const std::uint32_t id : config.landhandlers()) chain << static_cast<std::int64_t>(id);
    m_chain->setIds(chain);
    m_nodePicker->refreshChecks();
    // Needed here as well as in listGroups: the configuration can change while the menu's entries
    // exist.
    drawGroupChecks();
}

void SelectorEditor::listGroups() {
    // Clearing also deletes the old actions the menu owns, and their connections go with them, so
    // opening the menu again does not double the entries or the calls.
    m_groupMenu->clear();
    const QList<NodeView> views = pickerViews(m_services.nodeList);
    if (views.isEmpty()) {
        // This entry gets no data, which is how drawGroupChecks knows to pass over it.
        m_groupMenu
            ->addAction(m_texts.text(QStringLiteral("没有分组或订阅"), QStringLiteral("No groups or subscriptions")))
            ->setEnabled(false);
        return;
    }
    for (const NodeView& view : views) {
        // The label is a display name that may depend on the language, so the entry's identity is
        // kept apart from it, in its data.
        QAction* entry = m_groupMenu->addAction(menuText(selectorDisplayName(nodeViewName(view), m_texts.language())));
        entry->setCheckable(true);
        if (const auto* group = std::get_if<db::OutboundHandlerGroup>(&view)) {
            // Copied for the lambda, since the views are local to this call and gone by the time
            // the entry is clicked.
            const QString name = group->name;
            entry->setData(QStringList{QStringLiteral("group"), name});
            // triggered comes from the user's choice and not from setChecked, so drawing the ticks
            // in drawGroupChecks does not send changes back to the edits.
            connect(entry, &QAction::triggered, this, [this, name](bool checked) {
                runSelectorAction(m_edits->saveSelectorGroups(name, checked), m_services.messages,
                                  QStringLiteral("SelectorGroupToggle"));
            });
        } else if (const auto* subscription = std::get_if<db::SubscriptionInfo>(&view)) {
            const std::int64_t id = subscription->id;
            // The data is a pair of kind and key as text: a subscription with id 7 gives
            // "subscription" and "7". drawGroupChecks reads it back in this form.
            entry->setData(QStringList{QStringLiteral("subscription"), QString::number(id)});
            connect(entry, &QAction::triggered, this, [this, id](bool checked) {
                runSelectorAction(m_edits->saveSelectorSubscriptions(id, checked), m_services.messages,
                                  QStringLiteral("SelectorSubscriptionToggle"));
            });
        }
    }
    // The new entries start unticked; the ticks are drawn once they all exist.
    drawGroupChecks();
}

// Sets the ticks of the existing entries from the filter without rebuilding the menu.
void SelectorEditor::drawGroupChecks() {
    const auto& filter = m_edits->config().filter();
    for (QAction* entry : m_groupMenu->actions()) {
        const QStringList key = entry->data().toStringList();
        // An entry without data gives an empty list and is skipped.
        if (key.size() != 2) continue;
        // A group is looked up by name in grouptags; the other kind is taken as a subscription, so
        // "7" becomes the number 7 and is searched in subids. The kind has to be checked first,
        // because a group may itself be named "7".
        const bool checked = key[0] == QLatin1String("group")
                                 ? holds(filter.grouptags(), key[1].toStdString())
                                 : holds(filter.subids(), static_cast<std::uint32_t>(key[1].toLongLong()));
        // This also takes back a tick that Qt set on the click if the configuration does not hold
        // it when this runs.
        entry->setChecked(checked);
    }
}

} // namespace nodes
