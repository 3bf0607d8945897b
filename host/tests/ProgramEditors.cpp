/*
 * Brings up the program's dialogs, editors and forms for tests that look at each in turn.
 * programEditorOpeners pairs a label with the steps that open one; shownEditor then finds the
 * widget that came up, and closeShownEditors clears it away before the next. Openers that work on
 * a node row or a custom route mode need such a record to exist, and seedEditorRecords adds one of
 * each. A step that finds no target records a test failure rather than throwing, so later steps
 * are guarded by the results of earlier ones.
 */
#include "ProgramEditors.h"

#include "ProgramClicks.h"
#include "ProgramWindow.h"

#include "AppDatabase.h"
#include "AppRoot.h"
#include "ChoiceChips.h"
#include "ClientServices.h"
#include "CollapsibleSection.h"
#include "Companions.h"
#include "Manager.h"
#include "Navigator.h"
#include "NodeListController.h"
#include "NodeListEvents.h"
#include "OutboundRepository.h"
#include "RoutingPage.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

namespace host {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;
using engine::testing::processEventsUntil;

// seedEditorRecords stores the mode under this name, and openCustomMode finds a mode by the exact
// text of its chip, so a name equal to another button's text on that page would be ambiguous.
const QString kCustomMode = QStringLiteral("Gaming");

namespace {

// Goes to the routing page and puts it on the wanted face and, if given, the wanted tab. Returns
// null, with the failure already recorded, when the current page is not a routing page, so callers
// only need to stop.
routing::RoutingPage* routingPage(ProgramWindow& program, bool advanced, std::optional<int> tab = {}) {
    go(program, QStringLiteral("/route"));
    auto* page = qobject_cast<routing::RoutingPage*>(program.root().navigator().currentPage());
    if (!page) {
        ADD_FAILURE() << "no routing page";
        return nullptr;
    }
    // The same switch leads both ways, so it is pressed only when the page shows the other face;
    // pressing it regardless would leave a face that was already right.
    if (page->isAdvanced() != advanced) page->faceSwitch()->click();
    if (tab) {
        // Chips are keyed by the tab number as text: tab 3 looks up the chip "3".
        if (QPushButton* chip = page->segments()->chip(QString::number(*tab))) chip->click();
    }
    processEventsFor(100ms);
    return page;
}

void openAddDialog(ProgramWindow& program, int tab) {
    go(program, QStringLiteral("/node"));
    if (!click(program, QStringLiteral("addNodes")) || !trigger(program, QStringLiteral("addManually"))) return;
    // The search starts at the window rather than the root, which also covers a dialog parented to
    // the window. The index follows the dialog's tab order: 0 node, 1 subscription, 2 chain proxy.
    if (auto* tabs = program.root().window()->findChild<QTabWidget*>(QStringLiteral("addDialogTabs")))
        tabs->setCurrentIndex(tab);
    processEventsFor(100ms);
}

} // namespace

void openCustomMode(ProgramWindow& program, const QString& mode) {
    routing::RoutingPage* page = routingPage(program, true, 0);
    if (!page) return;
    QPushButton* chip = nullptr;
    // The wait's own result is dropped because a chip that is still null afterwards says the same.
    processEventsUntil([&] {
        for (QPushButton* found : page->findChildren<QPushButton*>())
            if (found->isVisible() && found->text() == mode) chip = found;
        return chip != nullptr;
    }, 5s);
    if (!chip) {
        ADD_FAILURE() << "no chip of the custom route mode";
        return;
    }
    chip->click();
    processEventsFor(100ms);
}

void openAdvancedRoutingTab(ProgramWindow& program, int tab) { routingPage(program, true, tab); }

// Opens the context menu of the table's first row and chooses the named item, so at least one node
// must be there.
void openNodeRowMenuItem(ProgramWindow& program, const QString& item) {
    go(program, QStringLiteral("/node"));
    QTableView* table = nullptr;
    // The table can be visible before its rows have loaded, so the wait asks for a row as well.
    if (!processEventsUntil([&] {
            table = visibleNamed<QTableView>(program.root(), QStringLiteral("nodeTable"));
            return table && table->model()->rowCount() > 0;
        }, 5s)) {
        ADD_FAILURE() << "no node in the table";
        return;
    }
    // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the table. The cell is row 0 in the last column.
    const QRect row = table->visualRect(table->model()->index(0, table->model()->columnCount() - 1));
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, row.center());
    processEventsFor(100ms);
    trigger(program, item);
}

void seedEditorRecords(ProgramWindow& program) {
    ClientServices& services = program.services();
    // A VMess node over WebSocket and TLS, so its editor shows a long form.
    x::HandlerConfig config;
    // The bracketed type URL is text format's way of writing a packed Any, and it parses only if
    // the VMess message type is linked into the program.
    if (!google::protobuf::TextFormat::ParseFromString(
            R"(tag: "Tokyo" address: "ws.example.com" ports { from: 443 to: 443 }
               protocol { [type.googleapis.com/x.proxy.VmessClientConfig] { id: "b831381d-6324-4d53-ad4f-8cda48b30811" } }
               transport { websocket { host: "cdn.example.com" path: "/ray" } tls { serverName: "cdn.example.com" } })",
            config.mutable_outbound()))
        ADD_FAILURE() << "the sample node does not parse";
    engine::testing::runTask(services.nodeRepository().addHandlerToDefaultGroup(db::newOutboundHandler(config)));
    // The node was written straight to the repository, so the list is told to load again to pick
    // it up.
    services.nodeList().add(nodes::LoadNodes{});
    db::AppDatabaseManagers managers(services.database());
    engine::testing::runTask(
        managers.customRouteModes().managerCreate(db::CustomRouteModesCompanion::insert(kCustomMode, {})));
    processEventsFor(200ms);
}

// Each opener begins by navigating, so they can run in any order and from any page, as long as the
// previous editor was closed: shownEditor takes the first visible dialog it meets. The two entries
// ending in true open no dialog; their fields are on the page itself, the case shownEditor's
// isPage is for.
QList<EditorOpener> programEditorOpeners() {
    return {
        {QStringLiteral("add dialog, node tab"), [](ProgramWindow& p) { openAddDialog(p, 0); }},
        {QStringLiteral("add dialog, subscription tab"), [](ProgramWindow& p) { openAddDialog(p, 1); }},
        {QStringLiteral("add dialog, chain proxy tab"), [](ProgramWindow& p) { openAddDialog(p, 2); }},
        {QStringLiteral("edit node"), [](ProgramWindow& p) { openNodeRowMenuItem(p, QStringLiteral("editNode")); }},
        {QStringLiteral("add group"),
         [](ProgramWindow& p) {
             go(p, QStringLiteral("/node"));
             trigger(p, QStringLiteral("addGroup"));
         }},
        {QStringLiteral("new route mode"),
         [](ProgramWindow& p) {
             if (routingPage(p, true, 0)) click(p, QStringLiteral("addRouteMode"));
         }},
        {QStringLiteral("add router rule, every condition open"),
         [](ProgramWindow& p) {
             openCustomMode(p);
             if (!click(p, QStringLiteral("addRouterRule"))) return;
             // With isPage false, an editor that did not come up gives null instead of the routing
             // page, and the loop below then has no sections to click.
             QWidget* editor = shownEditor(p, false);
             for (auto* section : editor ? editor->findChildren<routing::CollapsibleSection*>() : QList<routing::CollapsibleSection*>())
                 section->titleButton()->click();
             processEventsFor(100ms);
         }},
        {QStringLiteral("add dns rule"),
         [](ProgramWindow& p) {
             openCustomMode(p);
             click(p, QStringLiteral("addDnsRule"));
         }},
        {QStringLiteral("add dns server"),
         [](ProgramWindow& p) {
             if (routingPage(p, true, 3)) click(p, QStringLiteral("addDnsServer"));
         }},
        {QStringLiteral("add domain entry"),
         [](ProgramWindow& p) {
             // Domain entries are added on the page's other face, so this opener asks for the one
             // that is not advanced and names no tab.
             if (routingPage(p, false)) click(p, QStringLiteral("entryAdd"));
         }},
        {QStringLiteral("add large domain set"),
         [](ProgramWindow& p) {
             if (routingPage(p, true, 1)) click(p, QStringLiteral("addLargeSet"));
         }},
        {QStringLiteral("add small domain set"),
         [](ProgramWindow& p) {
             if (routingPage(p, true, 1)) click(p, QStringLiteral("addSmallSet"));
         }},
        {QStringLiteral("add selector"),
         [](ProgramWindow& p) {
             if (routingPage(p, true, 2)) click(p, QStringLiteral("addSelector"));
         }},
        {QStringLiteral("add server"),
         [](ProgramWindow& p) {
             go(p, QStringLiteral("/server"));
             click(p, QStringLiteral("serverAdd"));
         }},
        {QStringLiteral("add server, SSH key on"),
         [](ProgramWindow& p) {
             go(p, QStringLiteral("/server"));
             // The switch belongs to the form that serverAdd opens, so it is looked for only after
             // that click succeeded.
             if (click(p, QStringLiteral("serverAdd"))) click(p, QStringLiteral("keyLoginSwitch"));
         }},
        {QStringLiteral("add SSH key"),
         [](ProgramWindow& p) {
             go(p, QStringLiteral("/server"));
             if (click(p, QStringLiteral("chip_keys"))) click(p, QStringLiteral("sshKeyAdd"));
         }},
        {QStringLiteral("login by email"),
         [](ProgramWindow& p) {
             go(p, QStringLiteral("/setting/account"));
             click(p, QStringLiteral("loginByEmail"));
         }},
        {QStringLiteral("login page"), [](ProgramWindow& p) { go(p, QStringLiteral("/setting/account")); }, true},
        {QStringLiteral("proxy share settings"),
         [](ProgramWindow& p) {
             go(p, QStringLiteral("/setting/advanced/system-proxy"));
             // The click flips the switch, so this relies on sharing being off beforehand.
             if (auto* share = visibleNamed<QAbstractButton>(p.root(), QStringLiteral("proxyShareSwitch"))) {
                 share->click();  // its fields show while it is on
                 processEventsFor(100ms);
             }
         },
         true},
    };
}

// Looks from the topmost layer down: a visible dialog, then the editor frame inside the root, then
// the page. The page counts only when the caller expects it, since otherwise an editor that failed
// to open would pass for the page behind it. Null means nothing was found.
QWidget* shownEditor(ProgramWindow& program, bool isPage) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) return dialog;
    if (auto* frame = visibleNamed<QWidget>(program.root(), QStringLiteral("editorFrame"))) return frame;
    return isPage ? program.root().navigator().currentPage() : nullptr;
}

void closeShownEditors(ProgramWindow& program) {
    // Closing one thing can bring up or uncover another, so the sweep repeats until a round closes
    // nothing. A single dialog takes two rounds: the first rejects it, the second finds nothing
    // and returns. The limit of four keeps an editor that refuses to close from looping forever.
    for (int round = 0; round < 4; ++round) {
        bool closed = false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            if (auto* menu = qobject_cast<QMenu*>(top)) {
                menu->close();
                closed = true;
            } else if (auto* dialog = qobject_cast<QDialog*>(top)) {
                dialog->reject();
                closed = true;
            }
        }
        if (auto* frame = visibleNamed<QWidget>(program.root(), QStringLiteral("editorFrame"))) {
            // Searching inside the frame keeps a back button elsewhere in the window from being
            // pressed, which would navigate away instead.
            if (auto* back = visibleNamed<QAbstractButton>(*frame, QStringLiteral("backButton"))) {
                back->click();
                closed = true;
            }
        }
        // Lets the closing take effect before the next round checks what is still visible.
        processEventsFor(50ms);
        if (!closed) return;
    }
}

} // namespace host
