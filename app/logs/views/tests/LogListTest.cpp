/*
 * Drives a log page over the test stack and checks what its list shows and how it scrolls as rows
 * arrive. Apart from the width test, each one shows the page, connects, pushes records and waits
 * for them before it reads the list. The connect's own rows come first, so a test's first record
 * sits at row kStatusRows. The scroll tests turn on whether the list is following, which decides
 * if new rows move it.
 */
#include "LogPageFixture.h"

#include "ConnectionLogList.h"
#include "ConnectionLogModel.h"
#include "HandlerNames.h"
#include "LogFilterBar.h"

#include "SettingsStore.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QToolButton>

namespace logs::testing {
namespace {

using engine::testing::processEventsUntil;

TEST_F(LogPageTest, AListAtItsEndFollowsNewRows) {
    showPage();
    connect();
    pushRoutes(1, 60);
    settle(kStatusRows + 60);
    // Were the list not to overflow, value and maximum would both be 0 and the check below would
    // prove nothing.
    ASSERT_GT(scrollMaximum(), 0);
    EXPECT_EQ(scrollValue(), scrollMaximum());

    // Two rows added below raise the maximum by two row heights while the value stays, so the
    // distance to the end grows from 100 to 100 plus two rows.
    scrollTo(scrollMaximum() - 100);
    EXPECT_FALSE(m_page->list()->isFollowing());
    pushRoutes(61, 62);
    settle(kStatusRows + 62);
    EXPECT_EQ(scrollValue(), scrollMaximum() - 100 - 2 * kLogRowHeight) << "the rows on screen stay";

    scrollTo(scrollMaximum());
    EXPECT_TRUE(m_page->list()->isFollowing());
    pushRoutes(63, 63);
    settle(kStatusRows + 63);
    EXPECT_EQ(scrollValue(), scrollMaximum());
}

// Once full, each new row pushes the oldest out and every row moves up one place.
TEST_F(LogPageTest, AFullViewScrolledUpKeepsItsRowsInPlaceFromTheSecondRowOn) {
    showPage();
    connect();
    pushRoutes(1, 1000);
    // The row count stops changing once the buffer is full, so the wait is for the newest sid and
    // not for a count.
    settleOnSid(1000);
    ASSERT_EQ(view().length(), LogRingBuffer::kCapacity);

    // Three rows leave at the top, so the value must fall by three row heights for the same rows
    // to stay on screen.
    scrollTo(360);
    pushRoutes(1001, 1003);
    settleOnSid(1003);
    EXPECT_EQ(scrollValue(), 360 - 3 * kLogRowHeight);

    // This close to the top there is no whole row height to take off, so the value stays and the
    // rows move up.
    scrollTo(20);
    pushRoutes(1004, 1004);
    settleOnSid(1004);
    EXPECT_EQ(scrollValue(), 20) << "no jump below one row";
}

// Rows keep coming while the pointer is over a list that followed them: the list holds still,
// a tap opens the row that was pressed, and the list follows again once the pointer leaves.
TEST_F(LogPageTest, TheListHoldsStillUnderThePointerAndATapOpensThePressedRow) {
    showPage();
    connect();
    pushRoutes(1, 60);
    settle(kStatusRows + 60);
    ConnectionLogList* list = m_page->list();
    ASSERT_TRUE(list->isFollowing());
    ASSERT_GT(scrollMaximum(), 0);
    QWidget* viewport = list->viewport();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(viewport, &enter);

    const int held = scrollValue();
    const QModelIndex shown = list->indexAt(QPoint(10, viewport->height() / 2));
    ASSERT_TRUE(shown.isValid());
    const std::optional<RowLayout> row = list->rowLayout(shown.row());
    ASSERT_TRUE(row && !row->tapRect.isEmpty());
    // Read before new rows come: the tap must report this sid whatever arrives until the release.
    const std::uint32_t pressedSid = std::get<ConnectionLogEntry>(*list->logModel().itemAt(shown.row())).sid;
    std::vector<std::uint32_t> tapped;
    QObject::connect(list, &ConnectionLogList::entryTapped,
                     [&](const ConnectionLogEntry& entry) { tapped.push_back(entry.sid); });
    QTest::mousePress(viewport, Qt::LeftButton, {}, row->tapRect.center());
    // The rows arrive between press and release, when a list that moved would put another row
    // under the pointer.
    pushRoutes(61, 70);
    settle(kStatusRows + 70);
    EXPECT_EQ(scrollValue(), held) << "the list moved under the pointer";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, row->tapRect.center());
    EXPECT_EQ(tapped, std::vector<std::uint32_t>{pressedSid});
    for (QDialog* dialog : m_page->findChildren<QDialog*>()) dialog->reject();

    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once, so the list must be back at its end without any further event
    // processing.
    QApplication::sendEvent(viewport, &leave);
    EXPECT_TRUE(list->isFollowing());
    EXPECT_EQ(scrollValue(), scrollMaximum());
}

// A wide window gives the list its whole width; the switch and the filters keep to their panel.
TEST_F(LogPageTest, TheListTakesTheWidthOfAWidePage) {
    showPage(1700, 700);
    // At least 1676 of the 1700 pixels, which leaves up to 12 for each side.
    EXPECT_GE(m_page->list()->width(), 1700 - 2 * 12);
    const QWidget* panel = m_page->findChild<QWidget*>(QStringLiteral("logPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), ConnectionLogPage::kPanelWidth);
}

TEST_F(LogPageTest, TheBadgeSaysHowTheEntryWent) {
    const std::int64_t first = storeNode(QStringLiteral("hk"));
    const std::int64_t second = storeNode(QStringLiteral("jp"));
    showPage();
    connect();
    // Four ways out: direct, one node id, a node id with a name given beside it, and two node ids
    // joined by a dash.
    push(routeRecord(1, QStringLiteral("a.example.com"), QStringLiteral("direct")));
    push(routeRecord(2, QStringLiteral("b.example.com"), QString::number(first)));
    push(routeRecord(3, QStringLiteral("c.example.com"), QString::number(first), QStringLiteral("streaming")));
    push(routeRecord(4, QStringLiteral("d.example.com"), QStringLiteral("%1-%2").arg(first).arg(second)));
    settle(kStatusRows + 4);
    const auto badgeOf = [this](int entry) { return m_page->list()->rowLayout(kStatusRows + entry)->badge.text; };
    EXPECT_EQ(badgeOf(0), QStringLiteral("Direct"));
    EXPECT_EQ(badgeOf(1), QStringLiteral("Proxy"));
    EXPECT_EQ(badgeOf(2), QStringLiteral("streaming"));
    EXPECT_EQ(m_page->list()->rowLayout(0)->badge.text, QStringLiteral("O"));

    controller().add(ShowHandlerChanged{true});
    ASSERT_TRUE(processEventsUntil([this] { return controller().state().showHandler; }));
    // Entries made while names were off have none: the list asks for them, each on its own, so
    // the wait covers every row that gets a name.
    ASSERT_TRUE(processEventsUntil([&] {
        m_page->renderNow();
        // For the pair of ids the badge names the second node, jp, behind the landing mark; a
        // single node shows its plain name.
        return badgeOf(3) == landingMark() + QStringLiteral("jp") && badgeOf(1) == QStringLiteral("hk");
    })) << badgeOf(1).toStdString() << " / " << badgeOf(3).toStdString();
    EXPECT_EQ(badgeOf(0), QStringLiteral("Direct"));
}

TEST_F(LogPageTest, ARejectRowWithoutADomainShowsItsDestination) {
    showPage();
    connect();
    push(rejectRecord(QStringLiteral("9.9.9.9"), {}));
    push(rejectRecord(QStringLiteral("8.8.8.8"), QStringLiteral("ads.example.com")));
    settle(kStatusRows + 2);
    EXPECT_EQ(m_page->list()->rowLayout(kStatusRows)->text, QStringLiteral("9.9.9.9"));
    EXPECT_EQ(m_page->list()->rowLayout(kStatusRows + 1)->text, QStringLiteral("ads.example.com"));
    EXPECT_EQ(m_page->list()->rowLayout(kStatusRows)->badge.text, QStringLiteral("Reject"));
}

TEST_F(LogPageTest, TheScrollButtonGlidesToTheEnd) {
    showPage();
    connect();
    pushRoutes(1, 100);
    settle(kStatusRows + 100);
    scrollTo(0);
    m_page->filterBar()->scrollToEndButton()->click();
    // Checked before any event is processed, when a glide is still on its way and a jump would
    // have arrived.
    EXPECT_LT(scrollValue(), scrollMaximum()) << "a glide, not a jump";
    ASSERT_TRUE(processEventsUntil([this] { return scrollValue() == scrollMaximum(); }));
    EXPECT_TRUE(m_page->list()->isFollowing());
}

} // namespace
} // namespace logs::testing
