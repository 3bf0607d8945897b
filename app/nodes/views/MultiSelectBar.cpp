/*
 * Builds a centred bar with a delete button and a button that opens a menu of node groups. The bar
 * changes no nodes itself: clicks and menu choices leave it as signals. Its texts, icons and menu
 * entries are filled in by setViews, which has to run before the bar shows anything useful.
 */
#include "MultiSelectBar.h"

#include "MenuText.h"
#include "NodeViewIcons.h"

#include "SelectorNames.h"

#include "MakeChild.h"
#include "MenuPlacement.h"
#include "SnackBarView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace nodes {

// The menu's parent is m_addToGroup, so that member must stay declared before m_groups.
MultiSelectBar::MultiSelectBar(QWidget* parent)
    : QWidget(parent), m_delete(ui::makeChild<QPushButton>(this)), m_addToGroup(ui::makeChild<QToolButton>(this)),
      m_groups(ui::makeChild<QMenu>(m_addToGroup)) {
    setObjectName(QStringLiteral("multiSelectBar"));
    m_delete->setObjectName(QStringLiteral("deleteChecked"));
    m_addToGroup->setObjectName(QStringLiteral("addCheckedToGroup"));
    m_groups->setObjectName(QStringLiteral("addToGroupMenu"));
    ui::setButtonMenu(*m_addToGroup, *m_groups);
    m_addToGroup->setPopupMode(QToolButton::InstantPopup);
    m_addToGroup->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The click that closes the menu is not passed on to what lies under it, so clicking the
    // button again does not reopen the menu at once.
    m_groups->setAttribute(Qt::WA_NoMouseReplay);

    auto layout = std::make_unique<QHBoxLayout>();
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(m_delete);
    layout->addWidget(m_addToGroup);
    layout->addStretch(1);
    setLayout(layout.release());
    connect(m_delete, &QPushButton::clicked, this, &MultiSelectBar::deleteChecked);
    ui::keepSnackBarClearOf(*this);
}

void MultiSelectBar::setViews(const QList<NodeView>& views, const settings::AppLocalizations& texts) {
    // m_texts is empty until the first call, so that call fills the bar even when the list of
    // views is empty.
    if (m_texts == texts && views == m_views) return;
    m_views = views;
    m_texts = texts;
    const QColor color = palette().color(QPalette::ButtonText);
    m_delete->setIcon(nodeViewIcon(QStringLiteral("delete"), color));
    m_delete->setText(texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    m_addToGroup->setIcon(nodeViewIcon(QStringLiteral("group"), color));
    m_addToGroup->setText(texts.text(QStringLiteral("添加至分组"), QStringLiteral("Add to Group")));
    // Clearing deletes the actions the menu owns, and their connections go with them.
    m_groups->clear();
    for (const NodeView& view : views) {
        // Subscriptions get no entry: nodes can be added only to a group.
        const auto* group = std::get_if<db::OutboundHandlerGroup>(&view);
        if (!group) continue;
        QAction* item = m_groups->addAction(menuText(selectorDisplayName(group->name, texts.language())));
        // The signal carries the stored name, not the translated one on display, and the lambda
        // holds its own copy because `view` ends with the loop.
        connect(item, &QAction::triggered, this, [this, name = group->name] { emit addCheckedToGroup(name); });
    }
}

} // namespace nodes
