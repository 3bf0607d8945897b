/*
 * Drives SubscriptionController through its run() coroutine over a real database in a temporary
 * directory, with an updater and a message host that only record. A test sends add, edit or
 * refresh events, then reads three places: the rows found by name, the calls the updater received
 * and the messages shown. The updater copies the controller's state from inside its own call,
 * which is how a test sees the busy marks that are gone again once run() returns. Recorded calls
 * and messages pile up within a test, so one that sends several events clears the list it is about
 * to check.
 */
#include "SubscriptionController.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "Connection.h"
#include "DatabaseEnvironment.h"
#include "OutboundRepository.h"
#include "RecordingSinks.h"
#include "RunTask.h"
#include "SubscriptionUpdater.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace nodes {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records each request with the controller's state at that moment; failNext makes one fail.
class RecordingUpdater final : public SubscriptionUpdater {
public:
    // The co_return makes this a coroutine, so the throw is kept in the returned task and reaches
    // the controller where it awaits the task, not at the call itself. Call and state are recorded
    // before the throw, so a failed request is listed too.
    QCoro::Task<> updateOneSubscription(std::int64_t id) override {
        calls << QStringLiteral("one %1").arg(id);
        statesDuring.push_back(controller->state());
        // The exchange reads and clears the flag in one step: one request fails and the following
        // one succeeds unless a test sets failNext again.
        if (std::exchange(failNext, false)) throw engine::AppError(QStringLiteral("core unavailable"));
        co_return;
    }
    // Shares the lists and failNext with the single update, so the flag hits whichever kind of
    // request comes first.
    QCoro::Task<> updateAllSubscriptions() override {
        calls << QStringLiteral("all");
        statesDuring.push_back(controller->state());
        if (std::exchange(failNext, false)) throw engine::AppError(QStringLiteral("core unavailable"));
        co_return;
    }

    // Null until the fixture's constructor fills it in; both overrides dereference it without a
    // check.
    SubscriptionController* controller = nullptr;
    QStringList calls;
    // Copies, one per call, so later changes of the controller don't alter them. Entry i belongs
    // to calls[i] only while neither list is cleared alone.
    std::vector<SubscriptionControllerState> statesDuring;
    bool failNext = false;
};

class SubscriptionControllerTest : public ::testing::Test {
protected:
    // The controller is built from the updater and the updater needs the controller, so the
    // pointer back is set here, once both members exist.
    SubscriptionControllerTest() { m_updater.controller = &m_controller; }

    void run(SubscriptionEvent event) { engine::testing::runTask(m_controller.run(std::move(event))); }
    // Rows are looked up by name because a test doesn't know the id the database gives out; the
    // size of the list tells a refused add (0) from a stored one (1).
    QList<db::Subscription> stored(const QString& name) {
        return engine::testing::runTask(m_repository.findSubscriptionsByName(name));
    }

    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the database opens in it and may go only after the database is closed. The controller comes
    // last because it is built from the repository, the updater and the messages.
    QTemporaryDir m_dir;
    db::AppDatabase m_database{m_dir.path(), db::silentEnvironment(m_dir.path())};
    db::OutboundRepository m_repository{m_database};
    core::testing::RecordingMessageHost m_messages;
    RecordingUpdater m_updater;
    SubscriptionController m_controller{m_repository, m_updater, m_messages};
};

TEST_F(SubscriptionControllerTest, AddStoresTheTrimmedLinkAndUpdatesItAtOnce) {
    run(AddSubscription{QStringLiteral("a"), QStringLiteral("  https://sub.example/list\r\n")});

    const auto rows = stored(QStringLiteral("a"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].link, QStringLiteral("https://sub.example/list"));
    // Both times stay 0 because storing the link doesn't count as an update and the recording
    // updater writes nothing to the row.
    EXPECT_EQ(rows[0].lastUpdate, 0);
    EXPECT_EQ(rows[0].lastSuccessUpdate, 0);
    // The expected call is built from the id of the stored row, which ties the request to the row
    // just inserted.
    EXPECT_THAT(m_updater.calls, ElementsAre(QStringLiteral("one %1").arg(rows[0].id)));
    ASSERT_EQ(m_updater.statesDuring.size(), 1u);
    // The id is marked before the updater is called and unmarked after it returns; the next line
    // checks the second half.
    EXPECT_TRUE(m_updater.statesDuring[0].updatingIds.contains(rows[0].id));
    EXPECT_TRUE(m_controller.state().updatingIds.isEmpty());
    EXPECT_THAT(m_messages.shown, IsEmpty());
}

// Only the link decides whether an add is accepted; a name is not required.
TEST_F(SubscriptionControllerTest, AnEmptyNameIsStored) {
    run(AddSubscription{QString(), QStringLiteral("https://sub.example/list")});
    EXPECT_EQ(stored(QString()).size(), 1);
}

// The same link, also once trimmed, is refused with the duplicate message and nothing updates.
TEST_F(SubscriptionControllerTest, ADuplicateLinkIsRefusedInBothLanguages) {
    run(AddSubscription{QStringLiteral("a"), QStringLiteral("https://sub.example/list")});
    // The first add is accepted and leaves its own "one <id>" entry, which would fail the IsEmpty
    // check in the loop.
    m_updater.calls.clear();
    struct Case { const char* name; QString link; settings::Language language; QString text; };
    // The second link equals the stored one only after its leading space and newline are removed,
    // so it is caught only if trimming comes before the comparison.
    const std::vector<Case> cases = {
        {"same", QStringLiteral("https://sub.example/list"), settings::Language::en,
         QStringLiteral("Failed to add subscription, there is an existing subscription with the same link")},
        {"trimmed", QStringLiteral(" https://sub.example/list\n"), settings::Language::zh,
         QStringLiteral("添加订阅失败，此订阅已存在")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.shown.clear();
        m_messages.language = c.language;
        // The new name "b" shows that the link alone makes a duplicate, and lets the lookup below
        // find a row that was stored by mistake.
        run(AddSubscription{QStringLiteral("b"), c.link});
        EXPECT_THAT(m_messages.shown, ElementsAre(c.text));
        EXPECT_THAT(stored(QStringLiteral("b")), IsEmpty());
        EXPECT_THAT(m_updater.calls, IsEmpty());
        // Comparing the whole state with a default one also catches a busy mark left behind by a
        // refused add.
        EXPECT_EQ(m_controller.state(), SubscriptionControllerState{});
    }
}

TEST_F(SubscriptionControllerTest, ALinkThatIsNotHttpIsNeverStored) {
    for (const auto& link : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://a.example/x"),
                             QStringLiteral(""), QStringLiteral("sub.example/list")}) {
        SCOPED_TRACE(link.toStdString());
        m_messages.shown.clear();
        run(AddSubscription{QStringLiteral("a"), link});
        EXPECT_THAT(m_messages.shown, ElementsAre(QStringLiteral("Invalid subscription address")));
    }
    // Neither rows nor calls are cleared inside the loop, so one check after it covers all four
    // links.
    EXPECT_THAT(stored(QStringLiteral("a")), IsEmpty());
    EXPECT_THAT(m_updater.calls, IsEmpty());
}

// A failed request is shown with its reason and the subscription is no longer marked.
TEST_F(SubscriptionControllerTest, AFailedUpdateIsShownInBothLanguages) {
    m_updater.failNext = true;
    // The row is written before the fetch starts, so the add itself succeeds and only the update
    // after it fails.
    run(AddSubscription{QStringLiteral("a"), QStringLiteral("https://sub.example/list")});
    ASSERT_EQ(m_messages.shown.size(), 1);
    // Start and end are checked apart, which leaves the wording of the reason between them open.
    EXPECT_TRUE(m_messages.shown[0].startsWith(QStringLiteral("Failed to update subscription: ")));
    EXPECT_TRUE(m_messages.shown[0].endsWith(QStringLiteral("\nDetails: core unavailable")));
    EXPECT_TRUE(m_controller.state().updatingIds.isEmpty());
    ASSERT_EQ(stored(QStringLiteral("a")).size(), 1);  // the link stays for the next update

    m_messages.shown.clear();
    m_messages.language = settings::Language::zh;
    // The first failure used up the flag, so it is set again for the refresh.
    m_updater.failNext = true;
    db::SubscriptionInfo info(stored(QStringLiteral("a"))[0]);
    run(RefreshSubscription{info});
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_TRUE(m_messages.shown[0].startsWith(QStringLiteral("订阅更新失败：")));
    EXPECT_TRUE(m_messages.shown[0].endsWith(QStringLiteral("\n详情：core unavailable")));
    EXPECT_TRUE(m_controller.state().updatingIds.isEmpty());
}

// A profile that cannot be written refuses the add or the edit: the message says that the
// subscription could not be stored, not that an update failed, and nothing is fetched.
TEST_F(SubscriptionControllerTest, AWriteThatFailsSaysTheSubscriptionWasNotStored) {
    run(AddSubscription{QStringLiteral("a"), QStringLiteral("https://sub.example/a")});
    // Read while the add has just succeeded, because the edit case needs a real id. The local name
    // hides the fixture's method, hence the this->.
    const db::Subscription stored = this->stored(QStringLiteral("a")).at(0);
    m_updater.calls.clear();
    // With query_only on, SQLite refuses writes on this connection but still answers reads, so the
    // failure comes from the write and not from a lookup before it. This relies on the repository
    // using the same connection.
    engine::testing::runTask(m_database.run([](db::Connection& c) { c.exec(QStringLiteral("PRAGMA query_only = ON")); }));
    // The lead depends on the event, "add" or "save", followed by the reason; only the start of
    // the message is compared, and the full text is printed on a mismatch.
    const struct {
        const char* name;
        SubscriptionEvent event;
        settings::Language language;
        QString lead;
    } cases[] = {
        {"add", AddSubscription{QStringLiteral("b"), QStringLiteral("https://sub.example/b")}, settings::Language::en,
         "Failed to add subscription: That place is read-only."},
        {"add in Chinese", AddSubscription{QStringLiteral("b"), QStringLiteral("https://sub.example/b")},
         settings::Language::zh, "添加订阅失败：该位置是只读的。"},
        {"edit", EditSubscription{stored.id, QStringLiteral("c"), QStringLiteral("https://sub.example/c")},
         settings::Language::en, "Failed to save subscription: That place is read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.shown.clear();
        m_messages.language = c.language;
        run(c.event);
        ASSERT_EQ(m_messages.shown.size(), 1);
        EXPECT_TRUE(m_messages.shown[0].startsWith(c.lead)) << m_messages.shown[0].toStdString();
    }
    // The calls were cleared after the successful add, so a fetch started by any of the three
    // cases would show up here.
    EXPECT_TRUE(m_updater.calls.isEmpty());
}

TEST_F(SubscriptionControllerTest, EditWritesTheRowAndUpdatesIt) {
    run(AddSubscription{QStringLiteral("a"), QStringLiteral("https://sub.example/list")});
    const std::int64_t id = stored(QStringLiteral("a"))[0].id;
    m_updater.calls.clear();

    // The trailing space is trimmed as in an add. The id stays the same, so the update call must
    // name it although both name and link changed.
    run(EditSubscription{id, QStringLiteral("b"), QStringLiteral("https://sub.example/other ")});

    const auto rows = stored(QStringLiteral("b"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].link, QStringLiteral("https://sub.example/other"));
    EXPECT_THAT(m_updater.calls, ElementsAre(QStringLiteral("one %1").arg(id)));
}

TEST_F(SubscriptionControllerTest, RefreshAllIsMarkedWhileItRuns) {
    run(RefreshAllSubscriptions{});
    ASSERT_EQ(m_updater.statesDuring.size(), 1u);
    EXPECT_TRUE(m_updater.statesDuring[0].isUpdatingAll);
    EXPECT_FALSE(m_controller.state().isUpdatingAll);
    // The last state published to listeners must equal the current one, or a listener would go on
    // showing the update as running.
    EXPECT_EQ(m_controller.states().latest(), m_controller.state());
}

} // namespace
} // namespace nodes
