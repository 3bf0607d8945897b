/*
 * Fills a given menu with a submenu for each view, and each submenu with that view's nodes, read
 * only when it is opened. Opening the menu runs listViews, which keeps or rebuilds the submenus.
 * Opening a submenu runs openView, which uses nodes already read or puts in a loading note and
 * starts the read, whose loaded signal then leads to showView. A chosen entry ends in entryChosen,
 * which emits a signal according to the mode. m_viewMenus and m_lists run side by side, both
 * indexed by the view's number in the catalogue.
 */
#include "SelectorNodeMenu.h"

#include "CheckedNodeNames.h"
#include "ExistingNodeCatalogue.h"
#include "ExistingNodeList.h"
#include "MenuText.h"
#include "NodeNameModel.h"
#include "SelectorNames.h"

#include "MakeChild.h"

#include <QListView>
#include <QMenu>
#include <QWidgetAction>

namespace nodes {
namespace {

void addNote(QMenu& menu, const QString& text) { menu.addAction(menuText(text))->setEnabled(false); }

} // namespace

SelectorNodeMenu::SelectorNodeMenu(QMenu& menu, Mode mode, Sources sources, const settings::AppLocalizations& texts,
                                   QObject* parent)
    : QObject(parent), m_menu(menu), m_mode(mode), m_repository(sources.repository), m_views(std::move(sources.views)),
      m_texts(texts) {
    connect(&m_menu, &QMenu::aboutToShow, this, &SelectorNodeMenu::listViews);
}

SelectorNodeMenu::~SelectorNodeMenu() = default;

void SelectorNodeMenu::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_shownViews.clear(); // the entries are made again in the language when the menu next opens
    clearViews();
    // With no catalogue listViews cannot take its short way, even when there are no views and the
    // empty list equals the cleared m_shownViews.
    m_catalogue.reset();
}

void SelectorNodeMenu::clearViews() {
    m_menu.clear();
    // The submenus belong to the menu, not to their entries: they go with the views they show.
    for (const QPointer<QMenu>& menu : m_viewMenus) {
        if (menu) menu->deleteLater();
    }
    m_viewMenus.clear();
    // The lists are children of the submenus and are deleted with them, so dropping the pointers
    // is enough.
    m_lists.clear();
}

void SelectorNodeMenu::listViews() {
    QList<NodeView> views = m_views();
    // The same views keep their submenus and the nodes already read; only the ticks may have
    // changed since the last opening.
    if (m_catalogue && views == m_shownViews) {
        refreshChecks();
        return;
    }
    // The views changed (a group was added or deleted): read them afresh.
    clearViews();
    // Copied first, because the next line moves the list into the catalogue.
    m_shownViews = views;
    m_catalogue = std::make_unique<ExistingNodeCatalogue>(ExistingNodeSources{m_repository, std::move(views)});
    connect(m_catalogue.get(), &ExistingNodeCatalogue::loaded, this, [this](qsizetype view) {
        if (viewMenu(view)) showView(view);
    });
    for (qsizetype view = 0; view < m_catalogue->viewCount(); ++view) {
        const QString label = selectorDisplayName(m_catalogue->viewName(view), m_texts.language());
        QMenu* submenu = ui::makeChild<QMenu>(&m_menu, menuText(label));
        submenu->setObjectName(QStringLiteral("selectorViewNodes"));
        m_menu.addMenu(submenu);
        connect(submenu, &QMenu::aboutToShow, this, [this, view] { openView(view); });
        m_viewMenus.emplace_back(submenu);
        m_lists.emplace_back();
    }
}

QMenu* SelectorNodeMenu::viewMenu(qsizetype view) const {
    // A negative view becomes a huge unsigned number and fails the range test, so it gives null
    // just like one past the end.
    const auto at = static_cast<std::size_t>(view);
    return at < m_viewMenus.size() ? m_viewMenus[at].data() : nullptr;
}

ExistingNodeList* SelectorNodeMenu::longList(qsizetype view) const {
    const auto at = static_cast<std::size_t>(view);
    return at < m_lists.size() ? m_lists[at].data() : nullptr;
}

void SelectorNodeMenu::openView(qsizetype view) {
    QMenu* menu = viewMenu(view);
    if (!menu) return;
    if (m_catalogue->nodesOf(view) != nullptr) {
        // A submenu once drawn is never empty, as the note for a view without nodes is an entry
        // too. Later openings therefore only renew the ticks.
        if (menu->isEmpty())
            showView(view);
        else
            refreshChecks();
        return;
    }
    // After a failed read there are still no nodes, so the next opening comes here again and the
    // loading note replaces the error.
    menu->clear();
    addNote(*menu, m_texts.text(QStringLiteral("加载中…"), QStringLiteral("Loading…")));
    m_catalogue->load(view); // read on the database's thread meanwhile
}

void SelectorNodeMenu::showView(qsizetype view) {
    // The submenu has to exist here; both callers test viewMenu first.
    QMenu& menu = *viewMenu(view);
    menu.clear();
    const ExistingNodeCatalogue::ViewNodes* nodes = m_catalogue->nodesOf(view);
    if (nodes == nullptr) {
        addNote(menu, m_catalogue->errorOf(view)); // read again when the menu next opens
        return;
    }
    if (nodes->count() == 0) {
        addNote(menu, m_texts.text(QStringLiteral("没有节点"), QStringLiteral("No nodes")));
        return;
    }
    if (nodes->count() <= kMenuNodeLimit) {
        for (qsizetype node = 0; node < nodes->count(); ++node) {
            const std::int64_t id = nodes->id(node);
            QAction* action = menu.addAction(menuText(nodes->name(node)));
            // refreshChecks reads the id back from here to ask for the tick again.
            action->setData(QVariant::fromValue(id));
            action->setCheckable(m_mode == Mode::check);
            action->setChecked(isChecked(id));
            connect(action, &QAction::triggered, this, [this, id] { entryChosen(id); });
        }
        return;
    }
    // A view over the limit gets a single entry that holds a whole list widget in place of one
    // action per node.
    auto* entry = ui::makeChild<QWidgetAction>(&menu);
    auto* list = ui::makeChild<ExistingNodeList>(&menu, m_texts);
    list->setNodes(*nodes);
    if (m_mode == Mode::check) {
        // Relies on the list's model being a NodeNameModel, and has to be fetched before setModel
        // below puts the ticking model in front of it.
        auto* names = static_cast<NodeNameModel*>(list->list().model());
        auto* checks = ui::makeChild<CheckedNodeNames>(
            list, [names, nodes](int row) { return nodes->id(names->nodeIndex(row)); },
            [this](std::int64_t id) { return isChecked(id); });
        checks->setSourceModel(names);
        list->list().setModel(checks);
    }
    connect(list, &ExistingNodeList::chosen, this, [this, nodes, shown = &menu](qsizetype node) {
        // Ticking leaves the list open for the next tick; choosing closes the menus.
        if (m_mode == Mode::pick) {
            shown->close();
            m_menu.close();
        }
        entryChosen(nodes->id(node));
    });
    entry->setDefaultWidget(list);
    menu.addAction(entry);
    m_lists[static_cast<std::size_t>(view)] = list;
}

void SelectorNodeMenu::refreshChecks() {
    if (m_mode != Mode::check) return;
    for (const QPointer<QMenu>& menu : m_viewMenus) {
        if (!menu) continue;
        for (QAction* action : menu->actions()) {
            // Notes and the entry holding a long list are not checkable, so only entries that
            // carry a node id are asked about.
            if (action->isCheckable()) action->setChecked(isChecked(action->data().value<std::int64_t>()));
        }
    }
    for (const QPointer<ExistingNodeList>& list : m_lists) {
        if (!list) continue;
        if (auto* checks = dynamic_cast<CheckedNodeNames*>(list->list().model())) checks->refresh();
    }
}

// Nothing is stored here. isChecked still gives the owner's state from before the choice, so an
// unticked node is reported with true; the owner takes the change over, and its next answer to
// isChecked decides the tick drawn.
void SelectorNodeMenu::entryChosen(std::int64_t id) {
    if (m_mode == Mode::pick)
        emit chosen(id);
    else
        emit toggled(id, !isChecked(id));
}

} // namespace nodes
