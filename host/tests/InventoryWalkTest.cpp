/*
 * Walks the running program by keyboard, place by place, and collects every control that the
 * pointer can use but the keys cannot. For each place it reads the shown widgets from the tree,
 * presses Tab until the round closes, checks the order of the stops, and then tries Space, Enter,
 * menu and move keys according to the kind of widget. Records are seeded before the first place so
 * that lists have rows to visit. Misses gather in `faults` and are judged once at the end. Events
 * are pumped between steps, because focus, menus and rebuilt rows arrive later than the key.
 */
#include "ProgramEditors.h"
#include "ProgramWindow.h"
#include "ProgramClicks.h"

#include "AppDatabase.h"
#include "AppRoot.h"
#include "ChainNodeMenu.h"
#include "ClientServices.h"
#include "Companions.h"
#include "FocusOrder.h"
#include "Manager.h"
#include "HomeShell.h"
#include "Navigator.h"
#include "SettingItem.h"
#include "SetsTab.h"
#include "ChoiceChips.h"
#include "NodeListController.h"
#include "OutboundRepository.h"
#include "ServerRecords.h"
#include "ServerServices.h"
#include "NodeListEvents.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QButtonGroup>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

namespace host {
namespace {
namespace inventory {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;

// One run's settings. The name becomes the last part of the test's name, so it must be letters,
// digits or underscores and differ from others in the same suite.
struct InventoryCase {
    const char* name;
    QSize window;
    settings::Language language;
};

// Takes null because it is also given the current focus widget, which may be none.
QString nameOf(const QWidget* w) {
    if (!w) return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// The second pass handles what the events of the first one posted. It does not wait for timers;
// where time has to pass, `processEventsFor` is used.
void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

// A widget the pointer acts on by a tap of its own (a row, a tile, a card): the kit gives those
// the pointing hand.
bool tappable(const QWidget& w) {
    return w.testAttribute(Qt::WA_SetCursor) && w.cursor().shape() == Qt::PointingHandCursor;
}

bool isDragHandle(const QWidget& w) {
    return w.testAttribute(Qt::WA_SetCursor) && w.cursor().shape() == Qt::OpenHandCursor;
}

// What `walk` tries on a widget once it is reached. For `tabs` and `input`, reaching them is all
// that is checked.
enum class Kind { button, tabs, view, input, tap, handle };

struct Actable {
    QWidget* widget;
    Kind kind;
};

// The attribute also takes the mouse from a widget's children, so the parents are asked too, up to
// but not including the root.
bool takesNoMouse(const QWidget& w, const QWidget& root) {
    for (const QWidget* up = &w; up && up != &root; up = up->parentWidget())
        if (up->testAttribute(Qt::WA_TransparentForMouseEvents)) return true;
    return false;
}

// Every shown widget under `root` the pointer can act on, read from the tree: buttons, tab bars,
// item views with rows, inputs, and the kit's own tappable widgets and drag handles. Scroll bars
// and column headers are left to the views' own keys.
QList<Actable> inventory(QWidget& root) {
    QList<Actable> found;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->objectName() == QLatin1String("focusMark")) continue;
        // Dialogs and menus can be children in the tree and yet windows of their own. They are
        // left out here and walked as places themselves.
        if (w->window() != root.window() || takesNoMouse(*w, root)) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
        // A part of a drop-down or spin box is reached through it.
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
            qobject_cast<QLineEdit*>(w->parentWidget()))
            continue;
        if (qobject_cast<QScrollBar*>(w) || qobject_cast<QHeaderView*>(w)) continue;
        // The window's own minimise, maximise and close are the window manager's keys.
        if (w->objectName() == QLatin1String("minimizeButton") || w->objectName() == QLatin1String("maximizeButton") ||
            w->objectName() == QLatin1String("closeButton"))
            continue;
        // A dialog's cross does what Escape does.
        if (w->objectName() == QLatin1String("dialogClose")) continue;
        // The order of these tests decides the kind: a button that also shows the pointing hand
        // must count as a button, so the cursor is asked last.
        if (qobject_cast<QAbstractButton*>(w)) found.append({w, Kind::button});
        else if (qobject_cast<QTabBar*>(w)) found.append({w, Kind::tabs});
        else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // An empty view gives nothing to act on, and the later search for its menu needs a
            // first row to click.
            if (view->model() && view->model()->rowCount() > 0) found.append({w, Kind::view});
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                   qobject_cast<QAbstractSlider*>(w) || (qobject_cast<QLineEdit*>(w) && !w->focusProxy()))
            found.append({w, Kind::input});
        else if (isDragHandle(*w)) found.append({w, Kind::handle});
        else if (tappable(*w)) found.append({w, Kind::tap});
    }
    return found;
}

// Where a widget stands in its window, with what scrolls at its start: Tab scrolls as it goes.
QRect placeOf(const QWidget* w) {
    // Adds the scroll offset of every area around the widget. One seen at y = 100 while its area
    // is scrolled by 300 stands at 400, so two stops can be compared even if Tab scrolled between
    // them.
    QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
            at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    return QRect(at, w->size());
}

// The scroll area whose content holds the widget, if any: what it scrolls and what stands around it
// are ordered each by itself.
const QAbstractScrollArea* scrolledBy(const QWidget* w) {
    // Gives the nearest area. Only a widget inside the viewport counts, so one placed beside the
    // viewport is not taken as scrolled by it.
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
            return area;
    return nullptr;
}

// Where the focus mark rings a widget now.
QRect shownPlaceOf(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

bool ringShown(QWidget& stop) {
    // The mark is a direct child of the window and not of the widget it rings. Any overlap is
    // enough, so its margin or a partly scrolled widget does not matter.
    auto* ring = stop.window()->findChild<QWidget*>(QStringLiteral("focusMark"), Qt::FindDirectChildrenOnly);
    return ring && ring->isVisible() && ring->geometry().intersects(shownPlaceOf(&stop));
}

// Records the pointer's and the menu's events a key makes on a widget, and swallows them, so the
// walk sees the act without doing it.
class ActRecorder final : public QObject {
public:
    // The filter is installed for the recorder's lifetime, so keep one in a scope no longer than
    // the key it observes.
    explicit ActRecorder(QWidget& target) : m_target(&target) { target.installEventFilter(this); }
    ~ActRecorder() override {
        // The key may have deleted the target, in which case the guarded pointer is null and there
        // is nothing to remove.
        if (m_target) m_target->removeEventFilter(this);
    }
    ActRecorder(const ActRecorder&) = delete;
    ActRecorder& operator=(const ActRecorder&) = delete;

    bool tapped = false;
    bool menu = false;
    QPoint at;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning true keeps the event from the widget. Keys, painting and the rest pass
        // through, since it is the widget's own key handling that has to produce these mouse
        // events.
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A tap counts on the release. The left press is swallowed without a note, so a key
            // that only presses is not taken for a tap.
            if (mouse->button() == Qt::LeftButton) tapped = true;
            if (mouse->button() == Qt::RightButton) menu = true;
            at = mouse->position().toPoint();
            return true;
        }
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) menu = true;
            return true;
        case QEvent::MouseButtonDblClick: return true;
        // A menu may be asked for by a right press, a right release or a context menu event, and
        // each of them counts.
        case QEvent::ContextMenu: menu = true; return true;
        default: return false;
        }
    }

private:
    QPointer<QWidget> m_target;
};

// An item view receives its mouse events on the viewport, so clicks and the recorder have to go
// there, while focus and keys stay with the view.
QWidget* pointerTarget(QWidget& w) {
    if (auto* view = qobject_cast<QAbstractItemView*>(&w)) return view->viewport();
    return &w;
}

bool menuOpen() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(top) && top->isVisible()) return true;
    return false;
}

void closeMenus() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) menu->close();
    settle();
}

// Closes each menu a key opens (a button's menu runs its own loop), noting that one opened.
class MenuCloser final {
public:
    // A menu run by `exec` does not return to the test until it is closed, so a check after the
    // key would never be reached. The timer also fires inside that inner loop and closes the menu
    // from there.
    MenuCloser() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Noted before closing and never reset, so the caller learns of a menu that is already
            // gone.
            if (menuOpen()) seen = true;
            closeMenus();
        });
        m_timer.start();
    }
    bool seen = false;

private:
    QTimer m_timer;
};

// Whether a secondary click on the widget (its first row) opens a menu.
bool hasPointerMenu(QWidget& w) {
    // This really clicks, so it must run before an `ActRecorder` is on the widget, which would
    // swallow the click. For a view the model must have a row.
    QWidget* target = pointerTarget(w);
    QPoint at = target->rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(&w)) at = view->visualRect(view->model()->index(0, 0)).center();
    MenuCloser closer;
    QTest::mouseClick(target, Qt::RightButton, {}, at);
    // Gives the 10 ms timer time for a few ticks, for a menu that opens only after the click has
    // returned.
    processEventsFor(30ms);
    return closer.seen || menuOpen();
}

const QString kModeWithRules = QStringLiteral("Rules");

// A custom route mode of two rules, so its rows are walked.
void seedRules(ProgramWindow& program) {
    // Two rules are the least that lets a row move: with one, neither Alt+Down nor Alt+Up could
    // change its place.
    x::RouterConfig router;
    for (const char* name : {"Work", "Games"}) {
        x::RuleConfig* rule = router.add_rules();
        rule->set_rulename(name);
        rule->set_outboundtag("direct");
        rule->add_domaintags("example");
    }
    db::AppDatabaseManagers managers(program.services().database());
    engine::testing::runTask(
        managers.customRouteModes().managerCreate(db::CustomRouteModesCompanion::insert(kModeWithRules, router)));
    processEventsFor(100ms);
}

// One record of each list the views show, so their rows and cards are walked too: a
// subscription, a server, a user DNS server, and user domain, IP and app sets.
void seedListedRecords(ProgramWindow& program) {
    ClientServices& services = program.services();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    engine::testing::runTask(services.nodeRepository().insertSubscription(
        db::SubscriptionsCompanion::insert(QStringLiteral("Walk subscription"), QStringLiteral("https://sub.example.com/a"), now, now)));
    // The subscription was written straight to the repository, so the node list is told to load
    // again afterwards.
    services.nodeList().add(nodes::LoadNodes{});
    servers::SshServerSecrets secrets;
    secrets.user = QStringLiteral("root");
    secrets.password = QStringLiteral("walk-password");
    secrets.port = 1;
    engine::testing::runTask(services.serverServices().records().addServer(
        QStringLiteral("walk"), QStringLiteral("127.0.0.1"), db::AuthMethod::password, secrets));
    db::AppDatabaseManagers managers(services.database());
    x::DnsServerConfig dns;
    dns.mutable_plaindnsserver()->add_addresses("192.0.2.53");
    engine::testing::runTask(managers.dnsServers().managerCreate(db::DnsServersCompanion::insert(QStringLiteral("Walk DNS"), dns)));
    // The set goes in before the domain that refers to it by name; the two texts must stay equal.
    engine::testing::runTask(managers.atomicDomainSets().managerCreate(db::AtomicDomainSetsCompanion::insert(QStringLiteral("Walk domains"))));
    x::common::geo::Domain domain;
    domain.set_value("example.org");
    engine::testing::runTask(managers.geoDomains().managerCreate(db::GeoDomainsCompanion::insert(domain, QStringLiteral("Walk domains"))));
    engine::testing::runTask(managers.atomicIpSets().managerCreate(db::AtomicIpSetsCompanion::insert(QStringLiteral("Walk IPs"))));
    engine::testing::runTask(managers.appSets().managerCreate(db::AppSetsCompanion::insert(QStringLiteral("Walk apps"))));
    processEventsFor(200ms);
}

// A stop on the walk: how to get there, and how much of the window belongs to it. The constructor
// has defaults so that plain pages need only a name and an opener.
struct Place {
    Place(QString n, std::function<bool(ProgramWindow&)> o, bool e = false, QString w = {})
        : name(std::move(n)), open(std::move(o)), editor(e), within(std::move(w)) {}
    QString name;
    std::function<bool(ProgramWindow&)> open;  // false: the place is not in this layout
    bool editor = false;                        // an editor: the walk stays inside it
    QString within;                             // else the shown widget of this name it stays in
};

shell::HomeShell* homeShell(ProgramWindow& program) {
    for (auto* shell : program.root().findChildren<shell::HomeShell*>())
        if (shell->isVisible()) return shell;
    return nullptr;
}

// The list is built before anything is opened, and the openers run later. They therefore copy
// their loop variables and take the program as an argument instead of keeping a reference to it.
QList<Place> programPlaces() {
    QList<Place> places;
    QStringList locations{"/", "/node", "/log", "/route", "/server", "/setting"};
    for (shell::SettingItem item : shell::kSettingItems) locations << shell::settingLocationOf(item);
    for (const QString& location : locations)
        places.append({location, [location](ProgramWindow& p) { return p.root().navigator().go(location); }});
    for (int tab = 0; tab < 4; ++tab)
        places.append({QStringLiteral("routing, advanced tab %1").arg(tab), [tab](ProgramWindow& p) {
                           openAdvancedRoutingTab(p, tab);
                           return true;
                       }});
    places.append({QStringLiteral("routing, custom mode"), [](ProgramWindow& p) {
                       openCustomMode(p);
                       return true;
                   }});
    places.append({QStringLiteral("routing, custom mode with rules"), [](ProgramWindow& p) {
                       openCustomMode(p, kModeWithRules);
                       return true;
                   }});
    // An opener that leads to a page is walked with the whole window; the others confine the walk
    // to the editor they show.
    for (const EditorOpener& opener : programEditorOpeners())
        places.append({opener.name, [opener](ProgramWindow& p) {
                           opener.open(p);
                           return true;
                       },
                       !opener.isPage});
    places.append({QStringLiteral("add dialog, chain proxy tab with two hops"),
                   [](ProgramWindow& p) {
                       for (const EditorOpener& opener : programEditorOpeners())
                           if (opener.name == QLatin1String("add dialog, chain proxy tab")) opener.open(p);
                       // Two new hops, as the first insertion point's "Add New Node" puts them.
                       for (int hop = 0; hop < 2; ++hop) {
                           // Looked for again for each hop, in whichever visible window holds it,
                           // because adding a hop may rebuild the menu's owner. If none is found
                           // the place counts as absent.
                           nodes::ChainNodeMenu* point = nullptr;
                           for (QWidget* top : QApplication::topLevelWidgets())
                               if (auto* found = top->isVisible() ? top->findChild<nodes::ChainNodeMenu*>() : nullptr)
                                   point = found;
                           if (!point) return false;
                           // Triggers the first action directly, without showing the menu, so no
                           // inner event loop starts.
                           point->menu().actions().constFirst()->trigger();
                           processEventsFor(50ms);
                       }
                       return true;
                   },
                   true});
    places.append({QStringLiteral("nodes, subscriptions"), [](ProgramWindow& p) {
                       go(p, QStringLiteral("/node"));
                       return click(p, QStringLiteral("segmentSubscriptions"));
                   }});
    // The sets tab's other kinds, each with a user set.
    for (int kind = 1; kind < 3; ++kind)
        places.append({QStringLiteral("routing, sets of kind %1").arg(kind), [kind](ProgramWindow& p) {
                           openAdvancedRoutingTab(p, 1);
                           routing::SetsTab* tab = nullptr;
                           for (auto* found : p.root().findChildren<routing::SetsTab*>())
                               if (found->isVisible()) tab = found;
                           auto* chips = tab ? tab->findChild<ui::ChoiceChips*>({}, Qt::FindDirectChildrenOnly) : nullptr;
                           const QList<QAbstractButton*> kinds =
                               chips ? chips->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
                           // Guards the index: kind 2 needs at least three chips. Without them the
                           // place is skipped, not failed.
                           if (kinds.size() <= kind) return false;
                           kinds[kind]->click();
                           processEventsFor(100ms);
                           return true;
                       }});
    places.append({QStringLiteral("servers, keys"), [](ProgramWindow& p) {
                       go(p, QStringLiteral("/server"));
                       return click(p, QStringLiteral("chip_keys"));
                   }});
    places.append({QStringLiteral("dashboard drawer"), [](ProgramWindow& p) {
                       go(p, QStringLiteral("/"));
                       shell::HomeShell* shell = homeShell(p);
                       // The wide layout has no drawer to open, so this place exists only in the
                       // narrower windows.
                       if (!shell || shell->currentLayout() == shell::HomeLayout::wide) return false;
                       shell->openDashboardDrawer();
                       return shell->isDashboardDrawerOpen();
                   },
                   false, QStringLiteral("sideDrawer")});
    return places;
}

class InventoryWalk : public ::testing::TestWithParam<InventoryCase> {
protected:
    // Language and size are set before the records go in, so the lists are first filled in the
    // layout that is walked. If the program did not start, the ASSERT skips the test body.
    void SetUp() override {
        ASSERT_TRUE(program.isRunning());
        program.chooseLanguage(GetParam().language);
        program.resize(GetParam().window);
        seedEditorRecords(program);
        seedRules(program);
        seedListedRecords(program);
    }

    // The window or dialog the place shows, made the active one.
    QWidget* shownRoot(bool editor, const QString& within) {
        // Each later choice overrides the one before: the main window, then the editor, then the
        // named part, and last any visible dialog, which wins over all since it stands in front.
        QWidget* root = program.root().window();
        if (QWidget* shown = editor ? shownEditor(program, false) : nullptr) root = shown;
        if (!within.isEmpty())
            if (QWidget* shown = visibleNamed<QWidget>(program.root(), within)) root = shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(top) && top->isVisible()) root = top;
        // Focus belongs to the active window; without this the Tab presses would have no focus
        // widget to move in a newly opened dialog.
        if (!root->window()->isActiveWindow()) {
            root->window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(root->window()));
        }
        return root;
    }

    // Collects the miss instead of failing, so that one run reports all places together.
    void miss(const QString& place, const QWidget* w, const QString& what) {
        faults << QStringLiteral("%1: %2 %3").arg(place, nameOf(w), what);
    }

    // Tab round the place, from where the focus is. The stops in the order Tab reached them.
    QList<QWidget*> tabRound(QWidget& root, const QString& place, int bound) {
        // The stop that already has the focus counts as the first, though its mark is not checked.
        // The round ends at the first repeated stop, when the focus is lost or leaves the window,
        // or after `bound` presses, which keeps a broken focus chain from looping forever.
        QList<QWidget*> order;
        QSet<QWidget*> seen;
        if (QWidget* start = shownFocus(); start && root.isAncestorOf(start)) {
            order.append(start);
            seen.insert(start);
        }
        for (int step = 0; step < bound; ++step) {
            QWidget* focus = QApplication::focusWidget();
            // The key goes to the focused widget as a real one would. If the focus is nowhere in
            // this window, the root gets it, which lets the first Tab enter the place.
            QTest::keyClick(focus && focus->window() == root.window() ? focus : &root, Qt::Key_Tab);
            settle();
            QWidget* stop = shownFocus();
            if (!stop || stop->window() != root.window()) break;
            // When the root is only a part of the window, Tab must not leave it. The second
            // condition excuses the focus resting on the window itself.
            if (!root.isAncestorOf(stop) && &root != stop->window()) {
                miss(place, stop, QStringLiteral("is reached by Tab outside the editor"));
                break;
            }
            if (seen.contains(stop)) break;
            seen.insert(stop);
            order.append(stop);
            if (!ringShown(*stop)) miss(place, stop, QStringLiteral("shows no focus mark"));
        }
        return order;
    }

    // Tab goes top-down, and within a row from left to right.
    void checkOrder(const QList<QWidget*>& order, const QString& place) {
        // Tab goes round: from the last stop to one in the top row.
        int topRow = std::numeric_limits<int>::max();
        // The smallest bottom edge marks the top row: a stop whose top lies above it shares that
        // row. With stops at 0 to 29 and 40 to 69 the limit is 29, so only the first belongs to
        // it.
        for (QWidget* w : order) topRow = std::min(topRow, placeOf(w).bottom());
        bool wrapped = false;
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The walk may begin in the middle of the place, so the step up to the top row is no
            // fault. It is forgiven once; a second jump back is compared like any other step.
            if (!wrapped && placeOf(order[i]).top() < topRow) {
                wrapped = true;
                continue;
            }
            // Content that scrolls and what stands around it have no common top and bottom, so a
            // step between them is not judged.
            if (scrolledBy(order[i - 1]) != scrolledBy(order[i])) continue;
            const QRect from = placeOf(order[i - 1]);
            const QRect to = placeOf(order[i]);
            // Two stops share a column or row if their ranges overlap at all. From x = 200 to 299
            // on to x = 100 to 199 at the same height is a step back and a miss, while partly
            // overlapping neighbours pass. A stop that is higher up but in another column passes
            // too, which leaves room for columns read one after the other.
            const bool sameColumn = from.left() < to.right() && to.left() < from.right();
            const bool sameRow = from.top() < to.bottom() && to.top() < from.bottom();
            if (sameRow && to.right() <= from.left())
                miss(place, order[i], QStringLiteral("comes after %1 on its right").arg(nameOf(order[i - 1])));
            else if (!sameRow && sameColumn && to.bottom() <= from.top())
                miss(place, order[i], QStringLiteral("comes after %1 below it").arg(nameOf(order[i - 1])));
        }
    }

    // Arrows from the group's Tab stop reach the widget.
    bool reachedByArrows(QWidget& w, const QSet<QWidget*>& tabbed) {
        // Works from a direct sibling that Tab did reach, such as the checked chip of a row. If
        // there is none, arrows have nowhere to start and the widget counts as unreachable.
        QWidget* group = w.parentWidget();
        QWidget* start = nullptr;
        for (QWidget* sibling : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (tabbed.contains(sibling)) start = sibling;
        if (!start) return false;
        // An exclusive group's arrows click what they reach: held, so the place stays as it is.
        QList<QPointer<QObject>> held;
        // Both the buttons and their group are held, since a handler may listen to either. The
        // guarded pointers allow for one that disappears meanwhile.
        for (QAbstractButton* button : group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            held << button;
            if (button->group()) held << button->group();
        }
        for (const QPointer<QObject>& object : held) object->blockSignals(true);
        // Used as a scope guard: the deleter releases the signals on each way out, including the
        // early return. It runs because the pointer given to it, the group, is not null.
        const std::unique_ptr<void, std::function<void(void*)>> release(group, [&](void*) {
            for (const QPointer<QObject>& object : held)
                if (object) object->blockSignals(false);
        });
        // Each direction starts again from the Tab stop, so a key that led out of the group does
        // not spoil the next. Twelve steps limit groups whose arrows go round.
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up}) {
            start->setFocus(Qt::TabFocusReason);
            settle();
            for (int step = 0; step < 12; ++step) {
                QTest::keyClick(QApplication::focusWidget(), key);
                settle();
                if (QApplication::focusWidget() == &w) return true;
                if (!group->isAncestorOf(QApplication::focusWidget())) break;
            }
        }
        return false;
    }

    // Space and Enter on a focused button put it down as a press does, or open its menu; the
    // press itself does nothing (its signals and its group's are held).
    void checkButtonKeys(QAbstractButton& button, const QString& place) {
        // The state and the name are taken first, because a key may toggle the button or even
        // destroy it before a miss is written.
        const bool checked = button.isChecked();
        const QString name = nameOf(&button);
        const QPointer<QAbstractButton> alive(&button);
        const QPointer<QButtonGroup> group(button.group());
        // Held while the keys go, whatever they lead to.
        const auto hold = [&](bool held) {
            if (alive) alive->blockSignals(held);
            if (group) group->blockSignals(held);
        };
        hold(true);
        // Releases at the end of the function, so the `setChecked` that puts the state back is
        // still silent.
        const std::unique_ptr<void, std::function<void(void*)>> release(&button, [&](void*) { hold(false); });
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            if (!alive) return;
            button.setFocus(Qt::TabFocusReason);
            settle();
            auto* push = qobject_cast<QPushButton*>(&button);
            // Such a push button clicks within the Enter press itself and is up again when
            // `isDown` is read, so Enter is not held against it.
            const bool ownEnter = push && (push->autoDefault() || push->isDefault());
            MenuCloser closer;
            QTest::keyPress(&button, key);
            // Read between press and release, the only time a button stays down. A button with a
            // menu may instead have opened and closed it by now, which `closer` remembers.
            const bool down = button.isDown() || closer.seen;
            if (!alive) return;
            QTest::keyRelease(&button, key);
            settle();
            if (!alive) return;
            if (!down && !(key == Qt::Key_Return && ownEnter))
                faults << QStringLiteral("%1: %2 does nothing on %3").arg(place, name, key == Qt::Key_Space ? "Space" : "Enter");
            // A second Space should act on the same button, so the focus must stay. A button that
            // hid itself or opened a menu is excused.
            if (QApplication::focusWidget() != &button && button.isVisible() && !closer.seen)
                miss(place, &button, QStringLiteral("loses the focus to %1 on its key").arg(nameOf(QApplication::focusWidget())));
        }
        if (alive) button.setChecked(checked);
    }

    // Space and Enter tap the focused row or tile where its mark is; the Menu key and Shift+F10
    // open the menu a secondary click opens.
    void checkTapKeys(QWidget& w, const QString& place) {
        // Asked first, with no recorder installed. A widget without a menu for the pointer owes
        // none to the keys, and the two menu presses are then skipped.
        const bool pointerMenu = hasPointerMenu(w);
        QWidget* target = pointerTarget(w);
        struct Press {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool menu;
        };
        for (const Press& press : {Press{Qt::Key_Space, {}, false}, Press{Qt::Key_Return, {}, false},
                                   Press{Qt::Key_Menu, {}, true}, Press{Qt::Key_F10, Qt::ShiftModifier, true}}) {
            if (press.menu && !pointerMenu) continue;
            w.setFocus(Qt::TabFocusReason);
            settle();
            // A widget that passes its focus on cannot be tested this way and is left without a
            // miss.
            if (QApplication::focusWidget() != &w) return;
            const QPointer<QWidget> alive(&w);
            // A new recorder for each press starts with clear flags, so a tap made by Space cannot
            // pass for one made by Enter.
            ActRecorder recorder(*target);
            QTest::keyClick(&w, press.key, press.modifiers);
            settle();
            if (!alive) return;
            const QString key = QKeySequence(press.key | press.modifiers).toString();
            // The key is sent to the widget but the resulting mouse event is looked for on its
            // target, which for a view is the viewport.
            if (press.menu ? !recorder.menu : !recorder.tapped)
                miss(place, &w, QStringLiteral("does nothing on %1").arg(key));
            closeMenus();
        }
    }

    // The reorderable list a row or a drag handle moves in, if any.
    static QWidget* reorderableList(QWidget& w) {
        // A widget without the property gives an invalid variant, which reads as false, so
        // unrelated parents are passed by.
        for (QWidget* up = w.parentWidget(); up; up = up->parentWidget())
            if (up->property(ui::kReorderableProperty).toBool()) return up;
        return nullptr;
    }

    // A row (or a handle) of a reorderable list moves down by Alt+Down and back by Alt+Up (the
    // last row up and back down), the focus with it.
    void checkMoveKeys(QWidget& row, QWidget& list, const QString& place) {
        // A move may rebuild the rows, so after the first key the old pointer is not used to judge
        // it. The row is recognised by the focused widget's object name and its height in the
        // list: from 120 it must go below, say to 160, and then back to exactly 120.
        const QString name = nameOf(&row);
        const int top = placeOf(&row).top();
        const auto focusAt = [&](auto isThere) {
            QWidget* focus = QApplication::focusWidget();
            return focus && list.isAncestorOf(focus) && focus->objectName() == row.objectName() && isThere(placeOf(focus).top());
        };
        const auto moves = [&](Qt::Key key, auto isThere) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            // The new order may be stored before it is shown, so the result is awaited for up to
            // two seconds instead of being read at once.
            return engine::testing::processEventsUntil([&] { return focusAt(isThere); }, 2s);
        };
        row.setFocus(Qt::TabFocusReason);
        settle();
        const auto below = [&](int at) { return at > top; };
        const auto above = [&](int at) { return at < top; };
        const auto back = [&](int at) { return at == top; };
        // Alt+Down failing is not yet a miss, since the last row has nothing below it; Alt+Up is
        // then tried. In both cases the opposite key restores the order, so later checks find the
        // list as it was.
        if (moves(Qt::Key_Down, below)) {
            if (!moves(Qt::Key_Up, back))
                faults << QStringLiteral("%1: %2 does not move back on Alt+Up, with the focus").arg(place, name);
        } else if (moves(Qt::Key_Up, above)) {
            if (!moves(Qt::Key_Down, back))
                faults << QStringLiteral("%1: %2 does not move back on Alt+Down, with the focus").arg(place, name);
        } else {
            faults << QStringLiteral("%1: %2 moves neither on Alt+Down nor on Alt+Up, with the focus").arg(place, name);
        }
    }

    void walk(const Place& place) {
        QWidget& root = *shownRoot(place.editor, place.within);
        const QList<Actable> actables = inventory(root);
        // The bound leaves room for two rounds of the listed widgets and ten stops more, since Tab
        // may also stop at widgets the inventory leaves out.
        QList<QWidget*> order = tabRound(root, place.name, static_cast<int>(actables.size()) * 2 + 10);
        checkOrder(order, place.name);
        if (qEnvironmentVariableIsSet("INVENTORY_DEBUG")) {
            QStringList names;
            for (QWidget* w : order) names << nameOf(w);
            QStringList all;
            for (const Actable& a : actables) all << nameOf(a.widget);
            qInfo().noquote() << place.name << "TAB:" << names.join(", ") << "\nALL:" << all.join(", ");
        }
        const QSet<QWidget*> tabbed(order.begin(), order.end());
        // Moves are tried once per place, not once per list, as each try may wait for seconds.
        bool movedOne = false;
        QList<QPointer<QWidget>> alive;
        // The checks press real keys, so a widget listed at the start may be gone or hidden when
        // its turn comes. The raw pointers in `actables` are used only after this guard says they
        // still live.
        for (const Actable& actable : actables) alive.append(actable.widget);
        for (qsizetype i = 0; i < actables.size(); ++i) {
            const Actable& actable = actables[i];
            if (!alive[i] || !alive[i]->isVisible()) continue;
            QWidget& w = *actable.widget;
            // The arrows are tried only when Tab missed the widget, because that search moves the
            // focus about.
            const bool reached = tabbed.contains(&w) || reachedByArrows(w, tabbed);
            if (!reached) {
                miss(place.name, &w, QStringLiteral("is no Tab or arrow stop"));
                continue;
            }
            switch (actable.kind) {
            case Kind::button: checkButtonKeys(static_cast<QAbstractButton&>(w), place.name); break;
            case Kind::view: checkTapKeys(w, place.name); break;
            case Kind::tap:
            case Kind::handle:
                // A handle is dragged and not tapped, so Space and Enter are asked of rows only.
                if (actable.kind == Kind::tap) checkTapKeys(w, place.name);
                // Asked again whether the widget lives, since the tap keys just sent may have
                // removed it.
                if (QWidget* list = alive[i] ? reorderableList(w) : nullptr; list && !movedOne) {
                    movedOne = true;  // one row tells for the list
                    checkMoveKeys(w, *list, place.name);
                } else if (actable.kind == Kind::handle && !list) {
                    miss(place.name, &w, QStringLiteral("drags, but its list moves nothing by keys"));
                }
                break;
            default: break;
            }
        }
    }

    // Each test gets a program of its own, so its seeded records and faults do not mix with
    // another window size or language.
    ProgramWindow program;
    QStringList faults;
};

// From every place the navigation, a drawer or an editor leads to, every control the pointer acts
// on is reached by Tab or the arrows in its group, shows its focus, and does its act by keys.
TEST_P(InventoryWalk, TheKeyboardReachesAndDoesWhatThePointerDoes) {
    int places = 0;
    for (const Place& place : programPlaces()) {
        SCOPED_TRACE(place.name.toStdString());
        if (!place.open(program)) {
            // An opener can give up halfway, with a dialog already shown, so the editors are
            // closed here as well.
            closeShownEditors(program);
            continue;
        }
        processEventsFor(150ms);
        ++places;
        walk(place);
        closeShownEditors(program);
        // An open drawer would cover the next place. It is no editor, so it has to be closed by
        // its own Escape.
        if (shell::HomeShell* shell = homeShell(program); shell && shell->isDashboardDrawerOpen()) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell, Qt::Key_Escape);
            processEventsFor(50ms);
        }
        processEventsFor(50ms);
    }
    // Skipped places raise no failure, so this keeps the test from passing when most of them could
    // not be opened: at least 21 must have been walked.
    EXPECT_GT(places, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " misses\n" << faults.join(QStringLiteral("\n")).toStdString();
}

// The size stands in the suite's prefix and the language in the test's name, so a single
// combination can be picked by a filter.
INSTANTIATE_TEST_SUITE_P(En800, InventoryWalk,
                         ::testing::Values(InventoryCase{"en", {800, 600}, settings::Language::en}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Zh800, InventoryWalk,
                         ::testing::Values(InventoryCase{"zh", {800, 600}, settings::Language::zh}),
                         [](const auto& info) { return std::string(info.param.name); });
// Wide, where the dashboard stands open beside the page and forms lay fields side by side.
INSTANTIATE_TEST_SUITE_P(En1600, InventoryWalk,
                         ::testing::Values(InventoryCase{"en", {1600, 900}, settings::Language::en}),
                         [](const auto& info) { return std::string(info.param.name); });
// At 500 wide the window is taller than broad; places that this layout lacks report false and are
// skipped.
INSTANTIATE_TEST_SUITE_P(En500, InventoryWalk,
                         ::testing::Values(InventoryCase{"en", {500, 800}, settings::Language::en}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Zh500, InventoryWalk,
                         ::testing::Values(InventoryCase{"zh", {500, 800}, settings::Language::zh}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace inventory
} // namespace
} // namespace host
