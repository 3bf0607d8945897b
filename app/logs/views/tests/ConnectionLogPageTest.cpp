/*
 * Checks the log page as a user meets it: its switch, filter bar, list and the function that
 * creates it. Clicks and keys go to the real widgets, and their effect is first awaited in the
 * controller's state, since it arrives through the event loop. renderNow then brings the page up
 * to date, so that the widgets can be checked without waiting for its next refresh. Sizes are
 * tested on both sides of their limits.
 */
#include "LogPageFixture.h"

#include "ConnectionLogList.h"
#include "LogFilterBar.h"
#include "LogPages.h"

#include "SettingsStore.h"
#include "TestSupport.h"
#include "ToggleSwitch.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace logs::testing {
namespace {

using engine::testing::processEventsUntil;

// Off, the page holds its switch and a line on what it does; on, the filters and the list.
TEST_F(LogPageTest, WhileTheLogIsOffOnlyItsSwitchIsShownWithWhatItDoes) {
    // The last argument leaves the log switched off.
    showPage(600, 700, false);
    const auto* hint = m_page->findChild<QLabel*>(QStringLiteral("logOffHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QLatin1String("Switch it on"))) << hint->text().toStdString();
    // Rows exist already, so the list is hidden because of the switch and not because it is empty.
    ASSERT_GT(view().length(), 0) << "the log holds the status rows all the same";
    EXPECT_TRUE(m_page->logSwitch()->isVisible());
    EXPECT_FALSE(m_page->logSwitch()->isOn());
    EXPECT_FALSE(m_page->filterBar()->isVisible());
    EXPECT_FALSE(m_page->list()->isVisible());

    QTest::mouseClick(m_page->logSwitch(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return controller().state().enabled; }));
    m_page->renderNow();
    EXPECT_TRUE(m_page->filterBar()->isVisible());
    EXPECT_TRUE(m_page->list()->isVisible());
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(LogPageTest, TheFilterBarIsOneRowInAWindowOf600AndTwoBelow) {
    showPage(599);
    const LogFilterBar& bar = *m_page->filterBar();
    const auto chipsBesideSearch = [&bar] {
        // Centres are compared, not tops, because chips and search field may differ in height
        // within one row.
        return bar.chips()->geometry().center().y() == bar.searchField()->geometry().center().y();
    };
    EXPECT_FALSE(bar.isWide());
    EXPECT_GT(bar.chips()->geometry().top(), bar.searchField()->geometry().bottom());
    m_page->resize(600, 700);
    // The layout follows the resize through the event loop, so the new places have to be awaited.
    ASSERT_TRUE(processEventsUntil(chipsBesideSearch));
    EXPECT_TRUE(bar.isWide());
    EXPECT_LT(bar.chips()->geometry().left(), bar.menuButton()->geometry().left());
}

TEST_F(LogPageTest, ChipsMenuAndSearchChangeTheLogsState) {
    showPage();
    LogFilterBar& bar = *m_page->filterBar();
    bar.directChip()->click();
    // The chip's click has to reach the filter first; the check after renderNow then shows that
    // the state comes back to the chip.
    ASSERT_TRUE(processEventsUntil([this] { return !controller().state().filter.showDirect; }));
    m_page->renderNow();
    EXPECT_FALSE(bar.directChip()->isChecked());

    // The action's text names what the next click does, so it changes from "Show App" to "Hide
    // App" once applications are shown.
    QAction* showApp = bar.menu()->actions().front();
    EXPECT_EQ(showApp->text(), QStringLiteral("Show App"));
    showApp->trigger();
    ASSERT_TRUE(processEventsUntil([this] { return controller().state().showApp; }));
    m_page->renderNow();
    EXPECT_EQ(showApp->text(), QStringLiteral("Hide App"));

    QTest::keyClicks(bar.searchField(), QStringLiteral("vid"));
    EXPECT_TRUE(processEventsUntil([this] { return controller().state().filter.searchText == QStringLiteral("vid"); }));
}

TEST_F(LogPageTest, TimesShowSecondsFromAListWidthOf400) {
    showPage();
    connect();
    push(routeRecord(1, QStringLiteral("a.example.com"), QStringLiteral("direct")));
    settle(4);  // three status rows and the entry
    // 399 is the widest compact list and 400 the first with seconds, so 14:05:09 reads "14:05" in
    // one and "14:05:09" in the other.
    for (const int width : {399, 400}) {
        SCOPED_TRACE(width);
        m_page->list()->setFixedWidth(width);
        engine::testing::processEventsFor(std::chrono::milliseconds(20));
        // Rows count from 0, oldest first: 0 to 2 are the status rows and 3 is the entry.
        const std::optional<RowLayout> row = m_page->list()->rowLayout(3);
        ASSERT_TRUE(row);
        const QTime time = itemTime(*view().at(3)).time();
        EXPECT_EQ(row->time, time.toString(width < 400 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss")));
    }
}

// The root's page factory calls a branch with the matched location, the route table and the texts.
TEST_F(LogPageTest, TheBranchFunctionGivesTheLogPageForAnyLocation) {
    startLog();
    // Types made up for this test show that the branch looks at neither the location nor the
    // table. Storing it in a std::function also checks that it can be copied and called with the
    // factory's kind of arguments.
    struct Location {
        QString path;
    };
    enum class Table { wide, narrow };
    const std::function<std::unique_ptr<ui::Page>(const Location&, Table, const settings::AppLocalizations&)> branch =
        logPages(*m_log);
    const std::unique_ptr<ui::Page> page =
        branch(Location{QStringLiteral("/log")}, Table::narrow, settings::AppLocalizations(settings::Language::zh));
    ASSERT_TRUE(dynamic_cast<ConnectionLogPage*>(page.get()));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("logTitle"))->text(), QStringLiteral("日志"));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("logOffHint"))->text().startsWith(QStringLiteral("日志已关闭")));
}

} // namespace
} // namespace logs::testing
