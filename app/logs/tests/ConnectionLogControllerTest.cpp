/*
 * Drives the log controller against a test core: records are pushed onto the user-log stream,
 * events are added to the controller, and the checks read its published state or the calls the
 * core received. Both ways are asynchronous, so a check waits for a condition, and where a late
 * extra change would be wrong it also requires the condition to last. The search and batch
 * fixtures run on a fake clock, so debounce and frame times pass only when a test advances it.
 */
#include "LogStack.h"

#include "CapturedLog.h"
#include "SettingsStore.h"
#include "TestSupport.h"

namespace logs::testing {
namespace {

using core::XStatus;
using engine::testing::holdsFor;
using engine::testing::processEventsUntil;
using engine::testing::reachesAndStays;

class ConnectionLogControllerTest : public LogStackTest {
protected:
    // The setting is written before the log starts, so the test begins with that switch position
    // and needs no event for it.
    void startLogSwitched(bool on) {
        m_stack->settings().setEnableLog(on);
        startLog();
    }
    // Returns once the state has a new revision. Use it only for events that publish a state; one
    // that changes nothing would run into the wait's failure. The old revision is read before the
    // add, so a change handled at once is not missed.
    void send(const ConnectionLogEvent& event) {
        const std::uint64_t before = controller().state().revision;
        controller().add(event);
        ASSERT_TRUE(processEventsUntil([&] { return controller().state().revision != before; }));
    }
    // Streams a push reaches, and user-log calls the core still serves (delayed ones too).
    int streams() { return devcore().userLogStreams(); }
    // Counted apart from streams(): a call that is delayed or not yet ended shows up here even
    // when no push would reach it.
    int openCalls() { return devcore().openCalls(QStringLiteral("UserLogStream")); }
    std::vector<QString> entryDsts() const {
        std::vector<QString> out;
        for (const ConnectionLogEntry& entry : itemsOf<ConnectionLogEntry>()) out.push_back(entry.dst);
        return out;
    }
    std::vector<XStatus> statusRows() const {
        std::vector<XStatus> out;
        for (const ConnectionStatusLogEntry& row : itemsOf<ConnectionStatusLogEntry>()) out.push_back(row.status);
        return out;
    }
    // Waiting for the count alone would pass too early when a surplus entry arrives just
    // afterwards, so the count must also stay.
    bool settlesAt(int entries) {
        return reachesAndStays([&] { return static_cast<int>(itemsOf<ConnectionLogEntry>().size()) == entries; });
    }
};

TEST_F(ConnectionLogControllerTest, FollowsTheUserLogOnlyWhileConnectedAndSwitchedOn) {
    startLogSwitched(false);
    connect();
    // Connected but switched off: the connection alone must not open the user log.
    EXPECT_TRUE(holdsFor([this] { return openCalls() == 0; })) << "off";

    controller().add(LogEnabledChanged{true});
    ASSERT_TRUE(reachesAndStays([this] { return streams() == 1; }));
    EXPECT_TRUE(m_stack->settings().enableLog());

    // Switching off has two effects, awaited separately: the stream call ends and the core is told
    // to stop logging. The first ToggleUserLog request carries false, so switching on above sent
    // none before it. The tunnel stays connected throughout.
    controller().add(LogEnabledChanged{false});
    ASSERT_TRUE(processEventsUntil([this] { return openCalls() == 0; })) << "the call is cancelled";
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("ToggleUserLog")) == 1; }));
    EXPECT_FALSE(devcore().requests(QStringLiteral("ToggleUserLog")).front()[QStringLiteral("enable")].toBool());
    EXPECT_EQ(m_stack->tunnel().status(), core::YxStatus::connected);
}

TEST_F(ConnectionLogControllerTest, SwitchingOnWhileDisconnectedWaitsForTheConnect) {
    startLogSwitched(false);
    controller().add(LogEnabledChanged{true});
    // The total number of calls is checked here, so a call that was opened and ended at once would
    // be noticed too.
    EXPECT_TRUE(holdsFor([this] { return devcore().count(QStringLiteral("UserLogStream")) == 0; }));
    connect();
    EXPECT_TRUE(reachesAndStays([this] { return streams() == 1; }));
}

// Every connect opens the user log once, so each record reaches the log once.
TEST_F(ConnectionLogControllerTest, EachConnectHasOneStreamAndDisconnectingEndsIt) {
    startLogSwitched(true);
    connect();
    ASSERT_TRUE(processEventsUntil([this] { return streams() == 1; }));
    disconnect();
    // The first call must be gone before the second connect, or the counts below could still
    // include it.
    EXPECT_TRUE(processEventsUntil([this] { return openCalls() == 0; }));
    connect();
    // Both counts must be one: streams() shows that a push gets through, openCalls() that nothing
    // of the first connection is left.
    ASSERT_TRUE(reachesAndStays([this] { return streams() == 1 && openCalls() == 1; }));
    push(routeRecord(1, QStringLiteral("a.example.com"), QStringLiteral("12")));
    EXPECT_TRUE(settlesAt(1));
}

TEST_F(ConnectionLogControllerTest, AFailedStreamIsForgottenAndTheSwitchOpensANewOne) {
    // The failure count of 1 breaks only the first stream call, so the one opened by the switch
    // later can succeed.
    devcore().configure(QStringLiteral(
        R"({"failures": {"UserLogStream": {"message": "stream broke", "count": 1}}, "delaysMs": {"UserLogStream": 200}})"));
    // Created before the log starts, so the stream's error line cannot be missed.
    engine::testing::CapturedLog log;
    startLogSwitched(true);
    connect();
    ASSERT_TRUE(processEventsUntil([&] { return log.contains("error log stream error: stream broke"); })) << log.text();
    // The controller does not reopen a failed stream by itself; that takes the switch going off
    // and on.
    EXPECT_TRUE(holdsFor([this] { return openCalls() == 0; }));

    controller().add(LogEnabledChanged{false});
    controller().add(LogEnabledChanged{true});
    EXPECT_TRUE(reachesAndStays([this] { return streams() == 1; }));
}

TEST_F(ConnectionLogControllerTest, ARepeatOfTheNewestEntryIsDropped) {
    startLogSwitched(true);
    connect();
    const QString dst = QStringLiteral("a.example.com");
    push(routeRecord(1, dst, QStringLiteral("12")));
    // The session ids differ, 1 and 2, and the record is still dropped: only destination and tag
    // decide.
    push(routeRecord(2, dst, QStringLiteral("12")));
    ASSERT_TRUE(settlesAt(1)) << "same destination, same tag";
    push(routeRecord(3, dst, QStringLiteral("13")));
    ASSERT_TRUE(settlesAt(2)) << "another tag";
    push(rejectRecord(QStringLiteral("9.9.9.9"), {}));
    // Same destination and tag as record 3, but the reject is now the newest item, so this one is
    // kept as the third entry.
    push(routeRecord(4, dst, QStringLiteral("13")));
    ASSERT_TRUE(settlesAt(3)) << "a reject between the two";
    EXPECT_EQ(itemsOf<RejectLogEntry>().size(), 1u);
}

TEST_F(ConnectionLogControllerTest, ASessionEndUpdatesItsNewestEntryAndRebuildsAFilteredView) {
    startLogSwitched(true);
    connect();
    push(routeRecord(5, QStringLiteral("a.example.com"), QStringLiteral("12")));
    push(routeRecord(6, QStringLiteral("b.example.com"), QStringLiteral("12")));
    // Session 5 appears twice, as a.example.com and c.example.com, so the end report below has to
    // choose between them.
    push(routeRecord(5, QStringLiteral("c.example.com"), QStringLiteral("12")));
    ASSERT_TRUE(settlesAt(3));
    // No entry has an error yet, so the filtered view becomes empty while the full log keeps all
    // three.
    send(ProblemsOnlyToggled{});
    EXPECT_TRUE(itemsOf<ConnectionLogEntry>().empty());

    // The entry is not in the filtered view when its report comes, so changing a listed row would
    // not be enough: the view must be built again from the full log.
    push(sessionEndRecord(5, QStringLiteral("reset"), 10, 20, QStringLiteral("1.1.1.1")));
    ASSERT_TRUE(settlesAt(1)) << "listed once its end report shows the problem";
    const ConnectionLogEntry ended = itemsOf<ConnectionLogEntry>().front();
    EXPECT_EQ(ended.dst, QStringLiteral("c.example.com"));
    EXPECT_EQ(ended.errorText, QStringLiteral("reset"));
    EXPECT_EQ(ended.up, 10u);
    EXPECT_EQ(ended.down, 20u);
    EXPECT_EQ(ended.dns, QStringLiteral("1.1.1.1"));

    send(ProblemsOnlyToggled{});
    // With the filter open again the full log shows that only the newer entry of session 5 was
    // changed; up without a value means no report reached the older one.
    const std::vector<ConnectionLogEntry> all = itemsOf<ConnectionLogEntry>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].errorText.isEmpty()) << "the older entry of the session stays as it was";
    EXPECT_FALSE(all[0].up.has_value());
}

TEST_F(ConnectionLogControllerTest, StatusRowsAreListedOnlyUnderAnOpenFilter) {
    startLogSwitched(false);
    connect();
    // The rows of the connection's progress are listed even though the log switch is off.
    ASSERT_TRUE(processEventsUntil([this] { return statusRows().size() == 3; }));
    EXPECT_EQ(statusRows(), (std::vector<XStatus>{XStatus::disconnected, XStatus::connecting, XStatus::connected}));
    // Kept as an address only, to tell whether a later state shares this same buffer or has a
    // filtered one of its own.
    const LogRingBuffer* full = controller().state().view.get();

    // Hiding rejects hides the status rows too, although they are not rejects: any closed filter
    // leaves them out.
    send(ShowRejectToggled{});
    EXPECT_TRUE(statusRows().empty());
    EXPECT_NE(controller().state().view.get(), full);
    send(ShowRejectToggled{});
    EXPECT_EQ(statusRows().size(), 3u);
    EXPECT_EQ(controller().state().view.get(), full) << "an open filter lists the full log itself";
}

TEST_F(ConnectionLogControllerTest, SwitchingTheLogOffAndOnStartsEmptyUnderTheSameFilter) {
    startLogSwitched(true);
    connect();
    // Hides direct entries before the restart, so a filter reset by the switch would show in the
    // checks below.
    send(ShowDirectToggled{});
    push(routeRecord(1, QStringLiteral("p.example.com"), QStringLiteral("12")));
    ASSERT_TRUE(settlesAt(1));

    // Taken before the switch moves, so that the new call can be told from the old one by the
    // total.
    const int callsBefore = devcore().count(QStringLiteral("UserLogStream"));
    send(LogEnabledChanged{false});
    send(LogEnabledChanged{true});
    EXPECT_EQ(view().length(), 0);
    EXPECT_FALSE(controller().state().filter.showDirect);
    // Until the new call has reached the core, the old one may still be the one it counts.
    ASSERT_TRUE(processEventsUntil(
        [&] { return devcore().count(QStringLiteral("UserLogStream")) == callsBefore + 1; }));
    ASSERT_TRUE(reachesAndStays([this] { return streams() == 1 && openCalls() == 1; })) << "only the new stream";
    // The direct record goes first and must stay hidden: one entry, the proxied one, shows that
    // the stream works and the filter still applies.
    push(routeRecord(2, QStringLiteral("d.example.com"), QStringLiteral("direct")));
    push(routeRecord(3, QStringLiteral("p.example.com"), QStringLiteral("12")));
    ASSERT_TRUE(settlesAt(1));
    EXPECT_EQ(entryDsts(), std::vector<QString>{QStringLiteral("p.example.com")});
}

TEST_F(ConnectionLogControllerTest, NodeNamesAreResolvedWithoutReorderingTheLog) {
    const std::int64_t id = storeNode(QStringLiteral("hk 1"));
    m_stack->settings().setShowHandler(true);
    startLogSwitched(true);
    connect();
    // Odd sessions carry the stored node's id, which has to be resolved to "hk 1", and even ones
    // carry "direct". Alternating them would expose an entry that overtakes another whose name is
    // still being looked up.
    for (std::uint32_t sid = 1; sid <= 20; ++sid)
        push(routeRecord(sid, QStringLiteral("h%1.example.com").arg(sid), sid % 2 ? QString::number(id) : QStringLiteral("direct")));
    ASSERT_TRUE(settlesAt(20));
    const std::vector<ConnectionLogEntry> entries = itemsOf<ConnectionLogEntry>();
    // The entry at index sid - 1 must have that sid: index 0 holds session 1 with "hk 1", index 1
    // holds session 2 with "direct".
    for (std::uint32_t sid = 1; sid <= 20; ++sid) {
        SCOPED_TRACE(sid);
        EXPECT_EQ(entries[sid - 1].sid, sid);
        EXPECT_EQ(entries[sid - 1].handlerName, sid % 2 ? QStringLiteral("hk 1") : QStringLiteral("direct"));
    }
}

TEST_F(ConnectionLogControllerTest, RowsCarryTheRecordsTextsAndARejectsOwnTime) {
    startLogSwitched(true);
    connect();
    x::userlogger::UserLogMessage route = routeRecord(7, QStringLiteral("10.0.0.1"), QStringLiteral("3-4"), QStringLiteral("hk"));
    route.mutable_routemessage()->set_sniffdomain("video.example.com");
    route.mutable_routemessage()->set_appid("C:\\a\\b.exe");
    // Five seconds after the epoch is far from the present, so a time taken from the record would
    // be plain to see.
    route.mutable_routemessage()->set_timestamp(5);
    push(route);
    push(rejectRecord(QStringLiteral("9.9.9.9"), QStringLiteral("ads.example.com"), 0));
    // The reject was pushed last, so once it is listed the route entry is there too.
    ASSERT_TRUE(processEventsUntil([this] { return !itemsOf<RejectLogEntry>().empty(); }));
    const ConnectionLogEntry entry = itemsOf<ConnectionLogEntry>().front();
    EXPECT_EQ(entry.tag, QStringLiteral("3-4"));
    EXPECT_EQ(entry.selectorTag, QStringLiteral("hk"));
    EXPECT_EQ(entry.sniffDomain, QStringLiteral("video.example.com"));
    EXPECT_EQ(entry.appId, QStringLiteral("C:\\a\\b.exe"));
    EXPECT_FALSE(entry.handlerName.has_value());
    EXPECT_GT(entry.time.toSecsSinceEpoch(), 5) << "the time it was handled, not the record's";
    EXPECT_EQ(itemsOf<RejectLogEntry>().front().time, QDateTime::fromSecsSinceEpoch(0));
    // QDateTime compares moments and not their time specs, so the equality above would also hold
    // for a UTC value; local time needs its own check.
    EXPECT_EQ(itemsOf<RejectLogEntry>().front().time.timeSpec(), Qt::LocalTime);
}

TEST_F(ConnectionLogControllerTest, ShowingTheAppIsStoredAndAskedOfTheCore) {
    startLogSwitched(true);
    connect();
    send(ShowAppChanged{true});
    EXPECT_TRUE(controller().state().showApp);
    EXPECT_TRUE(m_stack->settings().showApp());
    // The new state and the stored setting are there as soon as send returns, but the call to the
    // core arrives later and has to be awaited.
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("ToggleLogAppId")) == 1; }));
    EXPECT_TRUE(devcore().requests(QStringLiteral("ToggleLogAppId")).front()[QStringLiteral("enable")].toBool());
}

class SearchDebounceTest : public ConnectionLogControllerTest {
protected:
    // Set in the constructor because GoogleTest runs SetUp after it.
    SearchDebounceTest() { m_fakeClock = true; }
};

TEST_F(SearchDebounceTest, ThreeSearchesWithinHalfASecondChangeTheFilterOnce) {
    startLogSwitched(true);
    std::vector<QString> searches;
    // Starting from the current text keeps a state replayed on subscribing from being counted as a
    // search.
    QString last = controller().state().filter.searchText;
    engine::Subscription states = controller().states().subscribe([&](const ConnectionLogState& state) {
        if (state.filter.searchText != last) searches.push_back(last = state.filter.searchText);
    });
    for (const char* text : {"v", "vi", "vid"}) {
        controller().add(LogSearchChanged{QString::fromLatin1(text)});
        // The event must be handled before time moves, or its waiting period would start too late.
        engine::testing::drainEvents();
        m_clock.advance(std::chrono::milliseconds(200));
    }
    // The texts come at 0, 200 and 400 ms and the loop ends at 600. This step reaches 899 ms, 499
    // after "vid", and nothing may have changed; one more millisecond completes the half second.
    // The two seconds after that would bring out a second, late change.
    m_clock.advance(std::chrono::milliseconds(299));
    engine::testing::drainEvents();
    EXPECT_TRUE(searches.empty());
    m_clock.advance(std::chrono::milliseconds(1));
    engine::testing::drainEvents();
    m_clock.advance(std::chrono::seconds(2));
    engine::testing::drainEvents();
    EXPECT_EQ(searches, std::vector<QString>{QStringLiteral("vid")});
}

// Messages that come while the log waits for its next frame: the clock is fake, so a batch is
// let through only by advancing it.
class BatchTest : public ConnectionLogControllerTest {
protected:
    BatchTest() { m_fakeClock = true; }
    // Leaves each test with one entry, session 1, and one handled message. Since the log has just
    // handled it, the records that follow wait for the next frame.
    void SetUp() override {
        ConnectionLogControllerTest::SetUp();
        startLogSwitched(true);
        connect();
        push(routeRecord(1, QStringLiteral("first.example.com"), QStringLiteral("12")));
        ASSERT_TRUE(settlesAt(1)) << "a message that finds the log idle is handled at once";
    }
    // Pushes the records and waits until the log holds them all, none of them handled yet.
    void pushWaiting(const std::vector<x::userlogger::UserLogMessage>& records) {
        const std::uint64_t handled = controller().handledMessages();
        // The target is relative to what has already arrived, so the helper can follow earlier
        // pushes.
        const std::uint64_t target = controller().receivedMessages() + records.size();
        for (const x::userlogger::UserLogMessage& record : records) push(record);
        ASSERT_TRUE(processEventsUntil([&] { return controller().receivedMessages() == target; }));
        // The clock has not moved, so the number of handled messages must be the same as before
        // the push.
        ASSERT_EQ(controller().handledMessages(), handled) << "handled before the frame";
    }
    // Lets the next frame come; answers the states it published.
    std::vector<ConnectionLogState> nextFrame() {
        std::vector<ConnectionLogState> states;
        engine::Subscription subscription =
            controller().states().subscribe([&](const ConnectionLogState& state) { states.push_back(state); });
        // Deliver the replay first, so that clearing the list leaves only states the frame itself
        // publishes.
        engine::testing::drainEvents();
        states.clear();  // the replay of the current state
        m_clock.advance(ConnectionLogController::kBatchInterval);
        engine::testing::drainEvents();
        return states;
    }
    std::vector<std::uint32_t> entrySids() const {
        std::vector<std::uint32_t> out;
        for (const ConnectionLogEntry& entry : itemsOf<ConnectionLogEntry>()) out.push_back(entry.sid);
        return out;
    }
};

TEST_F(BatchTest, ABurstReachesTheLogWholeAndInOrderAsOneState) {
    std::vector<x::userlogger::UserLogMessage> burst;
    for (std::uint32_t sid = 2; sid <= 30; ++sid) {
        burst.push_back(routeRecord(sid, QStringLiteral("h%1.example.com").arg(sid), QString::number(sid % 3)));
        if (sid == 10) burst.push_back(rejectRecord(QStringLiteral("9.9.9.9"), {}));
        // Session 99 repeats destination and tag of session 20, as 20 % 3 is 2, and follows it
        // directly, so it must be dropped even inside a batch.
        if (sid == 20) burst.push_back(routeRecord(99, QStringLiteral("h20.example.com"), QStringLiteral("2")));
    }
    // The report ends session 5, whose route record waits in the same batch: the batch must be
    // applied in order for the report to find its entry.
    burst.push_back(sessionEndRecord(5, QStringLiteral("reset"), 1, 2));
    pushWaiting(burst);
    EXPECT_EQ(entrySids(), std::vector<std::uint32_t>{1});

    const std::vector<ConnectionLogState> states = nextFrame();
    // All 32 messages of the burst lead to a single published state.
    ASSERT_EQ(states.size(), 1u);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t sid = 1; sid <= 30; ++sid) expected.push_back(sid);
    EXPECT_EQ(entrySids(), expected) << "the repeat of 20 is dropped, the rest kept in order";
    // The reject was pushed between sessions 10 and 11, so its neighbours show that different
    // kinds of items keep their order as well.
    const int rejectAt = view().lastIndexWhere(
        [](const ConnectionLogItem& item) { return std::holds_alternative<RejectLogEntry>(item); });
    ASSERT_GE(rejectAt, 0);
    EXPECT_EQ(std::get<ConnectionLogEntry>(*view().at(rejectAt - 1)).sid, 10u);
    EXPECT_EQ(std::get<ConnectionLogEntry>(*view().at(rejectAt + 1)).sid, 11u);
    // Index 4 is session 5, because the entries start with session 1.
    EXPECT_EQ(itemsOf<ConnectionLogEntry>()[4].errorText, QStringLiteral("reset"));
    // A dropped repeat counts as handled too, so the two counters meet after the frame.
    EXPECT_EQ(controller().handledMessages(), controller().receivedMessages());
}

TEST_F(BatchTest, TheFilterHoldsOnABatchAndTheFullLogKeepsAll) {
    send(ShowDirectToggled{});
    std::vector<x::userlogger::UserLogMessage> burst;
    for (std::uint32_t sid = 2; sid <= 9; ++sid)
        burst.push_back(routeRecord(sid, QStringLiteral("h%1.example.com").arg(sid),
                                    sid % 2 ? QStringLiteral("direct") : QStringLiteral("12")));
    // Session 3 is direct and therefore hidden; its report must still reach the entry in the full
    // log.
    burst.push_back(sessionEndRecord(3, QStringLiteral("reset"), 1, 2));
    pushWaiting(burst);
    nextFrame();
    // The odd sessions from 3 to 9 are direct and left out; session 1 came with the tag "12" and
    // stays.
    EXPECT_EQ(entrySids(), (std::vector<std::uint32_t>{1, 2, 4, 6, 8}));

    send(ShowDirectToggled{});
    EXPECT_EQ(entrySids(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(itemsOf<ConnectionLogEntry>()[2].errorText, QStringLiteral("reset"));
}

TEST_F(BatchTest, ABatchPastTheLimitKeepsTheNewestInOrder) {
    // Twenty more entries than fit, counting session 1 from SetUp.
    const std::uint32_t last = LogRingBuffer::kCapacity + 20;
    std::vector<x::userlogger::UserLogMessage> burst;
    for (std::uint32_t sid = 2; sid <= last; ++sid)
        burst.push_back(routeRecord(sid, QStringLiteral("h%1.example.com").arg(sid), QStringLiteral("12")));
    pushWaiting(burst);
    nextFrame();
    ASSERT_EQ(view().length(), LogRingBuffer::kCapacity);
    const std::vector<std::uint32_t> sids = entrySids();
    ASSERT_EQ(sids.size(), static_cast<std::size_t>(LogRingBuffer::kCapacity));
    // The oldest entry left is session 21: last is the capacity plus 20, and taking off the
    // capacity and adding 1 gives 21 at index 0. Sessions 1 to 20 have been pushed out, and the
    // rest follow without a gap.
    for (std::size_t i = 0; i < sids.size(); ++i) ASSERT_EQ(sids[i], last - LogRingBuffer::kCapacity + 1 + i) << i;
}

TEST_F(BatchTest, ABatchWaitingWhenTheLogIsSwitchedOffNeverReachesIt) {
    pushWaiting({routeRecord(2, QStringLiteral("b.example.com"), QStringLiteral("12")),
                 routeRecord(3, QStringLiteral("c.example.com"), QStringLiteral("12"))});
    send(LogEnabledChanged{false});
    send(LogEnabledChanged{true});
    // If the switch had left the old batch queued, this frame would let it through.
    nextFrame();
    EXPECT_TRUE(entrySids().empty());
    // The one handled message is the record from SetUp; the two waiting ones were discarded and
    // not counted as handled.
    EXPECT_EQ(controller().handledMessages(), 1u);
}

} // namespace
} // namespace logs::testing
