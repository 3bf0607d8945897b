/*
 * Ticks a node in the node table with Space, opens the add button's menu with Space and picks a
 * group there, then reads that group back from the store. The menu is answered by a polling timer
 * armed before it opens, and the test waits on a flag that the timer sets. The window has to be
 * active and the table focused before the first key is sent.
 */
#include "ProgramClicks.h"
#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"
#include "ClientServices.h"
#include "OutboundRepository.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;
using engine::testing::processEventsUntil;

const QString kGroup = QStringLiteral("Loopback");

// Chooses the item of that text in the next menu that opens, by keys as a user does.
void chooseInTheNextMenu(const QString& text, bool& chosen) {
    // The timer must outlive this function, as the menu opens only after it returns; the copy of
    // the pointer in the lambda keeps it alive. The caller's flag is held by reference, so it has
    // to live until the timer stops.
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(20);
    QObject::connect(timer.get(), &QTimer::timeout, [timer, text, &chosen] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(top);
            if (!menu || !menu->isVisible()) continue;
            for (QAction* action : menu->actions()) {
                if (action->text() != text) continue;
                // Return triggers the menu's active action, so the item is made active first.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
                timer->stop();
                return;
            }
        }
    });
    timer->start();
    QTimer::singleShot(10s, timer.get(), [timer] { timer->stop(); });
}

// Multi Select by keys alone: the node ticked by Space in the table goes into the group that
// "Add to Group" offers, and the store holds it there (it said "Added 0 nodes" when the table took
// no keys).
TEST(MultiSelectKeys, ANodeTickedByKeysIsAddedToTheChosenGroup) {
    ProgramWindow program;
    ASSERT_TRUE(program.isRunning());
    program.chooseLanguage(settings::Language::en);
    program.resize({800, 600});
    seedEditorRecords(program);
    db::OutboundRepository& nodes = program.services().nodeRepository();
    engine::testing::runTask(nodes.addHandlerGroup(kGroup));
    program.root().window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program.root().window()));

    go(program, QStringLiteral("/node"));
    ASSERT_TRUE(trigger(program, QStringLiteral("multiSelect")));
    QTableView* table = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        table = visibleNamed<QTableView>(program.root(), QStringLiteral("nodeTable"));
        return table && table->model()->rowCount() > 0;
    }, 5s));
    table->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), table) << "the table takes the keyboard";
    // Space acts on the current row; Down makes one current when the table has none yet.
    if (!table->currentIndex().isValid()) QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Space);
    processEventsFor(200ms);

    QAbstractButton* add = nullptr;
    ASSERT_TRUE(processEventsUntil(
        [&] { return (add = visibleNamed<QAbstractButton>(program.root(), QStringLiteral("addCheckedToGroup"))); }, 5s));
    add->setFocus(Qt::TabFocusReason);
    bool chosen = false;
    // Armed before the key press: if the menu runs its own event loop, keyClick() does not return
    // until the menu closes, and only a timer can reach it.
    chooseInTheNextMenu(kGroup, chosen);
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return chosen; }, 10s)) << "no menu offered " << kGroup.toStdString();

    QList<db::OutboundHandler> inGroup;
    // The node may reach the store after the menu has closed, so the group is read up to 25 times,
    // 200 ms apart, about 5 s in all.
    for (int tries = 0; tries < 25 && inGroup.isEmpty(); ++tries) {
        processEventsFor(200ms);
        inGroup = engine::testing::runTask(nodes.getGroupHandlers(kGroup));
    }
    ASSERT_EQ(inGroup.size(), 1) << "the group holds no node";
    EXPECT_EQ(inGroup.front().config.outbound().tag(), "Tokyo");
}

} // namespace
} // namespace host
