#include "ProgramClicks.h"
#include "ProgramEditors.h"
#include "ProgramMessages.h"
#include "ProgramWindow.h"

#include "AppRoot.h"
#include "ConnectButton.h"
#include "FocusOrder.h"
#include "Navigator.h"

#include "AppError.h"
#include "AuthUserStore.h"
#include "ClientServices.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace host {
namespace {
namespace focusafter {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;
using engine::testing::processEventsUntil;

QString focusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(focus->metaObject()->className()), focus->objectName())
                 : QStringLiteral("nothing");
}

bool focusIs(const char* kind, const QString& name) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->inherits(kind) && focus->objectName() == name && focus->isVisible();
}

// The first item of the menu that opens, chosen by keys as a user does.
void chooseFirstItemOfTheNextMenu() {
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(20);
    QObject::connect(timer.get(), &QTimer::timeout, [timer] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(top);
            if (!menu || !menu->isVisible()) continue;
            QMenu* at = menu;
            // Into submenus, to the first item that does something.
            for (int depth = 0; depth < 3; ++depth) {
                QAction* first = nullptr;
                for (QAction* action : at->actions())
                    if (!first && action->isEnabled() && !action->isSeparator()) first = action;
                if (!first) return;
                if (!first->menu()) {
                    at->setActiveAction(first);
                    QTest::keyClick(at, Qt::Key_Return);
                    timer->stop();
                    return;
                }
                at = first->menu();
            }
        }
    });
    timer->start();
}

class FocusAfterActWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.isRunning());
        program.chooseLanguage(settings::Language::en);
        program.resize({800, 600});
        seedEditorRecords(program);
        program.root().window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(program.root().window()));
    }

    void open(const QString& name) {
        for (const EditorOpener& opener : programEditorOpeners())
            if (opener.name == name) opener.open(program);
        processEventsFor(200ms);
    }

    ProgramWindow program;
};

// A new protocol remakes the node form: the keyboard stays on the protocol's drop-down.
TEST_F(FocusAfterActWalk, TheProtocolKeepsTheFocusWhenTheFormIsRemade) {
    open(QStringLiteral("edit node"));
    QWidget* editor = shownEditor(program, false);
    ASSERT_NE(editor, nullptr);
    auto* protocol = visibleNamed<QComboBox>(*editor, QStringLiteral("protocol"));
    ASSERT_NE(protocol, nullptr);
    protocol->setFocus(Qt::TabFocusReason);
    QTest::keyClick(protocol, Qt::Key_Down);
    processEventsFor(100ms);
    EXPECT_TRUE(focusIs("QComboBox", QStringLiteral("protocol"))) << focusName().toStdString();
    closeShownEditors(program);
}

// A set chosen from the rule form's add menu: the keyboard is back on the add button.
TEST_F(FocusAfterActWalk, AMenuChoiceInTheRuleFormLeavesTheFocusOnItsButton) {
    open(QStringLiteral("add router rule, every condition open"));
    QWidget* editor = shownEditor(program, false);
    ASSERT_NE(editor, nullptr);
    auto* add = visibleNamed<QToolButton>(*editor, QStringLiteral("setAdd"));
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    chooseFirstItemOfTheNextMenu();
    QTest::keyClick(add, Qt::Key_Space);
    processEventsFor(150ms);
    EXPECT_TRUE(focusIs("QToolButton", QStringLiteral("setAdd"))) << focusName().toStdString();
    closeShownEditors(program);
}

// Connect and disconnect by Space: the button keeps the keyboard while it waits, so the next
// Space disconnects again rather than acting on the stop after it.
TEST_F(FocusAfterActWalk, TheConnectButtonKeepsTheFocusThroughItsChange) {
    go(program, QStringLiteral("/"));
    auto* connect = visibleNamed<shell::ConnectButton>(program.root(), QStringLiteral("connectButton"));
    ASSERT_NE(connect, nullptr);
    const QString before = connect->label();
    connect->setFocus(Qt::TabFocusReason);
    for (int round = 0; round < 2; ++round) {
        const QString was = connect->label();
        QTest::keyClick(connect, Qt::Key_Space);
        const bool changed = processEventsUntil(
            [&] { return connect->isEnabled() && !connect->isBusy() && connect->label() != was; }, 20s);
        ASSERT_TRUE(changed) << "the button never showed the change";
        processEventsFor(100ms);
        EXPECT_EQ(QApplication::focusWidget(), connect) << "round " << round << ": " << focusName().toStdString();
    }
    EXPECT_EQ(connect->label(), before);
}

// At 1,600 wide an entry opened by key keeps the keyboard in the settings, on the entry.
TEST_F(FocusAfterActWalk, ASettingsEntryOpenedByKeyKeepsTheFocusThere) {
    program.resize({1600, 900});
    go(program, QStringLiteral("/setting/account"));
    auto* tile = visibleNamed<QWidget>(program.root(), QStringLiteral("settingTile_general"));
    ASSERT_NE(tile, nullptr);
    tile->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile, Qt::Key_Return);
    processEventsFor(200ms);
    EXPECT_EQ(program.root().navigator().location(), QStringLiteral("/setting/general"));
    EXPECT_TRUE(focusIs("QAbstractButton", QStringLiteral("settingTile_general"))) << focusName().toStdString();
}

// At 500 wide an entry's page left by its back button gives the keyboard back to the entry, not
// to the bottom navigation.
TEST_F(FocusAfterActWalk, LeavingASettingsPageByKeyReturnsTheFocusToItsEntry) {
    program.resize({500, 600});
    go(program, QStringLiteral("/setting"));
    auto* tile = visibleNamed<QWidget>(program.root(), QStringLiteral("settingTile_general"));
    ASSERT_NE(tile, nullptr);
    tile->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile, Qt::Key_Return);
    processEventsFor(200ms);
    auto* back = visibleNamed<QAbstractButton>(program.root(), QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, Qt::Key_Return);
    processEventsFor(200ms);
    EXPECT_TRUE(focusIs("QWidget", QStringLiteral("settingTile_general"))) << focusName().toStdString();
}

// Signed in by the e-mail form opened by key: when the form goes, the keyboard is on the account's
// first stop, the sign-out, not on a stop the page's order happens to give (Delete Account).
// A dialog at 800 wide, a page over the window at 500.
TEST_F(FocusAfterActWalk, SigningInLeavesTheFocusOnTheAccountsFirstStop) {
  for (const int width : {800, 500}) {
    SCOPED_TRACE(width);
    program.resize({width, 600});
    go(program, QStringLiteral("/setting/account"));
    auto* email = visibleNamed<QAbstractButton>(program.root(), QStringLiteral("loginByEmail"));
    ASSERT_NE(email, nullptr);
    email->setFocus(Qt::TabFocusReason);
    QTest::keyClick(email, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->findChild<QWidget*>(QStringLiteral("emailCodeLoginForm"))) return true;
        return false;
    }, 5s));
    signIn(program);
    closeShownEditors(program);
    // As the window manager gives the window back its activation when the dialog goes.
    program.root().window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program.root().window()));
    ASSERT_TRUE(processEventsUntil(
        [&] { return visibleNamed<QAbstractButton>(program.root(), QStringLiteral("accountLogout")) != nullptr; }, 5s));
    processEventsFor(200ms);
    EXPECT_TRUE(focusIs("QAbstractButton", QStringLiteral("accountLogout"))) << focusName().toStdString();
    // Signed out again for the next width; the unreachable back end's refusal changes nothing here.
    try {
        engine::testing::runTask(program.services().auth().logout());
    } catch (const engine::AppError&) {
    }
    processEventsFor(100ms);
  }
}

// Where the focus is after a real press of each button a page shows, by Space: on the button, or on
// the next stop of the task (inside what the press opened, on the page it turned to), never on a
// hidden widget, a tab bar or the window's first stop. Buttons whose act leaves the program (the
// window's own, the connect button's change, tested above) or a record (the deletes) are left out.
TEST_F(FocusAfterActWalk, EveryButtonOfAPageLeavesTheFocusWhereTheUserIs) {
    const QStringList places{"/", "/node", "/route", "/server", "/setting", "/log"};
    const QStringList leftOut{"minimizeButton", "maximizeButton", "closeButton", "connectButton"};
    QStringList faults;
    for (const QString& place : places) {
        go(program, place);
        QWidget& window = *program.root().window();
        const QList<QWidget*> before = ui::tabStopsInReadingOrder(window);
        QWidget* firstStop = before.value(0);
        for (qsizetype i = 0; i < before.size(); ++i) {
            go(program, place);
            // A dialog the last press opened and the walk closed leaves its window to be activated again.
            if (!window.isActiveWindow()) {
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            }
            const QList<QWidget*> stops = ui::tabStopsInReadingOrder(window);
            if (i >= stops.size()) break;
            auto* button = qobject_cast<QAbstractButton*>(stops[i]);
            if (!button || leftOut.contains(button->objectName()) || button->objectName().contains(QLatin1String("elete")))
                continue;
            button->setFocus(Qt::TabFocusReason);
            const QString used = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(button->metaObject()->className()),
                                                                 button->objectName());
            auto closer = std::make_shared<QTimer>();
            bool menuSeen = false;
            closer->setInterval(20);
            QObject::connect(closer.get(), &QTimer::timeout, [&menuSeen] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) {
                        menuSeen = true;
                        menu->close();
                    }
            });
            closer->start();
            QTest::keyClick(button, Qt::Key_Space);
            processEventsFor(150ms);
            closer->stop();
            QWidget* focus = QApplication::focusWidget();
            const bool hidden = !focus || !focus->isVisible();
            const bool lost = focus && (qobject_cast<QTabBar*>(focus) || (focus == firstStop && focus != button));
            if (!menuSeen && (hidden || lost))
                faults << QStringLiteral("%1: %2 leaves the focus on %3").arg(place, used, focusName());
            closeShownEditors(program);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

} // namespace focusafter
} // namespace
} // namespace host
