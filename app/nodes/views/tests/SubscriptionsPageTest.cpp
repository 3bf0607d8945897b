/*
 * Drives the subscriptions segment of the nodes page with clicks, keys and direct calls, and
 * checks what its rows, buttons and update settings then show. The fixture builds a controller
 * over the repository and over an updater whose coroutines wait on a shared promise, so a test can
 * look at the page while an update is open and end it with release(). Changes reach the widgets
 * through the event loop, so tests wait for a condition with processEventsUntil before they assert
 * on its results. The strings recorded by the updater and the schedule show which requests the
 * page led to.
 */
#include "NodesPageFixture.h"
#include "RecordingSchedule.h"
#include "ViewFixtures.h"

#include "EditSubscriptionDialog.h"
#include "NodesPane.h"
#include "SubscriptionForm.h"
#include "SubscriptionRefreshButton.h"
#include "SubscriptionRow.h"
#include "SubscriptionUpdateAllButton.h"
#include "SubscriptionUpdateControls.h"
#include "SubscriptionsPage.h"

#include "SubscriptionController.h"
#include "SubscriptionUpdateSettings.h"
#include "SubscriptionUpdater.h"
#include "Detach.h"
#include "SubscriptionTexts.h"

#include "Companions.h"
#include "OutboundRepository.h"

#include "RunTask.h"
#include "SettingsStore.h"
#include "SharedPromise.h"
#include "TestSupport.h"
#include "ToggleSwitch.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include <gmock/gmock.h>

namespace nodes::testing {
namespace {

using engine::testing::processEventsUntil;
using engine::testing::runTask;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Holds every update open until the test lets it end, so that the page can be seen mid-update.
class HeldUpdater final : public SubscriptionUpdater {
public:
    QCoro::Task<> updateOneSubscription(std::int64_t id) override {
        // Recorded before the wait, so a test can see the request while the update is still open.
        calls << QStringLiteral("one %1").arg(id);
        // The local copy keeps the promise alive across the suspension. release() replaces m_gate
        // and drops its own reference on return, possibly while this coroutine has yet to resume.
        const std::shared_ptr<engine::SharedPromise<>> gate = m_gate;
        co_await gate->wait();
    }
    // Waits on the same gate as a single update, so one release() ends both kinds.
    QCoro::Task<> updateAllSubscriptions() override {
        calls << QStringLiteral("all");
        const std::shared_ptr<engine::SharedPromise<>> gate = m_gate;
        co_await gate->wait();
    }
    // An update of all that the timer started, not the controller.
    QCoro::Task<> updateAllOnTheTimer() {
        calls << QStringLiteral("timer");
        // The guard lives in the coroutine's frame across the wait and is destroyed only after the
        // gate opens, so the update counts as running for as long as the test holds it.
        const UpdateOfAllRunning running(*this);
        const std::shared_ptr<engine::SharedPromise<>> gate = m_gate;
        co_await gate->wait();
    }
    // Ends every update waiting now; later ones wait again.
    void release() {
        // The fresh promise is in place before the old one is fulfilled. A waiter that resumes and
        // at once asks for another update therefore waits on the new gate instead of passing
        // through the opened one.
        const std::shared_ptr<engine::SharedPromise<>> open =
            std::exchange(m_gate, std::make_shared<engine::SharedPromise<>>());
        open->setValue();
    }

    // Requests in the order they were made: "one <id>", "all" or "timer". The list is not cleared
    // between steps of a test, so a second request is seen as size 2 and read with last().
    QStringList calls;

private:
    // Starts closed, so an update requested before the first release() waits too. Shared ownership
    // lets waiters outlive the exchange in release().
    std::shared_ptr<engine::SharedPromise<>> m_gate = std::make_shared<engine::SharedPromise<>>();
};

// The nodes page with its subscriptions segment shown, over the real database, node list and
// core controller; only the update requests are held by the test.
class SubscriptionsPageTest : public NodesPageTest {
protected:
    void SetUp() override {
        NodesPageTest::SetUp();
        // The services are built from the inherited repository and stack, so the base set-up runs
        // before them.
        m_subscriptions = std::make_unique<SubscriptionController>(*m_repository, m_updater, m_stack->messages);
        m_settings = std::make_unique<SubscriptionUpdateSettings>(m_stack->settings(), m_stack->coreController(),
                                                                  m_schedule);
        // Filled in here because tests open the page only after SetUp; it is built from the two
        // objects this fixture owns.
        subscriptionServices.emplace(SubscriptionsPageServices{*m_subscriptions, *m_settings});
    }
    void TearDown() override {
        // A test may end with an update still waiting. Opening the gate and draining events lets
        // that coroutine finish while the updater and controller still exist, before the base
        // fixture tears down.
        m_updater.release();
        engine::testing::drainEvents();
        NodesPageTest::TearDown();
    }

    // Writes to the repository directly, not through the controller, so an open page has to notice
    // the new row by itself. The insert has finished when this returns and the result carries the
    // row's id, but the page may lag behind: call waitForRows before reading it. A
    // lastSuccessUpdate left at 0 shows as "Never updated".
    db::SubscriptionInfo store(const QString& name, const QString& link, const QString& description = {},
                               std::int64_t lastSuccessUpdate = 0) {
        db::SubscriptionsCompanion row = db::SubscriptionsCompanion::insert(name, link, 0, lastSuccessUpdate);
        row.website = QString();
        row.description = description;
        return db::SubscriptionInfo(runTask(m_repository->insertSubscription(std::move(row))));
    }
    // The page's list may not have arrived when this returns, so wait for rows before using row().
    SubscriptionsPage& openSubscriptions(int windowWidth, settings::Language language = settings::Language::en) {
        openPage(windowWidth, language).showSegment(OutboundPageSegment::subscriptions);
        return *page->subscriptionsPage();
    }
    SubscriptionsPage& shown() const { return *page->subscriptionsPage(); }
    bool waitForRows(int count) {
        // Without the hasList() check, waiting for 0 rows could succeed before any list had
        // arrived, and a test of the empty page would prove nothing.
        return processEventsUntil([&] { return shown().hasList() && int(shown().rows().size()) == count; });
    }
    // Looked up anew on each call, so a test that lets the list change does not keep a reference
    // to an earlier row. The index must be below the number of rows.
    SubscriptionRow& row(int at) const { return *shown().rows().at(std::size_t(at)); }
    QStringList shownNames() const {
        QStringList names;
        for (const SubscriptionRow* each : shown().rows()) names << each->nameLabel().text();
        return names;
    }
    // Covers both forms of the editor: a dialog in the window, or another page on top of the
    // stack. The dialog is looked for first, and null means that neither is open, which the tests
    // use to wait for closing.
    QWidget* editor() const {
        if (auto* dialog = window.findChild<QDialog*>(QStringLiteral("editorDialog"))) return dialog;
        return stack->currentWidget() != page ? stack->currentWidget() : nullptr;
    }

    // Declared before the controller that is built from it, so it is destroyed after the
    // controller. The same holds for m_schedule and m_settings.
    HeldUpdater m_updater;
    RecordingSchedule m_schedule;
    std::unique_ptr<SubscriptionController> m_subscriptions;
    std::unique_ptr<SubscriptionUpdateSettings> m_settings;
};

// Outside names and descriptions are plain; an empty description takes no line.
TEST_F(SubscriptionsPageTest, ShowsOneRowPerStoredSubscriptionAndFollowsTheTable) {
    // The first row has markup in its name, a description and an update time; the second has a
    // non-Latin name and leaves the rest at the defaults. Together they cover the filled and the
    // empty case of each label.
    store(QStringLiteral("<b>x</b><img src=x>"), QStringLiteral("https://a.example/s"), QStringLiteral("10 GB left"),
          1704328200);
    store(QStringLiteral("东京"), QStringLiteral("https://b.example/s"));
    openSubscriptions(900);
    ASSERT_TRUE(waitForRows(2));
    EXPECT_THAT(shownNames(), ElementsAre(QStringLiteral("<b>x</b><img src=x>"), QStringLiteral("东京")));
    // text() returns the same string whatever the format, so this check is what shows that the
    // markup is not rendered. QLabel's default, AutoText, would take such a name for rich text.
    EXPECT_EQ(row(0).nameLabel().textFormat(), Qt::PlainText);
    EXPECT_EQ(row(0).descriptionLabel().text(), QStringLiteral("10 GB left"));
    EXPECT_FALSE(row(0).descriptionLabel().isHidden());
    EXPECT_TRUE(row(0).updatedLabel().text().startsWith(QStringLiteral("Updated at ")));
    EXPECT_TRUE(row(1).descriptionLabel().isHidden());
    EXPECT_EQ(row(1).updatedLabel().text(), QStringLiteral("Never updated"));

    // Stored while the page is open: the third row has to appear without reopening or reloading by
    // the test.
    store(QStringLiteral("c"), QStringLiteral("https://c.example/s"));
    ASSERT_TRUE(waitForRows(3));
    EXPECT_EQ(shownNames().last(), QStringLiteral("c"));
}

// The delete button and the menu's "Delete" both take the subscription and its nodes, unasked.
TEST_F(SubscriptionsPageTest, DeleteRemovesTheSubscriptionWithItsNodes) {
    // Both passes share one page and one database. Each must leave the tables empty, because the
    // next expects exactly one row.
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "menu" : "button");
        const db::SubscriptionInfo stored = store(QStringLiteral("gone"), QStringLiteral("https://gone.example/s"));
        storeNode(sampleNode(QStringLiteral("n")));
        // No WHERE clause is needed: the node stored above is the only one, as an earlier pass has
        // deleted its own.
        execSql(QStringLiteral("UPDATE outbound_handlers SET sub_id = %1").arg(stored.id));
        // Opened in the first pass only; in the second, the new subscription has to show up on the
        // page already open.
        if (!page) openSubscriptions(900);
        ASSERT_TRUE(waitForRows(1));
        if (fromMenu) {
            row(0).openMenu(row(0).mapToGlobal(QPoint(10, 10)));
            ASSERT_NE(row(0).contextMenu(), nullptr);
            row(0).contextMenu()->findChild<QAction*>(QStringLiteral("deleteSubscription"))->trigger();
        } else {
            QTest::mouseClick(&row(0).deleteButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(waitForRows(0));
        // The row's disappearance shows only that the page followed. The counts show that the
        // tables are empty too, the assigned node included.
        EXPECT_EQ(queryInt(QStringLiteral("SELECT count(*) FROM subscriptions")), 0);
        EXPECT_EQ(queryInt(QStringLiteral("SELECT count(*) FROM outbound_handlers")), 0);
        EXPECT_TRUE(shown().emptyHint().isVisible()) << "an empty list says how to add one";
    }
}

// With no subscription the page says how to add one, in the interface's language; the hint goes
// with the first subscription.
TEST_F(SubscriptionsPageTest, AnEmptyListSaysHowToAddASubscription) {
    openSubscriptions(900);
    ASSERT_TRUE(waitForRows(0));
    EXPECT_TRUE(shown().emptyHint().isVisible());
    EXPECT_EQ(shown().emptyHint().text(), QStringLiteral("No subscriptions yet. Click + to add a subscription link."));
    // Retranslated while the hint is visible, so its text has to change in place, with no new list
    // arriving.
    shown().retranslate(settings::AppLocalizations(settings::Language::zh));
    EXPECT_EQ(shown().emptyHint().text(), QStringLiteral("还没有订阅。点击 + 添加订阅链接。"));
    store(QStringLiteral("a"), QStringLiteral("https://a.example/s"));
    ASSERT_TRUE(waitForRows(1));
    EXPECT_FALSE(shown().emptyHint().isVisible());
}

// Only the row whose own update runs turns; while all update, every row waits with its icon.
TEST_F(SubscriptionsPageTest, RefreshButtonsFollowTheUpdatesThatRun) {
    const auto a = store(QStringLiteral("a"), QStringLiteral("https://a.example/s"));
    store(QStringLiteral("b"), QStringLiteral("https://b.example/s"));
    openSubscriptions(900);
    ASSERT_TRUE(waitForRows(2));

    QTest::mouseClick(&row(0).refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !m_updater.calls.isEmpty(); }));
    EXPECT_THAT(m_updater.calls, ElementsAre(QStringLiteral("one %1").arg(a.id)));
    // States reach the views queued.
    ASSERT_TRUE(processEventsUntil([&] { return row(0).refreshButton().isShowingProgress(); }));
    // A single update blocks just its own button; row b can still be updated meanwhile.
    EXPECT_FALSE(row(0).refreshButton().isEnabled());
    EXPECT_TRUE(row(1).refreshButton().isEnabled());
    EXPECT_FALSE(row(1).refreshButton().isShowingProgress());
    m_updater.release();
    ASSERT_TRUE(processEventsUntil([&] { return row(0).refreshButton().isEnabled(); }));
    EXPECT_FALSE(row(0).refreshButton().isShowingProgress());

    QTest::mouseClick(&shown().updateAllButton(), Qt::LeftButton);
    // The earlier "one" request is still in the list, so the update of all is the second entry.
    ASSERT_TRUE(processEventsUntil([&] { return m_updater.calls.size() == 2; }));
    EXPECT_EQ(m_updater.calls.last(), QStringLiteral("all"));
    ASSERT_TRUE(processEventsUntil([&] { return shown().updateAllButton().isShowingProgress(); }));
    EXPECT_FALSE(shown().updateAllButton().isEnabled());
    for (int at : {0, 1}) {
        EXPECT_FALSE(row(at).refreshButton().isEnabled());
        EXPECT_FALSE(row(at).refreshButton().isShowingProgress());
    }
    // The first release() left a new closed gate behind, and that gate has been holding this
    // update; a second release() is needed to end it.
    m_updater.release();
    ASSERT_TRUE(processEventsUntil([&] { return shown().updateAllButton().isEnabled(); }));
    EXPECT_FALSE(shown().updateAllButton().isShowingProgress());
    EXPECT_TRUE(row(1).refreshButton().isEnabled());
}

// An update the timer runs shows as the controller's own update of all does, and a failed
// attempt after the last good update is told apart from it.
TEST_F(SubscriptionsPageTest, AnUpdateOnTheTimerShowsAndAFailedAttemptKeepsTheLastGoodTime) {
    store(QStringLiteral("a"), QStringLiteral("https://a.example/s"), {}, 1704328200);
    // Makes the last attempt 86400 later than the last success, 1704414600 against 1704328200,
    // which is what the row reports as a failed attempt. It is set before the page opens, so the
    // first list already has it.
    execSql(QStringLiteral("UPDATE subscriptions SET last_update = %1").arg(1704328200 + 86400));
    openSubscriptions(900);
    ASSERT_TRUE(waitForRows(1));
    EXPECT_TRUE(row(0).updatedLabel().text().startsWith(QStringLiteral("Updated at ")));
    // Computed from the success time 1704328200. The prefix check above would also pass for a
    // label that showed the later attempt, so the full text is compared.
    const QString good = subscriptionUpdatedText(1704328200, settings::AppLocalizations(settings::Language::en));
    EXPECT_EQ(row(0).updatedLabel().text(), good);
    auto* failed = row(0).findChild<QLabel*>(QStringLiteral("subscriptionFailedAttempt"));
    ASSERT_NE(failed, nullptr);
    // isVisibleTo asks whether the label is hidden relative to its row, whatever the state of the
    // widgets above the row.
    EXPECT_TRUE(failed->isVisibleTo(&row(0)));
    EXPECT_TRUE(failed->text().startsWith(QStringLiteral("Last attempt failed: "))) << failed->text().toStdString();

    // Detached because the coroutine stays suspended until release(); waiting for it here would
    // block the test. No button is clicked, so the page has to learn of the update from the
    // updater.
    engine::detach(m_updater.updateAllOnTheTimer(), QStringLiteral("timer update"));
    ASSERT_TRUE(processEventsUntil([&] { return shown().updateAllButton().isShowingProgress(); }));
    EXPECT_FALSE(row(0).refreshButton().isEnabled());
    m_updater.release();
    ASSERT_TRUE(processEventsUntil([&] { return !shown().updateAllButton().isShowingProgress(); }));
    EXPECT_TRUE(row(0).refreshButton().isEnabled());
}

// Saving unchanged asks for nothing; a new name is stored and the subscription updated.
TEST_F(SubscriptionsPageTest, TheEditDialogRaisesAnEditOnlyForAChange) {
    const auto a = store(QStringLiteral("a"), QStringLiteral("https://a.example/s"));
    openSubscriptions(900);
    ASSERT_TRUE(waitForRows(1));

    // The first edit is opened by a click on the row itself, the second further down through the
    // context menu, so both ways in are covered.
    QTest::mouseClick(&row(0), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(processEventsUntil([&] { return editor() != nullptr; }));
    ASSERT_NE(window.findChild<QDialog*>(QStringLiteral("editorDialog")), nullptr) << "a wide window shows a dialog";
    EXPECT_EQ(editor()->findChild<SubscriptionForm*>()->linkField().text(), a.link);
    clickOn(*editor(), QStringLiteral("editorSave"));
    ASSERT_TRUE(processEventsUntil([&] { return editor() == nullptr; }));
    // The closed editor does not prove that nothing was requested, since a request could still be
    // queued. The absence is therefore checked over a stretch of time.
    EXPECT_TRUE(engine::testing::holdsFor([&] { return m_updater.calls.isEmpty(); }));

    row(0).openMenu(row(0).mapToGlobal(QPoint(10, 10)));
    row(0).contextMenu()->findChild<QAction*>(QStringLiteral("editSubscription"))->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return editor() != nullptr; }));
    typeInto(*editor(), QStringLiteral("subscription.name"), QStringLiteral("renamed"));
    clickOn(*editor(), QStringLiteral("editorSave"));
    ASSERT_TRUE(processEventsUntil([&] { return !m_updater.calls.isEmpty(); }));
    EXPECT_THAT(m_updater.calls, ElementsAre(QStringLiteral("one %1").arg(a.id)));
    m_updater.release();
    // The held updater writes nothing to the table, so the new name can come only from the saved
    // edit.
    ASSERT_TRUE(processEventsUntil([&] { return shownNames() == QStringList{QStringLiteral("renamed")}; }));
}

// On a narrow window the edit view is a page; an emptied address keeps it open with "Empty".
TEST_F(SubscriptionsPageTest, TheNarrowEditPageRefusesAnEmptyAddress) {
    store(QStringLiteral("a"), QStringLiteral("https://a.example/s"));
    openSubscriptions(500, settings::Language::zh);
    ASSERT_TRUE(waitForRows(1));
    shown().edit(row(0).subscription());
    ASSERT_TRUE(processEventsUntil([&] { return editor() != nullptr; }));
    // editor() is not null yet there is no dialog, so the editor must be a page of the stack.
    EXPECT_EQ(window.findChild<QDialog*>(QStringLiteral("editorDialog")), nullptr);
    // typeInto clears the field before typing, so an empty text leaves it empty.
    typeInto(*editor(), QStringLiteral("subscription.link"), QString());
    clickOn(*editor(), QStringLiteral("editorSave"));
    EXPECT_EQ(messageUnder(*editor(), QStringLiteral("subscription.link")), QStringLiteral("空"));
    EXPECT_NE(editor(), nullptr);
    EXPECT_TRUE(engine::testing::holdsFor([&] { return m_updater.calls.isEmpty(); }));
}

// Wide: one row; narrow (600 and below): the switch's row, the interval's row, the slider under
// it. The interval goes while the switch is off, and the stored interval stays.
TEST_F(SubscriptionsPageTest, TheUpdateSettingsFoldAndHideWithTheSwitch) {
    openSubscriptions(900);
    SubscriptionUpdateControls& controls = shown().updateControls();
    EXPECT_FALSE(controls.isNarrow());
    // The vertical centre in the parent's coordinates, which is comparable only between widgets of
    // the same parent.
    const auto middle = [](const QWidget& w) { return w.geometry().center().y(); };
    // Same line within 4 pixels; the slider and the label need not be equally high.
    EXPECT_NEAR(middle(controls.intervalSlider()), middle(controls.intervalLabel()), 4);
    // The interval is stored in minutes: the 300 checked at the end of this test reads as 5 hours.
    EXPECT_EQ(controls.intervalValue().text(), QStringLiteral("5 Hours"));

    // 600 is the largest width that counts as narrow, so this tests the boundary. The width object
    // and the real window are set separately, and the pause lets the layout settle before
    // positions are read.
    width.setWidth(600);
    window.resize(600, 700);
    engine::testing::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(controls.isNarrow());
    // Starting below the other widget's bottom edge means a row of its own, not just a small
    // offset.
    EXPECT_GT(controls.intervalSlider().y(), controls.intervalValue().geometry().bottom());
    EXPECT_GT(controls.intervalLabel().y(), controls.autoUpdateSwitch().geometry().bottom());

    QTest::mouseClick(&controls.autoUpdateSwitch(), Qt::LeftButton);
    EXPECT_FALSE(controls.autoUpdateSwitch().isOn());
    EXPECT_TRUE(controls.intervalSlider().isHidden());
    EXPECT_TRUE(controls.intervalLabel().isHidden());
    // The controls hide at once, but the setting is read back only after the schedule has been
    // called. The exact match on "cancelTimer" also rules out any other call to the schedule by
    // then.
    ASSERT_TRUE(processEventsUntil([&] { return !m_schedule.calls.isEmpty(); }));
    EXPECT_FALSE(m_stack->settings().autoUpdate());
    EXPECT_THAT(m_schedule.calls, ElementsAre(QStringLiteral("cancelTimer")));
    EXPECT_EQ(m_stack->settings().updateInterval(), 300);
}

// A stored interval off the steps shows the nearest one and stays stored until a step is chosen.
TEST_F(SubscriptionsPageTest, TheSliderShowsTheNearestStepAndStoresTheChosenOne) {
    m_stack->settings().setUpdateInterval(100);
    openSubscriptions(900, settings::Language::zh);
    SubscriptionUpdateControls& controls = shown().updateControls();
    // 100 minutes lies between the steps of 60 and 120. It is 40 from the first and 20 from the
    // second, so the slider stands at step 4, which reads as 2 hours.
    EXPECT_EQ(controls.intervalSlider().value(), 4);
    EXPECT_EQ(controls.intervalValue().text(), QStringLiteral("2小时"));
    // Placing the slider on step 4 must not write 120 back; only a choice by the user changes the
    // stored value.
    EXPECT_EQ(m_stack->settings().updateInterval(), 100);

    controls.intervalSlider().setFocus();
    // One step down from 2 hours is 1 hour. The label follows at once, while the stored 60 is
    // waited for.
    QTest::keyClick(&controls.intervalSlider(), Qt::Key_Left);
    EXPECT_EQ(controls.intervalValue().text(), QStringLiteral("1小时"));
    ASSERT_TRUE(processEventsUntil([&] { return m_stack->settings().updateInterval() == 60; }));
}

// A change of language re-texts the open page, its rows included.
TEST_F(SubscriptionsPageTest, ALanguageChangeRetextsThePage) {
    store(QStringLiteral("a"), QStringLiteral("https://a.example/s"));
    openSubscriptions(900);
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(row(0).updatedLabel().text(), QStringLiteral("Never updated"));
    // Called on the whole nodes page, which has to pass the language on to the segment, its rows
    // and its controls.
    page->retranslate(settings::AppLocalizations(settings::Language::zh));
    // Asserted without waiting, because the checks below read row(0) and need the row to be there
    // right after the change.
    ASSERT_EQ(shown().rows().size(), 1u);
    EXPECT_EQ(row(0).updatedLabel().text(), QStringLiteral("从未更新"));
    EXPECT_EQ(shown().updateAllButton().label(), QStringLiteral("更新"));
    EXPECT_EQ(shown().updateControls().intervalValue().text(), QStringLiteral("5小时"));
}

// The top bar of the node table carries the refresh button of the subscription it shows.
TEST_F(SubscriptionsPageTest, TheNodeTableOfASubscriptionHasItsRefreshButton) {
    const auto a = store(QStringLiteral("a"), QStringLiteral("https://a.example/s"));
    // Opens the page without switching to the subscriptions segment, so the node table is in
    // front. No view is chosen yet, hence no refresh button.
    openPage(900);
    EXPECT_EQ(pane().subscriptionRefresh(), nullptr);
    ASSERT_TRUE(run(ChangeNodeView{NodeView(a)}));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.view.has_value(); }));
    ASSERT_NE(pane().subscriptionRefresh(), nullptr);
    QTest::mouseClick(pane().subscriptionRefresh(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !m_updater.calls.isEmpty(); }));
    EXPECT_THAT(m_updater.calls, ElementsAre(QStringLiteral("one %1").arg(a.id)));
    EXPECT_TRUE(processEventsUntil([&] { return pane().subscriptionRefresh()->isShowingProgress(); }));

    // The update is still held here, so the button has to go even while it shows progress.
    // TearDown ends the update.
    ASSERT_TRUE(run(ChangeNodeView{std::nullopt}));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return !s.view.has_value(); }));
    EXPECT_EQ(pane().subscriptionRefresh(), nullptr);
}

} // namespace
} // namespace nodes::testing
