/*
 * Paints one insertion point of a chain and builds its menus step by step: the main menu on the
 * first press, an entry per view when the existing nodes open, a submenu when its entry is
 * hovered, and the nodes when that submenu opens. Nodes come from the catalogue, whose loaded
 * signal leads back to showView to replace the loading note. View numbers index the entries,
 * submenus and lists alike, so listViews must run before any of these is used. A choice leaves as
 * a signal with the gap's current number.
 */
#include "ChainNodeMenu.h"

#include "ExistingNodeCatalogue.h"
#include "ExistingNodeList.h"
#include "MenuText.h"
#include "NodeViewIcons.h"
#include "SelectorNames.h"
#include "SubmenuArrowStyle.h"

#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace nodes {
namespace {

// A disabled entry: it shows its text but can't be chosen.
void addNote(QMenu& menu, const QString& text) { menu.addAction(menuText(text))->setEnabled(false); }

// The button starts at 24 + 20 + 4 = 48 pixels, which leaves 4 between it and the arrow.
constexpr int kArrowLeft = 24;
constexpr int kArrowSize = 20;

} // namespace

ChainNodeMenu::ChainNodeMenu(qsizetype gap, ExistingNodeCatalogue& catalogue, SubmenuArrowStyle& submenuArrows,
                             const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_gap(gap), m_catalogue(catalogue), m_submenuArrows(submenuArrows), m_texts(texts),
      m_path(nodeViewIcon(QStringLiteral("path"), palette().color(QPalette::PlaceholderText))) {
    setObjectName(QStringLiteral("chainNodeMenu"));
    auto row = std::make_unique<QHBoxLayout>();
    // The path's arrow is painted in the margin, left of the button.
    row->setContentsMargins(kArrowLeft + kArrowSize + 4, 0, 0, 0);
    m_add = ui::makeChild<QToolButton>(this);
    m_add->setObjectName(QStringLiteral("chainAddButton"));
    m_add->setProperty("flat", true);
    m_add->setIcon(nodeViewIcon(QStringLiteral("add"), palette().color(QPalette::Text)));
    m_add->setToolTip(m_texts.text(QStringLiteral("添加节点"), QStringLiteral("Add a node")));
    m_add->setPopupMode(QToolButton::InstantPopup);
    connect(m_add, &QToolButton::clicked, this, [this] {
        ui::setButtonMenu(*m_add, menu());  // from now on the button opens it itself
        m_add->showMenu();
    });
    row->addWidget(m_add);
    row->addStretch(1);
    setLayout(row.release());
    // The signal may concern a view whose submenu was never made here. Asking madeViewMenu rather
    // than viewMenu keeps it from being built for nothing.
    connect(&m_catalogue, &ExistingNodeCatalogue::loaded, this, [this](qsizetype view) {
        if (madeViewMenu(view)) showView(view);
    });
}

void ChainNodeMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Centred vertically: at a height of 40 the arrow starts at (40 - 20) / 2 = 10.
    m_path.paint(&painter, QRect(kArrowLeft, (height() - kArrowSize) / 2, kArrowSize, kArrowSize));
}

QMenu& ChainNodeMenu::menu() {
    if (m_menu) return *m_menu;
    m_menu = ui::makeChild<QMenu>(this);
    m_menu->setObjectName(QStringLiteral("chainAddMenu"));
    QAction* addNew = m_menu->addAction(m_texts.text(QStringLiteral("添加新节点"), QStringLiteral("Add New Node")));
    // The gap is read when the entry is triggered, so a setGap after the menu was made still
    // counts.
    connect(addNew, &QAction::triggered, this, [this] { emit newHopWanted(m_gap); });
    m_existing = ui::makeChild<QMenu>(m_menu, m_texts.text(QStringLiteral("使用已有节点"), QStringLiteral("Use Existing Node")));
    m_existing->setObjectName(QStringLiteral("existingNodesMenu"));
    m_submenuArrows.applyTo(*m_existing);
    m_menu->addMenu(m_existing);
    connect(m_existing, &QMenu::aboutToShow, this, &ChainNodeMenu::listViews);
    // A view's submenu is made when its entry is reached, by the mouse or the keyboard.
    connect(m_existing, &QMenu::hovered, this, [this](QAction* entry) {
        const auto it = std::find(m_viewEntries.begin(), m_viewEntries.end(), entry);
        if (it != m_viewEntries.end()) viewMenu(it - m_viewEntries.begin());
    });
    return *m_menu;
}

QMenu& ChainNodeMenu::existingMenu() {
    menu();
    return *m_existing;
}

// Fills the menu once; later calls find it filled and return. The three vectors get one slot per
// view here, and the slots for submenus and lists start empty.
void ChainNodeMenu::listViews() {
    QMenu& existing = existingMenu();
    if (!existing.isEmpty()) return;
    const auto count = static_cast<std::size_t>(m_catalogue.viewCount());
    m_viewEntries.reserve(count);
    for (qsizetype view = 0; view < m_catalogue.viewCount(); ++view)
        m_viewEntries.push_back(
            existing.addAction(menuText(selectorDisplayName(m_catalogue.viewName(view), m_texts.language()))));
    m_viewMenus.resize(count);
    m_lists.resize(count);
}

// Before listViews has run, the vector is empty and the answer is null. A negative view turns into
// a huge index and gives null too.
QMenu* ChainNodeMenu::madeViewMenu(qsizetype view) const {
    const auto at = static_cast<std::size_t>(view);
    return at < m_viewMenus.size() ? m_viewMenus[at].data() : nullptr;
}

// An unknown view throws from at(). The slot is a QPointer, so a submenu deleted elsewhere reads
// as null and is made again.
QMenu& ChainNodeMenu::viewMenu(qsizetype view) {
    listViews();
    QPointer<QMenu>& made = m_viewMenus.at(static_cast<std::size_t>(view));
    if (made) return *made;
    QAction* entry = m_viewEntries.at(static_cast<std::size_t>(view));
    made = ui::makeChild<QMenu>(m_existing, entry->text());
    made->setObjectName(QStringLiteral("viewNodesMenu"));
    entry->setMenu(made.data());
    connect(made.data(), &QMenu::aboutToShow, this, [this, view] { openView(view); });
    return *made;
}

// Nodes already read are shown only if the submenu is still empty, as when they were loaded before
// it first opened. Otherwise the submenu is cleared and a read is asked for, which also covers an
// error note left by an earlier failure.
void ChainNodeMenu::openView(qsizetype view) {
    QMenu& menu = viewMenu(view);
    if (m_catalogue.nodesOf(view) != nullptr) {
        if (menu.isEmpty()) showView(view);
        return;
    }
    menu.clear();
    addNote(menu, m_texts.text(QStringLiteral("加载中…"), QStringLiteral("Loading…")));
    m_catalogue.load(view);
    // The read goes on on the database's thread meanwhile.
    longList(view);
}

// The index is unchecked: both callers go through viewMenu first, which sizes m_lists and throws
// for an unknown view.
ExistingNodeList& ChainNodeMenu::longList(qsizetype view) {
    std::unique_ptr<ExistingNodeList>& list = m_lists[static_cast<std::size_t>(view)];
    if (!list) {
        list = std::make_unique<ExistingNodeList>(m_texts);
        connect(list.get(), &ExistingNodeList::chosen, this, [this, view, shown = &viewMenu(view)](qsizetype node) {
            // A pick inside an embedded list triggers no menu action, so the menus don't close by
            // themselves; they are closed from the innermost outwards.
            for (QMenu* open : {shown, m_existing, m_menu}) open->close();
            choose(view, node);
        });
    }
    return *list;
}

void ChainNodeMenu::showView(qsizetype view) {
    QMenu& menu = viewMenu(view);
    // Drops whatever was there, be it the loading note, an error or older nodes, so the submenu
    // can be filled again without doubles.
    menu.clear();
    const ExistingNodeCatalogue::ViewNodes* nodes = m_catalogue.nodesOf(view);
    if (nodes == nullptr) {
        // A failed read is tried again when the menu next opens.
        addNote(menu, m_catalogue.errorOf(view));
        return;
    }
    if (nodes->count() == 0) {
        addNote(menu, m_texts.text(QStringLiteral("没有节点"), QStringLiteral("No nodes")));
        return;
    }
    if (nodes->count() <= kMenuNodeLimit) {
        // openView made a list while the nodes were being read, before their number was known; at
        // or below the limit plain entries do, and it is discarded.
        m_lists[static_cast<std::size_t>(view)].reset();
        for (qsizetype node = 0; node < nodes->count(); ++node) {
            QAction* action = menu.addAction(menuText(nodes->name(node)));
            connect(action, &QAction::triggered, this, [this, view, node] { choose(view, node); });
        }
        return;
    }
    // Made again when the view shows once more (in another gap, or read afresh): the entry that
    // took the last one went with the menu's clear.
    ExistingNodeList& list = longList(view);
    list.setNodes(*nodes);
    auto* entry = ui::makeChild<QWidgetAction>(&menu);
    // Releasing empties the slot, so the next longList call makes a new list instead of reusing
    // one the menu may have deleted.
    entry->setDefaultWidget(m_lists[static_cast<std::size_t>(view)].release());  // the entry owns the list from here on
    menu.addAction(entry);
}

// Both menu entries and the searchable list end here. View and node are positions in the
// catalogue, not database ids.
void ChainNodeMenu::choose(qsizetype view, qsizetype node) { emit existingHopWanted(m_gap, view, node); }

} // namespace nodes
