/*
 * Runs the DNS guard's plan, its engine and the task-based FilterDnsGuard against a recording
 * platform, which notes calls, open sessions and filters and can be told to fail at a chosen step.
 * The plan test fixes the exact data for one app id and interface. The engine tests fix the order
 * of calls and require that a failed attempt leaves neither a session nor a filter behind. The
 * last test looks at how failures and out-of-range indexes come out of the tasks.
 */
#include "fakes/RecordingFilterPlatform.h"
#include "guard/DnsGuardEngine.h"
#include "guard/DnsGuardPlan.h"
#include "guard/FilterDnsGuard.h"

#include "RunTask.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::guard;
using platform::fakes::RecordingFilterPlatform;

// The bytes are arbitrary: the plan only has to carry them into the app id condition unchanged.
const std::vector<std::uint8_t> kAppId{'a', 'p', 'p'};

// The app id expected for a path is simply its bytes; the filter comparison below holds only while
// the recording platform builds it the same way.
std::vector<std::uint8_t> kAppIdOf(const std::string& path) { return {path.begin(), path.end()}; }

TEST(DnsGuardPlan, HoldsTheSessionProviderSublayerAndTwoFiltersWithFourConditions) {
    FilterSpec v4;
    v4.displayName = "ombrix block default dns nameserver";
    v4.description = "ombrix block default dns nameserver";
    v4.providerKey = Guid{0xF8645546, 0xE91B, 0x414A, {0x9D, 0xEE, 0x88, 0xA6, 0x7B, 0x87, 0xEA, 0x91}};
    v4.sublayerKey = Guid{0x3582102E, 0xBE36, 0x4181, {0x8E, 0x44, 0x92, 0xD9, 0x5C, 0xC7, 0xE7, 0xB0}};
    v4.layer = FilterLayer::AleAuthConnectV4;
    v4.isWeightEmpty = true;
    v4.action = FilterAction::Block;
    // The Windows Filtering Platform joins conditions on different fields with AND, so traffic to
    // port 53 is blocked only if it also comes from another program and uses an interface other
    // than 7. The order matters to the tests: vectors are compared element by element, and a later
    // test reads the interface at position 2.
    v4.conditions = {
        FilterCondition{ConditionField::IpRemotePort, MatchType::Equal, std::uint16_t{53}},
        FilterCondition{ConditionField::AleAppId, MatchType::NotEqual, kAppId},
        FilterCondition{ConditionField::LocalInterfaceIndex, MatchType::NotEqual, std::uint32_t{7}},
        FilterCondition{ConditionField::Flags, MatchType::FlagsNoneSet, std::uint32_t{1}},
    };
    // A copy, so the two filters may differ in nothing but the layer.
    FilterSpec v6 = v4;
    v6.layer = FilterLayer::AleAuthConnectV6;

    DnsGuardPlan expected;
    expected.objects.session = SessionSpec{"X Disable Default DNS Provider Session", true, 5000};
    expected.objects.provider = ProviderSpec{v4.providerKey, "X Disable Default DNS Provider"};
    // The provider and sublayer keys tie the objects together: the sublayer names the provider,
    // and both filters name the two of them.
    expected.objects.sublayer = SublayerSpec{v4.sublayerKey, "X Disable Default DNS Sublayer", v4.providerKey, 0};
    expected.filters = {v4, v6};

    EXPECT_EQ(makeDnsGuardPlan(kAppId, 7), expected);
}

class DnsGuardEngineTest : public ::testing::Test {
protected:
    // Declared before the engine, which is constructed from it; members are destroyed in reverse
    // order, so the platform also outlives the engine.
    RecordingFilterPlatform platform;
    DnsGuardEngine engine{platform};
};

TEST_F(DnsGuardEngineTest, BuildsTheGuardInOrderAndUndoClosesItsSession) {
    engine.addDnsBlockFilters(7);
    // The transaction covers only the provider and the sublayer. The app id and the filters come
    // after the commit, so a failure there cannot be undone by the transaction and needs the
    // session closed.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"open 1", "begin 1", "provider 1", "sublayer 1", "commit 1",
                                                        "appid " + platform.ownPath, "filter 1 v4 if 7",
                                                        "filter 1 v6 if 7"}));
    EXPECT_EQ(platform.lastSession->transactionWaitMs, 5000u);
    EXPECT_EQ(platform.filters, makeDnsGuardPlan(kAppIdOf(platform.ownPath), 7).filters);
    EXPECT_TRUE(engine.hasGuard());

    engine.removeDnsBlockFilters();
    EXPECT_EQ(platform.calls.back(), "close 1");
    EXPECT_TRUE(platform.openSessions.empty());
    EXPECT_TRUE(platform.filters.empty());
    EXPECT_FALSE(engine.hasGuard());
}

TEST_F(DnsGuardEngineTest, ASecondIndexClosesTheFirstSessionBeforeOpeningTheNext) {
    engine.addDnsBlockFilters(7);
    // Cleared so that positions 0 and 1 below belong to the second attempt.
    platform.calls.clear();
    engine.addDnsBlockFilters(9);
    ASSERT_GE(platform.calls.size(), 2u);
    EXPECT_EQ(platform.calls[0], "close 1");
    EXPECT_EQ(platform.calls[1], "open 2");
    ASSERT_EQ(platform.filters.size(), 2u);
    // Position 2 is the interface condition; std::get would throw if its value were not a 32-bit
    // unsigned number.
    for (const FilterSpec& filter : platform.filters)
        EXPECT_EQ(std::get<std::uint32_t>(filter.conditions[2].value), 9u);
}

TEST_F(DnsGuardEngineTest, UndoWithoutAGuardChangesNothing) {
    engine.removeDnsBlockFilters();
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(DnsGuardEngineTest, AProviderOrSublayerThatAlreadyExistsCounts) {
    // The second round starts with the guard of the first still in place, so two filters, not
    // four, also shows that the older pair went.
    for (FilterStep step : {FilterStep::ProviderAdd, FilterStep::SubLayerAdd}) {
        platform.failAt = step;
        platform.failCode = RecordingFilterPlatform::kAlreadyExists;
        engine.addDnsBlockFilters(7);
        EXPECT_TRUE(engine.hasGuard());
        EXPECT_EQ(platform.filters.size(), 2u);
    }
}

TEST_F(DnsGuardEngineTest, AnEmptyOwnPathFailsAtTheAppIdStep) {
    platform.ownPath.clear();
    try {
        engine.addDnsBlockFilters(7);
        FAIL() << "no failure";
    } catch (const DnsGuardError& e) {
        // The message is the name of the failed call followed directly by the platform's text for
        // the error code, with no separator.
        EXPECT_EQ(std::string(e.what()), "FwpmGetAppIdFromFileName0system text 161\r\n");
    }
    EXPECT_FALSE(engine.hasGuard());
    // The session was opened before the app id step, so this shows that the failure closed it.
    EXPECT_TRUE(platform.openSessions.empty());
}

struct FailureCase {
    const char* name;
    FilterStep step;
    int filterCallsToPass;  // filter additions that succeed before the failing one
    const char* text;
};

class DnsGuardEngineFailure : public DnsGuardEngineTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failed step leaves no session and no filter, and the next attempt starts clean.
TEST_P(DnsGuardEngineFailure, ReportsTheStepClosesTheSessionAndTheNextAttemptSucceeds) {
    const FailureCase& c = GetParam();
    engine.addDnsBlockFilters(3);  // the older guard goes first, so nothing may remain of it either
    // Set after the first guard is up, so that its own filter additions neither fail nor use up
    // the skip count.
    platform.failAt = c.step;
    // In the IPv6 case the count is 1: the IPv4 filter is added, the next addition fails, and the
    // filter already there has to go as well.
    platform.failSkip = c.filterCallsToPass;
    try {
        engine.addDnsBlockFilters(7);
        FAIL() << "no failure";
    } catch (const DnsGuardError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(c.text) + "system text 5\r\n");
    }
    EXPECT_FALSE(engine.hasGuard());
    EXPECT_TRUE(platform.openSessions.empty());
    EXPECT_TRUE(platform.filters.empty());

    // failAt is not reset, so the test relies on the platform's failure firing once.
    engine.addDnsBlockFilters(7);
    EXPECT_TRUE(engine.hasGuard());
    EXPECT_EQ(platform.filters.size(), 2u);
}

// The two filter cases share a step and a text and differ only in the count, 0 for IPv4 and 1 for
// IPv6. Case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EachStep, DnsGuardEngineFailure,
    ::testing::Values(FailureCase{"open", FilterStep::EngineOpen, 0, "FwpmEngineOpen0"},
                      FailureCase{"transaction_wait", FilterStep::TransactionBegin, 0, "FwpmTransactionBegin0"},
                      FailureCase{"provider", FilterStep::ProviderAdd, 0, "FwpmProviderAdd0"},
                      FailureCase{"sublayer", FilterStep::SubLayerAdd, 0, "FwpmSubLayerAdd0"},
                      FailureCase{"commit", FilterStep::TransactionCommit, 0, "FwpmTransactionCommit0"},
                      FailureCase{"app_id", FilterStep::AppIdFromFileName, 0, "FwpmGetAppIdFromFileName0"},
                      FailureCase{"ipv4_filter", FilterStep::FilterAdd, 0, "FwpmFilterAdd0"},
                      FailureCase{"ipv6_filter", FilterStep::FilterAdd, 1, "FwpmFilterAdd0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilterDnsGuard, ReportsAFailedStepAsAppErrorAndRefusesAnIndexThatWouldBeCut) {
    RecordingFilterPlatform platform;
    FilterDnsGuard guard(platform);
    platform.failAt = FilterStep::FilterAdd;
    // The engine's error has to reach the caller through the task with its text unchanged.
    const auto failure = engine::testing::failureOf(guard.disableDns(7));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), "FwpmFilterAdd0system text 5\r\n");

    // Both values lie just outside 32 unsigned bits. Cut to that size, -1 would become 4294967295
    // and 4294967296 would become 0, so the guard would name a different interface; they must fail
    // and leave no session open.
    for (qint64 index : {qint64{-1}, qint64{4294967296}}) {
        EXPECT_TRUE(engine::testing::failureOf(guard.disableDns(index)));
        EXPECT_TRUE(platform.openSessions.empty());
    }
    // The largest value that fits is still accepted, and undo closes its session.
    engine::testing::runTask(guard.disableDns(4294967295));
    engine::testing::runTask(guard.undoDisableDns());
    EXPECT_TRUE(platform.openSessions.empty());
}

} // namespace
