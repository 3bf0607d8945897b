/*
 * Shows the same choice of views in two forms, chips and a drop-down list, and makes one of them
 * visible according to the width. setViews fills both from one list and remembers it; clicks on
 * either are turned into an index into that list, or -1 for all nodes. A click does not change the
 * remembered view: the owner answers viewChosen by calling setViews with the new one. Chips are
 * matched by key, list entries by position.
 */
#include "NodeGroupBar.h"

#include "SelectorNames.h"

#include "ChoiceChips.h"
#include "MakeChild.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace nodes {
namespace {

const QString kAllKey = QStringLiteral("all");

// A key that tells every view apart: a group by its name, a subscription by its id.
QString keyOf(const NodeView& view) {
    // The prefix keeps names and ids from clashing: a group named "all" gets "group:all", not the
    // key of the All chip.
    if (const auto* group = std::get_if<db::OutboundHandlerGroup>(&view)) return QStringLiteral("group:") + group->name;
    if (const auto* sub = std::get_if<db::SubscriptionInfo>(&view))
        return QStringLiteral("subscription:") + QString::number(sub->id);
    return kAllKey;
}

} // namespace

NodeGroupBar::NodeGroupBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nodeGroupBar"));
    setFixedHeight(kHeight);
    m_scroll = ui::makeChild<QScrollArea>(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chips = ui::makeChild<ui::ChoiceChips>(m_scroll);
    m_chips->setObjectName(QStringLiteral("nodeGroupChips"));
    m_scroll->setWidget(m_chips);
    m_list = ui::makeChild<QComboBox>(this);
    m_list->setObjectName(QStringLiteral("nodeGroupList"));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_list->setMinimumContentsLength(8);

    auto layout = std::make_unique<QHBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_list, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(0);
    setLayout(layout.release());

    connect(m_chips, &ui::ChoiceChips::chipClicked, this, &NodeGroupBar::chipClicked);
    connect(m_list, &QComboBox::activated, this, &NodeGroupBar::entryChosen);
    m_list->hide();
}

void NodeGroupBar::setViews(const QList<NodeView>& views, const std::optional<NodeView>& shown, bool wide,
                            settings::Language language) {
    // The starting values could equal the first arguments (no views, none shown, narrow, English),
    // so m_built makes sure the first call goes through.
    if (m_built && views == m_views && shown == m_shown && wide == m_wide && language == m_language) return;
    m_built = true;
    m_language = language;
    m_views = views;
    m_shown = shown;
    m_wide = wide;
    m_scroll->setVisible(wide);
    m_list->setVisible(!wide);
    // All nodes first, as in the list: a node in no group is reached there.
    QStringList keys{kAllKey};
    m_chips->setChip(kAllKey, selectorDisplayName(db::AllNodesSource::key(), language));
    for (const NodeView& view : views) {
        keys.push_back(keyOf(view));
        m_chips->setChip(keys.back(), selectorDisplayName(nodeViewName(view), language));
    }
    // `keys` now names All and the current views; chips of views that are gone are removed, and
    // the others stay in place.
    m_chips->removeChipsExcept(keys);
    m_chips->setSelected(shown ? keyOf(*shown) : kAllKey);

    // While this is set, entryChosen ignores what the list reports, so refilling it is not taken
    // for a choice.
    m_filling = true;
    m_list->clear();
    m_list->addItem(selectorDisplayName(db::AllNodesSource::key(), language));
    int current = 0;
    for (qsizetype i = 0; i < views.size(); ++i) {
        m_list->addItem(selectorDisplayName(nodeViewName(views[i]), language));
        // Entry 0 is All, so views[2] is entry 3. A shown view missing from the list leaves All
        // current.
        if (shown && keyOf(*shown) == keyOf(views[i])) current = static_cast<int>(i) + 1;
    }
    m_list->setCurrentIndex(current);
    m_filling = false;
}

std::optional<NodeView> NodeGroupBar::viewAt(int index) const {
    // The -1 that viewChosen sends for All ends here, as does an index past the end.
    if (index < 0 || index >= m_views.size()) return std::nullopt;
    return m_views[index];
}

void NodeGroupBar::chipClicked(const QString& key) {
    if (key == kAllKey && !m_shown) {
        m_chips->setSelected(kAllKey);  // already shown: the chip stays chosen
        return;
    }
    // A click on the chip of the shown view goes back to all nodes.
    if (key == kAllKey || (m_shown && keyOf(*m_shown) == key)) {
        emit viewChosen(-1);
        return;
    }
    // A key that matches no current view emits nothing.
    for (qsizetype i = 0; i < m_views.size(); ++i) {
        if (keyOf(m_views[i]) == key) {
            emit viewChosen(static_cast<int>(i));
            return;
        }
    }
}

void NodeGroupBar::entryChosen(int entry) {
    // The list has one entry more than there are views, so an entry equal to size() is valid: with
    // 3 views, entry 3 gives index 2 and entry 0 gives -1.
    if (m_filling || entry < 0 || entry > m_views.size()) return;
    emit viewChosen(entry - 1);
}

} // namespace nodes
