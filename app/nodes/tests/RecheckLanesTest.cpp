// Many lanes taking rows of one list at once, against the development core: each row is checked
// once, by one lane. Run under ThreadSanitizer too (the tsan preset), which sees a row taken
// without the lock even when no two lanes happened to take the same one.
#include "RecheckLanes.h"
#include "UsabilityPool.h"

#include "DevcoreControls.h"
#include "DevcoreStack.h"
#include "RunTask.h"
#include "XApiClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace nodes {
namespace {

// A node at 127.0.0.1:1, where nothing listens: its check fails at once.
db::OutboundHandler unscriptedNode(std::int64_t id) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag(std::to_string(id));
    config.mutable_outbound()->set_address("127.0.0.1");
    config.mutable_outbound()->set_port(1);
    db::OutboundHandler row = db::newOutboundHandler(std::move(config));
    row.id = id;
    return row;
}

TEST(RecheckLanes, ManyLanesAtOnceCheckEachRowExactlyOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), dir.path());
    stack.devcore().reset();
    engine::testing::runTask(stack.start());
    // Several rows for each lane, few enough for the sanitizer trees on busy cores.
    constexpr std::size_t kLanes = 32;
    constexpr int kRows = 400;
    UsabilityPool pool(stack.apiClient(), kLanes);
    QList<db::OutboundHandler> rows;
    for (int i = 1; i <= kRows; ++i) rows.push_back(unscriptedNode(i));

    std::map<std::int64_t, int> checks;
    {
        RecheckLanes lanes(engine::testing::runTask(stack.apiClient().apiForThreads()), pool.places(),
                           std::move(rows), std::stop_token());
        while (!lanes.isDone()) {
            engine::testing::runTask(lanes.waitForResults());
            for (const RecheckLanes::Result& result : lanes.takeResults()) ++checks[result.id];
        }
    }
    ASSERT_EQ(checks.size(), std::size_t(kRows));
    EXPECT_EQ(checks.begin()->first, 1);
    EXPECT_EQ(checks.rbegin()->first, kRows);
    for (const auto& [id, times] : checks) EXPECT_EQ(times, 1) << "node " << id;
    EXPECT_EQ(stack.devcore().count(QStringLiteral("HandlerUsable")), kRows);  // the journal keeps 512
    stack.settle();
}

} // namespace
} // namespace nodes
