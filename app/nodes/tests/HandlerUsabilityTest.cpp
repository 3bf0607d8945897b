/*
 * Tests how a node is rechecked through the core and what is kept of the answer. Each test stores
 * a node with a known earlier result, scripts the development core's answer under that node's id,
 * and then asks for a recheck directly or reports a handler error. The outcome is read from the
 * returned value, the stored row, the log and the number of HandlerUsable calls. The clock is
 * fake, so the thirty second window is crossed without waiting.
 */
#include "NodeTestRig.h"

#include "CapturedLog.h"
#include "SettingsStore.h"

#include <chrono>

namespace nodes::testing {
namespace {

using namespace std::chrono_literals;
using engine::testing::runTask;

// The answer is keyed by the node's id as text. A delay keeps the recheck in flight long enough
// for another caller to join it.
QJsonObject recheckAnswer(std::int64_t id, int ping, const QString& ip, int delayMs = 0) {
    return {{QStringLiteral("handlerUsable"),
             QJsonObject{{QString::number(id), QJsonObject{{QStringLiteral("ping"), ping},
                                                           {QStringLiteral("ip"), ip},
                                                           {QStringLiteral("delayMs"), delayMs}}}}}};
}

// The error text is fixed because the reaction test looks for it in the log line.
x::clientgrpc::HandlerError handlerError(const QString& tag) {
    x::clientgrpc::HandlerError error;
    error.set_tag(tag.toStdString());
    error.set_error("connection reset");
    return error;
}

class HandlerUsabilityTest : public NodeTestRig {
protected:
    HandlerUsabilityTest() : NodeTestRig({.fakeClock = true}) {}

    // Gives the node an earlier result to compare with. The ping of 40 appears in no scripted
    // answer, so finding it later means the recheck wrote nothing.
    db::OutboundHandler storeTested(std::int64_t ok, double speed) {
        const auto row = storeNodes(1).front();
        db::HandlerChanges changes;
        changes.ok = ok;
        changes.speed = speed;
        changes.ping = 40;
        return *runTask(m_repository->updateHandler(row.id, changes));
    }
    // Counts requests that reached the core, so a recheck that was joined or skipped adds nothing.
    int usableCalls() const { return m_stack->devcore().count(QStringLiteral("HandlerUsable")); }
};

// ping and ip are scripted as the core's answer and expected back unchanged; ok and speed are the
// values expected after the recheck.
struct RecheckCase {
    const char* name;
    int ping;
    QString ip;
    std::int64_t ok;
    double speed;
};

class RecheckOutcome : public HandlerUsabilityTest, public ::testing::WithParamInterface<RecheckCase> {};

TEST_P(RecheckOutcome, IsStoredAsARecheckAndGivenBack) {
    const RecheckCase& c = GetParam();
    // The earlier ok of 1 is none of the expected values, so a 2 or -2 can only come from the
    // recheck.
    const auto row = storeTested(1, 35.2);
    script(recheckAnswer(row.id, c.ping, c.ip));

    const auto updated = finish(m_rechecks->updateHandlerUsability(row));
    ASSERT_TRUE(updated);
    const auto stored = this->stored(row.id);
    // The row given back must already carry the new values, not those of the row passed in.
    for (const db::OutboundHandler& r : {*updated, *stored}) {
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.ping, c.ping);
        EXPECT_EQ(r.serverIp, c.ip);
        EXPECT_DOUBLE_EQ(r.speed, c.speed);
    }
    EXPECT_EQ(queryInt(QStringLiteral("SELECT ping_test_time FROM outbound_handlers WHERE id = %1").arg(row.id)),
              m_fakeClock.now().toSecsSinceEpoch());
    EXPECT_EQ(usableCallTags(), QStringList{QString::number(row.id)}) << "the core knows the node by its id";
}

// A ping of 85 counts as usable: ok becomes 2 and the speed stays 35.2. A ping of 0 or -1 counts
// as unusable: ok becomes -2 and the speed drops to 0, while the ping is stored as answered.
INSTANTIATE_TEST_SUITE_P(All, RecheckOutcome,
                         ::testing::Values(RecheckCase{"usable_keeps_speed", 85, QStringLiteral("203.0.113.7"), 2, 35.2},
                                           RecheckCase{"unusable_clears_speed", 0, QString(), -2, 0.0},
                                           RecheckCase{"refused", -1, QString(), -2, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerUsabilityTest, AFailedRecheckGivesNothingAndLeavesTheNodeAsItWas) {
    const auto row = storeTested(1, 35.2);
    // An error in place of the result fails the call itself, unlike a ping of 0, which is a valid
    // answer about the node and is stored.
    script({{QStringLiteral("handlerUsable"),
             QJsonObject{{QString::number(row.id),
                          QJsonObject{{QStringLiteral("error"),
                                       QJsonObject{{QStringLiteral("code"), QStringLiteral("UNAVAILABLE")},
                                                   {QStringLiteral("message"), QStringLiteral("core gone")}}}}}}}});
    engine::testing::CapturedLog log;

    EXPECT_FALSE(finish(m_rechecks->updateHandlerUsability(row)));
    EXPECT_TRUE(log.contains("updateHandlerUsability error: core gone")) << log.text();
    const auto stored = this->stored(row.id);
    EXPECT_EQ(stored->ok, 1);
    EXPECT_EQ(stored->ping, 40);
    // The in-flight mark has to go after a failure too, or the node would look as if it were still
    // being rechecked.
    EXPECT_FALSE(m_rechecks->isRechecking(row.id));
}

// reloads tells whether the node's id is expected back, calls how many requests the core should
// get.
struct HandlerErrorCase {
    const char* name;
    settings::ProxySelectorMode mode;
    std::optional<QString> tag;  // none: the node's id
    std::int64_t okBefore;
    bool reloads;
    int calls;
};

class HandlerErrorReaction : public HandlerUsabilityTest, public ::testing::WithParamInterface<HandlerErrorCase> {};

TEST_P(HandlerErrorReaction, RechecksInManualModeAndNamesTheNodeWhoseUsabilityChanged) {
    const HandlerErrorCase& c = GetParam();
    const auto row = storeTested(c.okBefore, 12.0);
    // The answer is always unusable, so okBefore alone decides whether usability changes: from 1
    // to -2 gives the id back, from -2 to -2 gives none although the core was asked.
    script(recheckAnswer(row.id, 0, QString()));
    m_stack->settings().setProxySelectorMode(c.mode);
    const QString tag = c.tag.value_or(QString::number(row.id));
    engine::testing::CapturedLog log;

    const auto changed = finish(m_rechecks->onHandlerError(handlerError(tag)));
    EXPECT_EQ(changed, c.reloads ? std::optional<std::int64_t>(row.id) : std::nullopt);
    EXPECT_EQ(usableCalls(), c.calls);
    // The error is logged in every case, also where no recheck follows.
    EXPECT_TRUE(log.contains((tag + QStringLiteral(" handler error: connection reset")).toStdString())) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    All, HandlerErrorReaction,
    ::testing::Values(
        HandlerErrorCase{"usable_turns_unusable", settings::ProxySelectorMode::manual, std::nullopt, 1, true, 1},
        HandlerErrorCase{"already_unusable", settings::ProxySelectorMode::manual, std::nullopt, -2, false, 1},
        HandlerErrorCase{"auto_mode_only_logs", settings::ProxySelectorMode::auto_, std::nullopt, 1, false, 0},
        HandlerErrorCase{"tag_not_a_number", settings::ProxySelectorMode::manual, QStringLiteral("direct"), 1, false,
                         0},
        HandlerErrorCase{"no_such_node", settings::ProxySelectorMode::manual, QStringLiteral("987654"), 1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerUsabilityTest, ANodeThatKeepsFailingIsRecheckedOncePerThirtySeconds) {
    const auto row = storeTested(1, 0);
    script(recheckAnswer(row.id, 0, QString()));
    m_stack->settings().setProxySelectorMode(settings::ProxySelectorMode::manual);
    const auto error = handlerError(QString::number(row.id));

    struct Step {
        std::chrono::milliseconds after;  // since the first error
        int calls;
    };
    // The first recheck's stored batch moves the fake clock by one batch interval.
    const auto start = m_fakeClock.monotonic();
    // The window runs from the last error that led to a recheck: 0 s opens it, 1 s and 29.9 s fall
    // inside, 30 s opens the next, 45 s falls inside and 60 s is let through. If skipped errors
    // prolonged the window, the one at 29.9 s would block the one at 30 s.
    for (const Step& step : {Step{0ms, 1}, Step{1s, 1}, Step{29'900ms, 1}, Step{30s, 2}, Step{45s, 2}, Step{60s, 3}}) {
        SCOPED_TRACE(step.after.count());
        const auto now = m_fakeClock.monotonic() - start;
        // Advances only by what is left up to the step, since storing a result may have moved the
        // clock already.
        if (step.after > now) m_fakeClock.advance(step.after - now);
        finish(m_rechecks->onHandlerError(error));
        EXPECT_EQ(usableCalls(), step.calls);
    }
}

TEST_F(HandlerUsabilityTest, ARecheckInFlightIsJoinedNotRepeated) {
    const auto row = storeTested(1, 0);
    script(recheckAnswer(row.id, 70, QStringLiteral("198.51.100.2"), 300));
    m_stack->settings().setProxySelectorMode(settings::ProxySelectorMode::manual);

    // A QCoro task starts running when it is called, not when it is awaited, so the recheck is
    // already in flight on the next line.
    auto first = m_rechecks->updateHandlerUsability(row);
    ASSERT_TRUE(m_rechecks->isRechecking(row.id));
    auto second = m_rechecks->updateHandlerUsability(row);
    EXPECT_EQ(finish(m_rechecks->onHandlerError(handlerError(QString::number(row.id)))), std::nullopt);

    const auto firstRow = finish(std::move(first));
    const auto secondRow = finish(std::move(second));
    ASSERT_TRUE(firstRow && secondRow);
    EXPECT_EQ(firstRow->ping, 70);
    EXPECT_EQ(secondRow->serverIp, QStringLiteral("198.51.100.2"));
    EXPECT_EQ(usableCalls(), 1);
    EXPECT_FALSE(m_rechecks->isRechecking(row.id));

    // The skipped error used no turn of the 30 s window.
    EXPECT_EQ(finish(m_rechecks->onHandlerError(handlerError(QString::number(row.id)))), std::nullopt);
    // The error gave no id because a ping of 70 leaves the node usable, yet the second request was
    // sent.
    EXPECT_EQ(usableCalls(), 2);
}

} // namespace
} // namespace nodes::testing
