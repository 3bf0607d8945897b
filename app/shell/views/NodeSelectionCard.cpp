#include "NodeSelectionCard.h"

#include "ChoiceChips.h"
#include "ConnectionHolder.h"
#include "MakeChild.h"
#include "ManualModeCard.h"
#include "SelectorEdits.h"
#include "SelectorStore.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace shell {
namespace {

NodeSelectionCard::SelectorChange changeOf(nodes::SelectorChangeKind kind) {
    switch (kind) {
    case nodes::SelectorChangeKind::selector: return NodeSelectionCard::SelectorChange::selector;
    case nodes::SelectorChangeKind::filter: return NodeSelectionCard::SelectorChange::filter;
    case nodes::SelectorChangeKind::balancer: return NodeSelectionCard::SelectorChange::balancer;
    }
    return NodeSelectionCard::SelectorChange::selector;
}

// By value: the change may finish after the card has gone, and then only the stored row counts.
QCoro::Task<> handOver(QPointer<NodeSelectionCard> card, x::SelectorConfig config, nodes::SelectorChangeKind kind) {
    if (card) card->selectorConfigEdited(config, changeOf(kind));
    co_return;
}

} // namespace

NodeSelectionCard::NodeSelectionCard(ConnectionHolder& holder, NodeSelectionEvents& nodeSelection,
                                     const settings::AppLocalizations& texts,
                                     std::optional<ProxySelectorEditing> proxySelector, QWidget* parent)
    : ui::Card(parent), m_holder(holder), m_nodeSelection(nodeSelection), m_texts(texts),
      m_editing(std::move(proxySelector)) {
    setObjectName(QStringLiteral("nodeSelectionCard"));
    m_subtitle = ui::makePlainLabel(this, QStringLiteral("nodeSelectionSubtitle"));
    m_subtitle->setProperty("hint", true);
    body()->addWidget(m_subtitle);
    m_chips = ui::makeChild<ui::ChoiceChips>(this);
    body()->addWidget(m_chips);
    m_manual = ui::makeChild<ManualModeCard>(this, holder, nodeSelection, texts,
                                             m_editing ? &m_editing->editor : nullptr);
    body()->addWidget(m_manual);
    // The selector editor of the automatic mode goes here once the state holds the proxy selector.
    m_selectorEditor = ui::makeChild<QWidget>(this);
    m_selectorEditor->setObjectName(QStringLiteral("selectorEditor"));
    auto slot = std::make_unique<QVBoxLayout>();
    slot->setContentsMargins(0, 0, 0, 0);
    m_selectorEditor->setLayout(slot.release());
    body()->addWidget(m_selectorEditor);
    connect(m_chips, &ui::ChoiceChips::chipClicked, this, [this](const QString& key) {
        if (key == QLatin1String("auto")) {
            m_holder.add(core::ProxySelectorModeChanged{settings::ProxySelectorMode::auto_});
        } else {
            m_holder.add(core::ProxySelectorModeChanged{settings::ProxySelectorMode::manual});
            m_nodeSelection.manualSelectorModeChosen(settings::ProxySelectorMode::manual);
        }
    });
    retranslate(texts);
    m_subscription = holder.states().subscribe([this](const core::ConnectionControllerState& s) { applyState(s); });
}

NodeSelectionCard::~NodeSelectionCard() = default;

void NodeSelectionCard::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    QFont bold = titleLabel()->font();
    bold.setBold(true);
    titleLabel()->setFont(bold);
    titleLabel()->setText(texts.text("代理", "Proxy"));
    m_subtitle->setText(texts.text("节点选择", "Node Selection"));
    m_chips->setChip("auto", texts.text("自动", "Auto"));
    m_chips->setChip("manual", texts.text("手动", "Manual"));
    m_manual->retranslate(texts);
    if (m_editor) m_editor->retranslate(texts);
    applyState(m_holder.state());
}

void NodeSelectionCard::applyState(const core::ConnectionControllerState& state) {
    const bool manual = state.proxySelectorMode == settings::ProxySelectorMode::manual;
    m_chips->setSelected(manual ? QStringLiteral("manual") : QStringLiteral("auto"));
    m_manual->setVisible(manual);
    m_selectorEditor->setVisible(!manual);
    if (state.proxySelectorConfig && !m_edits) showEditor(*state.proxySelectorConfig);
}

// Made once: afterwards the state's selector changes only through this editor, and its editing
// holds the newest configuration (the state's copy trails it while queued changes run).
void NodeSelectionCard::showEditor(const x::SelectorConfig& config) {
    if (!m_editing) return;
    QPointer<NodeSelectionCard> self(this);
    nodes::SelectorChanged changed = [self](const x::SelectorConfig& shown, nodes::SelectorChangeKind kind) {
        return handOver(self, shown, kind);
    };
    m_edits = std::make_shared<nodes::SelectorEdits>(nodes::SelectorStore(m_editing->database), config, std::move(changed));
    m_editor = ui::makeChild<nodes::SelectorEditor>(m_selectorEditor, m_edits, m_editing->editor, m_texts);
    m_selectorEditor->layout()->addWidget(m_editor);
}

void NodeSelectionCard::selectorConfigEdited(const x::SelectorConfig& selector, SelectorChange change) {
    core::ProxySelectorConfigChanged event{selector};
    event.selectorChanged = change == SelectorChange::selector;
    event.filterChanged = change == SelectorChange::filter;
    event.balancerChanged = change == SelectorChange::balancer;
    m_holder.add(event);
}

} // namespace shell
