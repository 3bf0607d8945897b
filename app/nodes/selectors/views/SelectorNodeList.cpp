/*
 * Keeps a flow of chips in step with a list of node ids, with an add button behind the last one.
 * The chips change only in setIds, which compares the new ids with m_ids, keeps the chips of the
 * common beginning and makes the rest again. A choice in the add menu or a request from a chip is
 * passed on as a signal, so it shows only once the owner calls setIds with the resulting list.
 */
#include "SelectorNodeList.h"

#include "FlagIcons.h"
#include "FlowLayout.h"
#include "NodeViewIcons.h"
#include "SelectorNodeChip.h"

#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QMenu>
#include <QToolButton>

namespace nodes {
namespace {

constexpr int kChipGap = 5;
constexpr int kFlagSize = 18;

} // namespace

SelectorNodeList::SelectorNodeList(SelectorNodeMenu::Sources sources, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : QWidget(parent), m_sources(sources), m_texts(texts),
      m_flags(std::make_unique<FlagIcons>(palette().color(QPalette::PlaceholderText), kFlagSize)) {
    setObjectName(QStringLiteral("selectorNodeList"));
    m_flow = ui::makeChild<ui::FlowLayout>(this, kChipGap);
    m_add = ui::makeChild<QToolButton>(this);
    m_add->setObjectName(QStringLiteral("selectorNodeAdd"));
    m_add->setProperty("flat", true);
    m_add->setIcon(nodeViewIcon(QStringLiteral("add"), palette().color(QPalette::Highlight)));
    m_add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    // A press opens the menu at once, as the button does nothing else; the style above takes away
    // the arrow Qt would draw for it.
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_menu = ui::makeChild<QMenu>(this);
    m_menu->setObjectName(QStringLiteral("selectorNodeAddMenu"));
    ui::setButtonMenu(*m_add, *m_menu);
    m_nodes = ui::makeChild<SelectorNodeMenu>(this, *m_menu, SelectorNodeMenu::Mode::pick, m_sources, m_texts);
    connect(m_nodes, &SelectorNodeMenu::chosen, this, &SelectorNodeList::addRequested);
    m_flow->addWidget(m_add);
    // Comes last because it writes to both m_add and m_nodes.
    retranslate(texts);
}

SelectorNodeList::~SelectorNodeList() = default;

void SelectorNodeList::setIds(const QList<std::int64_t>& ids) {
    if (ids == m_ids) return;
    // The chips up to the first change stay as they are, read once.
    qsizetype same = 0;
    while (same < ids.size() && same < m_ids.size() && ids[same] == m_ids[same]) ++same;
    // Going from 1, 2, 3, 4 to 1, 3, 4, same is 1: the chips of 4, 3 and 2 go, from the back, and
    // new ones are made for 3 and 4.
    while (static_cast<qsizetype>(m_chips.size()) > same) {
        SelectorNodeChip* chip = m_chips.back();
        m_chips.pop_back();
        m_flow->removeWidget(chip);
        // The change may have been asked for by this very chip, still inside its signal, so it is
        // deleted only from the event loop; hiding takes it off the screen now.
        chip->hide();
        chip->deleteLater();
    }
    // Taken out here and added again after the loop, so that the button stays behind the new
    // chips.
    m_flow->removeWidget(m_add);
    for (qsizetype i = same; i < ids.size(); ++i) {
        auto* chip = ui::makeChild<SelectorNodeChip>(this, ids[i], m_sources.repository, *m_flags, m_texts);
        connect(chip, &SelectorNodeChip::removeRequested, this, &SelectorNodeList::removeRequested);
        m_flow->addWidget(chip);
        m_chips.push_back(chip);
    }
    m_flow->addWidget(m_add);
    m_ids = ids;
}

QList<SelectorNodeChip*> SelectorNodeList::chips() const {
    return QList<SelectorNodeChip*>(m_chips.begin(), m_chips.end());
}

void SelectorNodeList::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_add->setToolTip(m_texts.text(QStringLiteral("添加节点"), QStringLiteral("Add a node")));
    m_nodes->retranslate(texts);
    for (SelectorNodeChip* chip : m_chips) chip->retranslate(texts);
}

} // namespace nodes
