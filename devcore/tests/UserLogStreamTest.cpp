/*
 * Tests the user log stream of a running core through its gRPC stub, and the generator that feeds
 * it. The fixture starts the core before each of its tests; a test opens a stream, waits with
 * processEventsUntil for the core's state to show it, and ends it by cancelling from the client.
 * The script test needs no core and compares two scripts built from the same arguments.
 */
#include "CoreFixture.h"

#include "UserLogGenerator.h"

#include "TestSupport.h"

#include <chrono>
#include <set>

namespace devcore::tests {
namespace {

using engine::testing::processEventsUntil;
using Case = x::userlogger::UserLogMessage::MessageCase;

class UserLogStreamTest : public CoreFixture {
protected:
    // The base set-up runs first, and the stub is taken only once the core has started.
    void SetUp() override {
        CoreFixture::SetUp();
        startCore();
        m_stub = controlStub();
    }
    nlohmann::json coreState() { return m_core.state()["core"]; }
    // A missing entry reads as 0, so this also holds while no such call has been made.
    int openCalls() { return m_core.state()["inFlight"].value("UserLogStream", 0); }

    std::unique_ptr<x::clientgrpc::ClientService::Stub> m_stub;
};

TEST_F(UserLogStreamTest, AStreamSwitchesTheUserLogOnAndIsOpenUntilTheClientCancels) {
    ASSERT_EQ(coreState()["live"]["userLog"], false);
    // Declared before the stream and so destroyed after it, as gRPC needs the context to outlive
    // the call.
    auto context = callContext();
    auto stream = m_stub->UserLogStream(context.get(), {});
    // The call counts as open a moment before its handler has switched the log on.
    EXPECT_TRUE(processEventsUntil([&] { return openCalls() == 1 && coreState()["live"]["userLog"] == true; }));

    // TryCancel does not wait for the server, so the end of the call has to be polled for.
    context->TryCancel();
    EXPECT_TRUE(processEventsUntil([&] { return openCalls() == 0; }));
    EXPECT_EQ(stream->Finish().error_code(), grpc::StatusCode::CANCELLED);
}

TEST_F(UserLogStreamTest, APlanSendsItsRecordsAtItsPaceToTheOpenStreams) {
    auto context = callContext();
    auto stream = m_stub->UserLogStream(context.get(), {});
    // The plan starts only after the stream is registered, so that its first records find a
    // receiver.
    ASSERT_TRUE(processEventsUntil([&] { return coreState()["streams"]["userLog"] == 1; }));

    const auto started = std::chrono::steady_clock::now();
    // 6000 a minute is 100 a second, so one second makes 100 records.
    ASSERT_EQ(m_core.generateUserLog({{"perMinute", 6000}, {"seconds", 1}, {"seed", 7}}), "");
    x::userlogger::UserLogMessage record;
    // The loop stops at 100 by count: the stream stays open after the plan, and one more Read
    // would block.
    int received = 0;
    while (received < 100 && stream->Read(&record)) ++received;
    EXPECT_EQ(received, 100);
    // At 10 ms apart, 100 records span about 990 ms; the bound of 900 leaves some slack.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900)) << "spread over the second";
    ASSERT_TRUE(processEventsUntil([&] { return coreState()["userLogGenerator"]["running"] == false; }));
    EXPECT_EQ(coreState()["userLogGenerator"]["generated"], 100);
    EXPECT_EQ(coreState()["userLogGenerator"]["delivered"], 100);
    context->TryCancel();
    (void)stream->Finish();
}

TEST_F(UserLogStreamTest, ABadPlanOrNoRunningCoreIsRefused) {
    // generateUserLog returns its error as text, and an empty string means the plan was accepted.
    EXPECT_EQ(m_core.generateUserLog({{"perMinute", 0}}), "devcore user log plan: perMinute must be a positive integer");
    EXPECT_EQ(m_core.generateUserLog({{"rate", 5}}), "devcore user log plan: unknown key \"rate\"");
    ASSERT_EQ(m_core.stop(), "");
    EXPECT_EQ(m_core.generateUserLog(nlohmann::json::object()), "core not running");
}

// What the soak runs through the client: every kind of record, chains, and more distinct node
// tags than the client's name cache holds, the same for the same seed.
TEST(UserLogScriptTest, ASeedGivesTheSameMixEachTime) {
    UserLogScript first(3, 800);
    UserLogScript second(3, 800);
    std::map<Case, int> kinds;
    std::set<std::string> tags;
    std::set<std::uint32_t> routedSids;
    int chains = 0;
    int endsOfUnknownSessions = 0;
    for (int i = 0; i < 5000; ++i) {
        const auto record = first.next(1700000000);
        ASSERT_EQ(record.SerializeAsString(), second.next(1700000000).SerializeAsString()) << i;
        ++kinds[record.message_case()];
        if (record.has_routemessage()) {
            const std::string& tag = record.routemessage().tag();
            chains += tag.find('-') != std::string::npos;
            // Takes the part after the last '-', so "a-b" gives "b". Without a dash rfind returns
            // npos, and adding 1 wraps to 0, which keeps the whole tag.
            tags.insert(tag.substr(tag.rfind('-') + 1));
            routedSids.insert(record.routemessage().sid());
        }
        // Relies on the order of the records: a session's route message must come before its
        // error, or the error counts as one of an unknown session.
        if (record.has_sessionerror()) endsOfUnknownSessions += !routedSids.contains(record.sessionerror().sid());
    }
    for (const Case kind : {Case::kRouteMessage, Case::kSessionError, Case::kRejectMessage, Case::kErrorMessage})
        EXPECT_GT(kinds[kind], 0) << kind;
    EXPECT_GT(chains, 0);
    EXPECT_GT(tags.size(), 500u);
    EXPECT_EQ(endsOfUnknownSessions, 0);
}

} // namespace
} // namespace devcore::tests
