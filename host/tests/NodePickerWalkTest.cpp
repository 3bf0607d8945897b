/*
 * Fills a running program with many nodes or with very long names, then opens its pages, editors
 * and menus and measures what they offer and where they lie on the screen. Three fixtures build on
 * one another: the first compares the names a picker offers with the seeded ones, the second adds
 * the placing of button menus, the third that of widgets and dialogs. Their checks add a sentence
 * to a shared fault list instead of failing at once, so one run reports all it met, and each test
 * fails at its end if the list is not empty. Seeding comes before the walk, as the pickers show
 * what the store holds.
 */
#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"
#include "Companions.h"
#include "Manager.h"
#include "NodeListEvents.h"
#include "ChainNodeMenu.h"
#include "ClientServices.h"
#include "ExistingNodeCatalogue.h"
#include "ExistingNodeList.h"
#include "HandlerRows.h"
#include "NodeListController.h"
#include "OutboundRepository.h"
#include "SelectorNodeMenu.h"
#include "SelectorStore.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;
using engine::testing::processEventsUntil;

// One run of a walk: the name ends the test's name, so it keeps to letters, digits and underscores
// as GoogleTest requires. An empty window size means "as it opened", which only LongNameWalk
// checks for; the other walks pass the size straight to resize().
struct PickerCase {
    const char* name;
    QSize window;
    settings::Language language;
};

// The tag is the name that the walks look for in the pickers, so it has to be unique among the
// seeded nodes.
db::OutboundHandler plainNode(const QString& name) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag(name.toStdString());
    config.mutable_outbound()->set_address("127.0.0.1");
    return db::newOutboundHandler(config);
}

// Qt reads a single "&" in an action's text as a mnemonic mark and shows "&&" as "&". The text
// "L&&oo" thus turns back into the name "L&oo", which can be compared with the stored one.
QString unescaped(QString text) { return text.replace(QStringLiteral("&&"), QStringLiteral("&")); }

// Each test gets a program window of its own, as GoogleTest makes a new fixture object for every
// test. A test calls seed() or a seeding of its own after it has set the language and the size.
class NodePickerWalk : public ::testing::TestWithParam<PickerCase> {
protected:
    // 200 nodes: 80 in a group, 60 in the default group, 60 left in no group after theirs was
    // deleted; and a selector whose pickers the Selector tab shows.
    void seed() {
        // These records add nodes that m_expected does not list. That does no harm, as
        // checkReached() asks only whether the expected names are there and lets others pass.
        seedEditorRecords(m_program);
        ClientServices& services = m_program.services();
        QList<db::OutboundHandler> big, loose;
        for (int i = 0; i < 200; ++i) {
            // The number is padded to three digits: 7 gives "w007" and 140 gives "w140", so the
            // order of the text is the order of the numbers.
            const QString name = QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
            m_expected.insert(name);
            if (i < 80) big << plainNode(name);
            else if (i < 140) engine::testing::runTask(services.nodeRepository().addHandlerToDefaultGroup(plainNode(name)));
            else loose << plainNode(name);
        }
        // The order matters: the loose nodes are stored through a group that is then deleted,
        // which leaves w140 to w199 without one. A picker that lists nodes by group alone would
        // miss just these 60.
        engine::testing::runTask(services.nodeRepository().addHandlersToGroup(big, QStringLiteral("big")));
        engine::testing::runTask(services.nodeRepository().addHandlersToGroup(loose, QStringLiteral("gone")));
        engine::testing::runTask(services.nodeRepository().deleteHandlerGroup(QStringLiteral("gone")));
        x::SelectorConfig selector;
        selector.set_tag("video");
        nodes::SelectorStore store(services.database());
        engine::testing::runTask(store.insertSelector(QStringLiteral("video"), selector));
        // The nodes went in through the repository, so the node list is told to load them. The
        // wait ends at two views or after 30 s; a list that stays short shows up later as missing
        // names.
        services.nodeList().add(nodes::LoadNodes{});
        processEventsUntil([&] { return services.nodeList().state().views.size() >= 2; }, 30s);
    }

    // A menu lies inside the screen when the whole of it fits there: it is then moved in whole.
    void checkFits(const QWidget& popup, const QString& where) {
        // Only the size is compared, not the position, and a popup exactly as large as the
        // available area still fits.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A popup that has not been shown has no laid-out size yet, so its size hint stands in.
        const QSize size = popup.isVisible() ? popup.size() : popup.sizeHint();
        if (size.height() > screen.height() || size.width() > screen.width())
            m_faults << QStringLiteral("%1 is %2x%3 on a screen of %4x%5")
                            .arg(where)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(screen.width())
                            .arg(screen.height());
    }

    // What a view's menu offers: its entries, or the rows of its searchable list.
    void collect(QMenu& menu, const QString& where, std::set<QString>& reached) {
        // Names are added to the caller's set and never removed, so one set can gather what
        // several views of a picker offer.
        checkFits(menu, where);
        // A searchable list replaces the plain entries. Its rows are read from the model, so those
        // scrolled out of view count as reached too, and their text is taken as it stands, with no
        // "&&" to undo. The column check is left out, as it concerns menu entries only.
        if (auto* list = menu.findChild<nodes::ExistingNodeList*>()) {
            const QAbstractItemModel& model = *list->list().model();
            for (int row = 0; row < model.rowCount(); ++row) reached.insert(model.index(row, 0).data().toString());
            return;
        }
        // The left edges of the entries tell the columns: entries in one column share one x, so
        // edges at 1 and 181 would count as two columns.
        std::set<int> columns;
        for (QAction* action : menu.actions()) {
            // A disabled entry cannot be chosen, so a node shown by one is not reached.
            if (action->isEnabled()) reached.insert(unescaped(action->text()));
            columns.insert(menu.actionGeometry(action).x());
        }
        // A menu taller than its screen breaks into columns that run off the screen's side.
        if (columns.size() > 1) m_faults << QStringLiteral("%1 runs in %2 columns").arg(where).arg(columns.size());
    }

    // Adds one fault for the whole picker, however many names are missing. If the 60 nodes without
    // a group were missing, it would read "60 of the 200 nodes, e.g. w140, w141, w142", as the set
    // hands out its names in sorted order. With fewer than three missing, mid() gives what there
    // is.
    void checkReached(const std::set<QString>& reached, const QString& picker) {
        QStringList missing;
        for (const QString& name : m_expected)
            if (!reached.count(name)) missing << name;
        if (!missing.isEmpty())
            m_faults << QStringLiteral("%1 offers no way to %2 of the 200 nodes, e.g. %3")
                            .arg(picker)
                            .arg(missing.size())
                            .arg(missing.mid(0, 3).join(QStringLiteral(", ")));
    }

    // The views are listed before they are counted, and each is opened before its menu is read. A
    // node has to turn up in one view only, so the names are checked once, after the last view.
    void walkSelectorMenu(nodes::SelectorNodeMenu& picker, const QString& name) {
        picker.listViews();
        std::set<QString> reached;
        for (qsizetype view = 0; view < picker.viewCount(); ++view) {
            picker.openView(view);
            QMenu* menu = picker.viewMenu(view);
            // A view fills after it is opened. A menu that is empty, or whose first entry ends in
            // "…", is taken as still loading; a long list ends the wait at once, as its rows are
            // not menu entries. isEmpty() is asked before front(), which must not be called on an
            // empty list.
            processEventsUntil([&] {
                return picker.longList(view) || (!menu->isEmpty() && !menu->actions().front()->text().endsWith(u'…'));
            }, 30s);
            collect(*menu, name + QStringLiteral(" > ") + menu->title(), reached);
        }
        checkReached(reached, name);
    }

    // The menus are shown with popup(), which returns at once, so this function can go on to read
    // them; exec() would block until they closed. Each view's menu is closed before the next
    // opens, and the outer menu stays open until the last has been read.
    void walkChainMenu(nodes::ChainNodeMenu& point) {
        QMenu& existing = point.existingMenu();
        existing.popup(QPoint(0, 0));
        point.listViews();
        std::set<QString> reached;
        for (qsizetype view = 0; view < point.existingNodes().viewCount(); ++view) {
            QMenu& menu = point.viewMenu(view);
            menu.popup(QPoint(0, 0));
            // A null answer means the view's nodes are not there yet. Once they are, the short
            // wait below gives the menu time to take them in before it is read and measured.
            processEventsUntil([&] { return point.existingNodes().nodesOf(view) != nullptr; }, 30s);
            processEventsFor(50ms);
            collect(menu, QStringLiteral("Use Existing Node > ") + menu.title(), reached);
            menu.close();
        }
        existing.close();
        checkReached(reached, QStringLiteral("the chain editor's Use Existing Node"));
    }

    ProgramWindow m_program;
    // The 200 names that seed() makes. A walk that does not call seed() leaves this empty, and
    // checkReached() would then find nothing missing.
    std::set<QString> m_expected;
    // One sentence for each fault, in the order the walk met them.
    QStringList m_faults;
};

// With 200 nodes, some in no group, each node picker offers every node, and each of its menus
// fits the screen.
TEST_P(NodePickerWalk, EveryPickerReachesEveryNodeInsideTheScreen) {
    ASSERT_TRUE(m_program.isRunning());
    m_program.chooseLanguage(GetParam().language);
    m_program.resize(GetParam().window);
    seed();
    shell::AppRoot& root = m_program.root();

    // Only two kinds of editor are walked here, picked by the opener's name: the chain tab of the
    // add dialog and the router rule editors. The rest have no branch and are not opened.
    for (const EditorOpener& opener : programEditorOpeners()) {
        if (opener.name == QStringLiteral("add dialog, chain proxy tab")) {
            opener.open(m_program);
            processEventsFor(200ms);
            QWidget* box = shownEditor(m_program, false);
            auto* point = box ? box->findChild<nodes::ChainNodeMenu*>() : nullptr;
            // A missing picker is an EXPECT, not an ASSERT, so that the editor is still closed and
            // the walk goes on to the next one.
            EXPECT_NE(point, nullptr) << "the chain editor shows no insertion point";
            if (point) walkChainMenu(*point);
            closeShownEditors(m_program);
        } else if (opener.name.startsWith(QStringLiteral("add router rule"))) {
            opener.open(m_program);
            processEventsFor(200ms);
            QWidget* box = shownEditor(m_program, false);
            auto* target = box ? box->findChild<QComboBox*>(QStringLiteral("ruleNode")) : nullptr;
            EXPECT_NE(target, nullptr) << "the rule editor shows no node picker";
            if (target) {
                // The box fills after the editor opens. Waiting for more than 200 items keeps the
                // names from being read while the seeded nodes are still coming in.
                processEventsUntil([&] { return target->count() > 200; }, 30s);
                std::set<QString> reached;
                for (int i = 0; i < target->count(); ++i) reached.insert(target->itemText(i));
                checkReached(reached, QStringLiteral("the rule's node picker"));
                target->showPopup();
                processEventsFor(50ms);
                // The list of a combo box lies in a popup window of its own, so that window is
                // measured, and while it is shown, so that its real size is taken and not its
                // hint.
                checkFits(*target->view()->window(), QStringLiteral("the rule's node list"));
                target->hidePopup();
            }
            closeShownEditors(m_program);
        }
    }

    // The Selector tab: the selector's node picker and its chain's add menu.
    root.navigator().go(QStringLiteral("/route"));
    // The dialog itself is not looked at: the opener is run for the tab it brings up, and the
    // dialog is closed at once so that the cards below it can be walked.
    for (const EditorOpener& opener : programEditorOpeners())
        if (opener.name == QStringLiteral("add selector")) opener.open(m_program);
    closeShownEditors(m_program);
    processEventsUntil([&] { return root.findChildren<nodes::SelectorNodeMenu*>().size() >= 2; }, 30s);
    processEventsFor(300ms);
    // Walking a picker runs the event loop, which may delete and rebuild cards. A QPointer turns
    // null when its picker is deleted, and the loop below then skips it; a plain pointer would
    // dangle.
    QList<QPointer<nodes::SelectorNodeMenu>> pickers;
    for (nodes::SelectorNodeMenu* picker : root.findChildren<nodes::SelectorNodeMenu*>()) pickers << picker;
    ASSERT_GE(pickers.size(), 2) << "the Selector tab shows no selector card";
    // The picker is labelled in the faults by the object name of its parent.
    for (const QPointer<nodes::SelectorNodeMenu>& picker : pickers)
        if (picker) walkSelectorMenu(*picker, picker->parent()->objectName());
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join(QStringLiteral("\n")).toStdString();
}

// Buttons whose menu is made when they are pressed: no menu is set on them before.
const char* const kMenuMakingButtons[] = {"addNodes", "addNodesCompact", "chainAddButton"};

// Opens menus the way a press does and checks where they land, not only how large they are. It
// inherits seed() and the fault list, but the tests of NodePickerWalk do not run again for it, as
// GoogleTest ties a TEST_P to the fixture it names.
class ButtonMenuWalk : public NodePickerWalk {
protected:
    // The program's window on the screen, and the room a menu has there along each side: the
    // window's part of the screen where the menu fits in it, else the screen.
    void checkPlaced(const QMenu& menu, const QString& where) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QWidget& window = *m_program.root().window();
        // A part of the window that hangs off the screen gives a menu no room, so it is cut off
        // here.
        const QRect inside = QRect(window.mapToGlobal(QPoint(0, 0)), window.size()) & screen;
        const QRect shown = menu.geometry();
        // Width and height are judged apart. With the window at 100,100 and 800x600 on a screen of
        // 1920x1080, a menu of 200x900 fits across but not down: its room runs from x 100 for 800
        // and from y 0 for 1080.
        const bool widthFits = shown.width() <= inside.width();
        const bool heightFits = shown.height() <= inside.height();
        const QRect room(widthFits ? inside.left() : screen.left(), heightFits ? inside.top() : screen.top(),
                         widthFits ? inside.width() : screen.width(), heightFits ? inside.height() : screen.height());
        ++m_menus;
        // A long name is cut rather than widening its menu past the window.
        if (shown.width() > std::max(window.width(), 320))
            m_faults << QStringLiteral("%1 (%2) is %3 wide in a window of %4")
                            .arg(where, menu.objectName())
                            .arg(shown.width())
                            .arg(window.width());
        if (!room.contains(shown))
            m_faults << QStringLiteral("%1 (%2) opens at %3,%4 %5x%6, outside %7,%8 %9x%10")
                            .arg(where, menu.objectName())
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(room.x())
                            .arg(room.y())
                            .arg(room.width())
                            .arg(room.height());
    }

    // An open menu is a top-level window, so this finds it whatever widget owns it, and it finds
    // those of the whole program. Callers therefore close one button's menus before they press the
    // next.
    static QList<QMenu*> openMenus() {
        QList<QMenu*> menus;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) menus << menu;
        return menus;
    }

    // The open menu and each of its submenus, one after another.
    void checkOpenMenus(const QString& where) {
        // The list is taken before any submenu opens, so a submenu is checked through its parent's
        // entry and not a second time as a menu of its own.
        const QList<QMenu*> menus = openMenus();
        if (menus.isEmpty()) {
            m_faults << where + QStringLiteral(" opens no menu");
            return;
        }
        for (QMenu* menu : menus) {
            checkPlaced(*menu, where);
            for (QAction* action : menu->actions()) {
                QMenu* submenu = action->menu();
                if (!submenu || !action->isEnabled() || !action->isVisible()) continue;
                // Making the entry active lets its submenu open as it does under the pointer, and
                // the pause gives it time to. It is hidden again before the next entry, so that no
                // two lie open side by side.
                menu->setActiveAction(action);
                processEventsFor(80ms);
                if (submenu->isVisible()) checkPlaced(*submenu, where + QStringLiteral(" > ") + unescaped(action->text()));
                submenu->hide();
            }
        }
        // The menus must be closed here: a press that blocks in a menu's loop returns to
        // openAndCheck() only then.
        for (QMenu* menu : openMenus()) menu->close();
    }

    // Opens a menu as a press does, whether its loop blocks until it closes or not.
    void openAndCheck(const std::function<void()>& press, const QString& where) {
        // The check is armed before the press and runs 150 ms later. If the press blocks, as
        // showMenu() does until its menu closes, the timer fires inside that loop, and
        // checkOpenMenus() closes the menu and so ends it. If the press returns at once, checked
        // is still false and the wait below lets the timer fire. The timer and the flag are
        // locals, so the function must not return before the check has run or its 2 s are over.
        bool checked = false;
        QTimer inLoop;
        inLoop.setSingleShot(true);
        QObject::connect(&inLoop, &QTimer::timeout, [&] {
            checked = true;
            checkOpenMenus(where);
        });
        inLoop.start(150);
        press();
        if (!checked) processEventsUntil([&] { return checked; }, 2s);
    }

    // Every visible button with a menu under `under`, and those that make their menu on a press.
    void walkButtons(QWidget& under, const QString& where) {
        // The buttons are gathered before the first press, as a press may rebuild the page and
        // change the children being walked. A button deleted meanwhile reads as null and is
        // skipped.
        QList<QPointer<QToolButton>> buttons;
        for (QToolButton* button : under.findChildren<QToolButton*>()) {
            const bool makesMenu = std::any_of(std::begin(kMenuMakingButtons), std::end(kMenuMakingButtons),
                                               [&](const char* name) { return button->objectName() == QLatin1String(name); });
            if (button->menu() || makesMenu) buttons << button;
        }
        for (const QPointer<QToolButton>& button : buttons) {
            // Buttons of hidden tabs or collapsed parts are children too, but a user cannot press
            // them.
            if (!button || !button->isVisible() || !button->isEnabled()) continue;
            openAndCheck([&] {
                if (!button) return;
                // A button with a menu set shows it directly; for the others a click runs the code
                // that makes the menu.
                if (button->menu()) button->showMenu();
                else button->click();
            }, where + QStringLiteral(" > ") + button->objectName());
            // A menu that opened late or outlived its check would otherwise be taken for the next
            // button's.
            for (QMenu* menu : openMenus()) menu->close();
            processEventsFor(50ms);
        }
    }

    // Counts each menu and submenu that checkPlaced() measured. The tests ask for more than 8,
    // since a walk that opened nothing would find no fault and pass.
    int m_menus = 0;
};

// Every menu that a button opens, on every page and in every editor, opens inside the window
// where it fits there and inside the screen always; its submenus too.
TEST_P(ButtonMenuWalk, EveryButtonMenuOpensInsideTheWindow) {
    ASSERT_TRUE(m_program.isRunning());
    m_program.chooseLanguage(GetParam().language);
    m_program.resize(GetParam().window);
    seed();
    shell::AppRoot& root = m_program.root();
    for (const char* location : {"/node", "/log", "/route", "/server", "/setting"}) {
        ASSERT_TRUE(root.navigator().go(QString::fromLatin1(location)));
        processEventsFor(200ms);
        walkButtons(root, QString::fromLatin1(location));
    }
    for (const EditorOpener& opener : programEditorOpeners()) {
        opener.open(m_program);
        processEventsFor(200ms);
        // An editor is either a page inside the window or a dialog, and isPage tells where to
        // look. An editor that is not found is passed over without a fault.
        QWidget* box = shownEditor(m_program, opener.isPage);
        if (box) walkButtons(*box, opener.name);
        closeShownEditors(m_program);
    }
    EXPECT_GT(m_menus, 8) << "the walk opened hardly any menu";
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join(QStringLiteral("\n")).toStdString();
}

// A node, a group and a domain set named with 700 characters each.
const QString kLongName = QStringLiteral("L&") + QString(698, u'o');

// Runs the button walk again with long names in place of many nodes, and adds checks for widgets
// and dialogs. It uses seedLongNames() instead of seed().
class LongNameWalk : public ButtonMenuWalk {
protected:
    void seedLongNames() {
        seedEditorRecords(m_program);
        ClientServices& services = m_program.services();
        // The one node and its group share the long name, so both the entries and the titles of
        // the menus are put to the test.
        engine::testing::runTask(services.nodeRepository().addHandlersToGroup({plainNode(kLongName)}, kLongName));
        db::AppDatabaseManagers managers(services.database());
        engine::testing::runTask(
            managers.atomicDomainSets().managerCreate(db::AtomicDomainSetsCompanion::insert(kLongName)));
        // Its bar's Add to Group lists the groups too.
        services.nodeList().add(nodes::SetMultiSelectMode{true});
        services.nodeList().add(nodes::LoadNodes{});
        processEventsUntil([&] { return services.nodeList().state().views.size() >= 2; }, 30s);
    }

    // The screen's available area; what lies outside it is out of the user's reach.
    void checkOnScreen(const QWidget& widget, const QString& where) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A child widget's own geometry is relative to its parent, so the position is mapped to
        // the screen before it is compared.
        const QRect shown(widget.mapToGlobal(QPoint(0, 0)), widget.size());
        if (!screen.contains(shown))
            m_faults << QStringLiteral("%1 %2 \"%3\" lies at %4,%5 %6x%7, outside the screen of %8x%9")
                            .arg(where, QString::fromLatin1(widget.metaObject()->className()), widget.objectName())
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(screen.width())
                            .arg(screen.height());
    }

    // Every shown widget of a page or a dialog that no scroll area holds lies inside the screen.
    void checkWidgets(QWidget& top, const QString& where) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        for (QWidget* widget : top.findChildren<QWidget*>()) {
            // findChildren() also returns what lies in dialogs and menus owned by the page. Those
            // have another window and are checked on their own, while hidden widgets and those
            // without an area cannot be seen at all.
            if (!widget->isVisible() || widget->window() != top.window() || widget->size().isEmpty()) continue;
            bool scrolls = false;
            // The search starts at the parent, so a scroll area itself is still checked. What lies
            // inside one may reach past the screen, as it can be scrolled into view.
            for (QWidget* up = widget->parentWidget(); up && !scrolls; up = up->parentWidget())
                scrolls = qobject_cast<QAbstractScrollArea*>(up) != nullptr;
            if (scrolls) continue;
            const QRect shown(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            if (!screen.contains(shown)) checkOnScreen(*widget, where);
        }
    }

    // A dialog inside the screen, with its close button and the buttons it keeps in view.
    void checkDialog(QWidget& box, const QString& where) {
        // An editor shown as a page is part of the main window, so it has no frame or close button
        // of its own to check; checkWidgets() covers what it holds.
        if (!box.isWindow()) return;
        checkOnScreen(box, where);
        for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->window() != &box) continue;
            bool scrolls = false;
            // The climb stops at the dialog, so only scroll areas inside it excuse a button.
            for (QWidget* up = button->parentWidget(); up && up != &box; up = up->parentWidget())
                scrolls = scrolls || qobject_cast<QAbstractScrollArea*>(up);
            if (!scrolls) checkOnScreen(*button, where);
        }
    }
};

// With 700-character names, the window with its buttons, every dialog and every menu stays
// inside the screen, and no menu is wider than the window: a name is cut to fit.
TEST_P(LongNameWalk, LongNamesKeepEverythingInsideTheScreen) {
    ASSERT_TRUE(m_program.isRunning());
    m_program.chooseLanguage(GetParam().language);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The size is cut to the screen first: 800x600 on a screen 500 high becomes 800x500. A window
    // asked to be larger than the screen would fail whatever the names were. An empty size leaves
    // the window as it opened.
    if (!GetParam().window.isEmpty()) m_program.resize(GetParam().window.boundedTo(screen.size()));
    seedLongNames();
    shell::AppRoot& root = m_program.root();
    QWidget& window = *root.window();
    checkOnScreen(window, QStringLiteral("the window"));
    if (auto* buttons = window.findChild<QWidget*>(QStringLiteral("windowButtons")))
        for (QAbstractButton* button : buttons->findChildren<QAbstractButton*>())
            if (button->isVisible()) checkOnScreen(*button, QStringLiteral("the window's"));
    // The start page is walked here too, beside the five pages of the button walk.
    for (const char* location : {"/", "/node", "/log", "/route", "/server", "/setting"}) {
        ASSERT_TRUE(root.navigator().go(QString::fromLatin1(location)));
        processEventsFor(200ms);
        checkWidgets(window, QString::fromLatin1(location));
        walkButtons(root, QString::fromLatin1(location));
    }
    // Each tab is brought up in turn, as the walks skip widgets that are not visible.
    for (const int tab : {0, 1, 2, 3}) {
        openAdvancedRoutingTab(m_program, tab);
        checkWidgets(window, QStringLiteral("routing tab %1").arg(tab));
        walkButtons(root, QStringLiteral("routing tab %1").arg(tab));
    }
    for (const EditorOpener& opener : programEditorOpeners()) {
        opener.open(m_program);
        processEventsFor(200ms);
        QWidget* box = shownEditor(m_program, opener.isPage);
        if (box) {
            // The dialog is measured before its buttons are pressed, since a press may change what
            // it shows.
            checkDialog(*box, opener.name);
            checkWidgets(*box, opener.name);
            walkButtons(*box, opener.name);
        }
        closeShownEditors(m_program);
    }
    EXPECT_GT(m_menus, 8) << "the walk opened hardly any menu";
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join(QStringLiteral("\n")).toStdString();
}

// The braces without numbers make an invalid QSize, for which isEmpty() is true, so the second run
// keeps the size the window opened with.
INSTANTIATE_TEST_SUITE_P(Walk, LongNameWalk,
                         ::testing::Values(PickerCase{"default_en", {800, 600}, settings::Language::en},
                                           PickerCase{"as_opened_zh", {}, settings::Language::zh}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 500 wide the second window leaves a menu much less room: checkPlaced() then allows it a width
// of 500, where the first window allows 800.
INSTANTIATE_TEST_SUITE_P(Walk, ButtonMenuWalk,
                         ::testing::Values(PickerCase{"default_en", {800, 600}, settings::Language::en},
                                           PickerCase{"narrow_zh", {500, 800}, settings::Language::zh}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each fixture needs an instantiation of its own; those of the derived fixtures do not run the
// tests of this one.
INSTANTIATE_TEST_SUITE_P(Walk, NodePickerWalk,
                         ::testing::Values(PickerCase{"default_en", {800, 600}, settings::Language::en},
                                           PickerCase{"narrow_zh", {500, 800}, settings::Language::zh}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host
