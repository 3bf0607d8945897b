/*
 * Builds the tool menu from a small snapshot of the node-list state and reports each choice
 * through a callback or, for adding a group, a signal. setState() stores the snapshot and marks
 * the menu dirty when something in it differs; rebuild() then makes all entries anew. While the
 * menu is open the rebuild waits, and aboutToShow catches up just before the next opening. A
 * choice does not change the snapshot: ticks and entries follow when the resulting state comes
 * back through setState().
 */
#include "NodesToolbar.h"

#include "NodeViewIcons.h"

#include "MenuText.h"

#include "SelectorNames.h"

#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QEvent>
#include <QMenu>

namespace nodes {

NodesToolbar::NodesToolbar(std::function<void(NodeListEvent)> send, QWidget* parent)
    : QToolButton(parent), m_send(std::move(send)), m_menu(ui::makeChild<QMenu>(this)) {
    setObjectName(QStringLiteral("nodesToolbar"));
    m_menu->setObjectName(QStringLiteral("nodesToolbarMenu"));
    ui::setButtonMenu(*this, *m_menu);
    // Pressing the button opens the menu at once; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setIconSize(QSize(22, 22));
    // A press while the menu is open closes it and opens nothing.
    m_menu->setAttribute(Qt::WA_NoMouseReplay);
    // Picks up a change that arrived while the menu was open and was therefore put off.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (m_dirty) rebuild();
    });
}

// Called on every render of the pane, so it compares only what the menu displays. A state that
// differs just in its rows or test results gives an equal snapshot and returns without touching
// the menu. The first call always goes on, because m_dirty starts as true.
void NodesToolbar::setState(const NodeListState& state, const settings::AppLocalizations& texts, bool canAddGroup) {
    Shown shown{state.multiSelect, state.views, state.columns, texts.language(), canAddGroup};
    if (!m_dirty && shown == m_shown) return;
    m_shown = std::move(shown);
    m_dirty = true;
    setIcon(nodeViewIcon(QStringLiteral("more"), palette().color(QPalette::ButtonText)));
    if (!m_menu->isVisible()) rebuild();
}

void NodesToolbar::changeEvent(QEvent* event) {
    // The icons take the theme's colour, which may change after they were drawn.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        setIcon(nodeViewIcon(QStringLiteral("more"), palette().color(QPalette::ButtonText)));
        // The entries hold icons in the old colour too. The snapshot has not changed, so only this
        // flag tells aboutToShow that a rebuild is due.
        m_dirty = true;
        if (!m_menu->isVisible()) rebuild();
    }
    QToolButton::changeEvent(event);
}

QMenu& NodesToolbar::submenu(QMenu& parent, const QString& name, const QString& title) {
    auto* menu = ui::makeChild<QMenu>(&parent, title);
    menu->setObjectName(name);
    parent.addMenu(menu);
    // Remembered because clear() on the parent removes the entry but does not delete the submenu
    // widget behind it. Without this list every rebuild would leave another set of submenus alive.
    m_submenus.push_back(menu);
    return *menu;
}

void NodesToolbar::rebuild() {
    m_dirty = false;
    m_menu->clear();
    // deleteLater() waits for the event loop, so a submenu is not destroyed in the middle of one
    // of its own signals. The delete-group menu is a child of the group menu and may go with it
    // first; Qt then drops its pending deletion.
    for (QMenu* menu : m_submenus) menu->deleteLater();
    m_submenus.clear();
    const settings::AppLocalizations texts(m_shown.language);
    const QColor iconColor = palette().color(QPalette::ButtonText);
    auto send = m_send;

    QAction* area = m_menu->addAction(texts.text(QStringLiteral("地区检测"), QStringLiteral("Test Area")));
    area->setObjectName(QStringLiteral("testArea"));
    connect(area, &QAction::triggered, this, [send] { send(PopulateCountries{}); });

    const bool multi = m_shown.multiSelect;
    QAction* multiSelect = m_menu->addAction(
        nodeViewIcon(multi ? QStringLiteral("check_box") : QStringLiteral("check_box_blank"), iconColor),
        texts.text(QStringLiteral("多选"), QStringLiteral("Multi Select")));
    multiSelect->setObjectName(QStringLiteral("multiSelect"));
    // Sends the opposite of the mode the menu was drawn with: drawn while off, it sends true. The
    // value is fixed until the next rebuild.
    connect(multiSelect, &QAction::triggered, this, [send, multi] { send(SetMultiSelectMode{!multi}); });

    QMenu& group = submenu(*m_menu, QStringLiteral("groupMenu"), texts.text(QStringLiteral("分组"), QStringLiteral("Group")));
    QAction* addGroup = group.addAction(texts.text(QStringLiteral("添加分组"), QStringLiteral("Add Group")));
    addGroup->setObjectName(QStringLiteral("addGroup"));
    addGroup->setEnabled(m_shown.canAddGroup);
    connect(addGroup, &QAction::triggered, this, &NodesToolbar::addGroupRequested);
    QMenu& deleteGroup =
        submenu(group, QStringLiteral("deleteGroupMenu"), texts.text(QStringLiteral("删除分组"), QStringLiteral("Delete Group")));
    const QIcon deleteIcon = nodeViewIcon(QStringLiteral("delete"), iconColor);
    for (const NodeView& view : m_shown.views) {
        // The views also include entries that are not stored groups, such as all nodes or a
        // subscription; these give null and are skipped.
        const auto* stored = std::get_if<db::OutboundHandlerGroup>(&view);
        // The default group holds every node without one; it is never deleted.
        if (!stored || stored->name == QStringLiteral("default")) continue;
        QAction* item = deleteGroup.addAction(deleteIcon, menuText(selectorDisplayName(stored->name, m_shown.language)));
        // The event carries the stored group, not the display name shown in the entry.
        connect(item, &QAction::triggered, this, [send, g = *stored] { send(DeleteNodeGroup{g}); });
    }

    QMenu& quick = submenu(*m_menu, QStringLiteral("quickActionMenu"),
                           texts.text(QStringLiteral("一键操作"), QStringLiteral("Quick Action")));
    QAction* unusable =
        quick.addAction(deleteIcon, texts.text(QStringLiteral("删除不可用节点"), QStringLiteral("Delete Unusable Nodes")));
    unusable->setObjectName(QStringLiteral("deleteUnusable"));
    connect(unusable, &QAction::triggered, this, [send] { send(DeleteUnusableNodes{}); });

    QMenu& small = submenu(*m_menu, QStringLiteral("smallScreenMenu"),
                           texts.text(QStringLiteral("小尺寸屏幕偏好"), QStringLiteral("Small Screen Preference")));
    const NodeColumnVisibility& c = m_shown.columns;
    struct Flag {
        const char* name;
        QString title;
        bool on;
        // Points at the field of SetVisibleColumns that this entry sets, so one handler serves
        // every row of the table below.
        std::optional<bool> SetVisibleColumns::*field;
    };
    const Flag flags[] = {
        {"columnProtocol", texts.text(QStringLiteral("协议"), QStringLiteral("Protocol")), c.protocol,
         &SetVisibleColumns::protocol},
        {"columnLatency", texts.text(QStringLiteral("延迟"), QStringLiteral("Latency")), c.latency,
         &SetVisibleColumns::latency},
        {"columnUsable", texts.text(QStringLiteral("可用"), QStringLiteral("Usable")), c.ok, &SetVisibleColumns::ok},
        {"columnSpeed", texts.text(QStringLiteral("速度"), QStringLiteral("Speed")), c.speed, &SetVisibleColumns::speed},
        {"columnSelect", texts.text(QStringLiteral("使用"), QStringLiteral("Select")), c.active,
         &SetVisibleColumns::active},
    };
    for (const Flag& flag : flags) {
        QAction* item = small.addAction(flag.title);
        item->setObjectName(QString::fromLatin1(flag.name));
        item->setCheckable(true);
        item->setChecked(flag.on);
        // triggered comes from the user's choice and not from setChecked() above, so building the
        // menu sends nothing. The argument is the tick after the click: choosing Latency while it
        // is ticked gives false, and the event sets only the latency field.
        connect(item, &QAction::triggered, this, [send, field = flag.field](bool checked) {
            SetVisibleColumns change;
            change.*field = checked;
            send(change);
        });
    }
}

} // namespace nodes
