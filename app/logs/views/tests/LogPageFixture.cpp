/*
 * Builds the log page over the base fixture's stack and gives the tests one way to push rows, wait
 * for them, and read or move the list. showPage comes first, since it starts the log and creates
 * the page that the waiting, scrolling and tapping helpers use.
 */
#include "LogPageFixture.h"

#include "ConnectionLogList.h"

#include "AppLocalizations.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace logs::testing {

void LogPageTest::TearDown() {
    // The page was built over the base fixture's log, so it goes before the base tears down.
    m_page.reset();
    LogStackTest::TearDown();
}

void LogPageTest::showPage(int width, int height, bool logOn) {
    // Set before startLog, so the log starts with the switch as asked.
    m_stack->settings().setEnableLog(logOn);
    startLog();
    m_page = std::make_unique<ConnectionLogPage>(*m_log, settings::AppLocalizations(settings::Language::en));
    m_page->show();
    m_page->resize(width, height);
    engine::testing::processEventsFor(std::chrono::milliseconds(50));
    m_page->renderNow();
}

void LogPageTest::settle(int count) {
    ASSERT_TRUE(waitForItems(count)) << view().length();
    engine::testing::processEventsFor(std::chrono::milliseconds(30));
    m_page->renderNow();
}

void LogPageTest::settleOnSid(std::uint32_t sid) {
    ASSERT_TRUE(engine::testing::processEventsUntil([&] {
        // The view may be empty or end in another kind of item, on which std::get would throw, so
        // both are ruled out first.
        const ConnectionLogItem* newest = view().last();
        return newest && std::holds_alternative<ConnectionLogEntry>(*newest) &&
               std::get<ConnectionLogEntry>(*newest).sid == sid;
    }));
    engine::testing::processEventsFor(std::chrono::milliseconds(30));
    m_page->renderNow();
}

void LogPageTest::pushRoutes(std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t sid = first; sid <= last; ++sid)
        push(routeRecord(sid, QStringLiteral("h%1.example.com").arg(sid), QStringLiteral("12")));
}

int LogPageTest::scrollValue() const { return m_page->list()->verticalScrollBar()->value(); }
int LogPageTest::scrollMaximum() const { return m_page->list()->verticalScrollBar()->maximum(); }
void LogPageTest::scrollTo(int value) { m_page->list()->verticalScrollBar()->setValue(value); }

QDialog* LogPageTest::tapRow(int row) {
    ConnectionLogList* list = m_page->list();
    // Scrolling comes before the layout is read, because the click needs the row's place in the
    // viewport after the move.
    list->scrollTo(list->model()->index(row, 0));
    const std::optional<RowLayout> layout = list->rowLayout(row);
    if (!layout || layout->tapRect.isEmpty()) return nullptr;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout->tapRect.center());
    engine::testing::processEventsFor(std::chrono::milliseconds(30));
    const QList<QDialog*> dialogs = m_page->findChildren<QDialog*>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

} // namespace logs::testing
