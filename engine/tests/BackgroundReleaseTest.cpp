#include "BackgroundRelease.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Drops {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

// Records the thread it is freed on.
struct Tracked {
    explicit Tracked(Drops& d) : drops(d) {}
    ~Tracked() {
        const std::lock_guard lock(drops.mutex);
        drops.threads.push_back(std::this_thread::get_id());
    }
    Drops& drops;
};

std::shared_ptr<const void> tracked(Drops& drops) { return std::make_shared<const Tracked>(drops); }

// Everything handed over is freed, none of it on the caller's thread, also what was still queued
// when the releaser went; a reference kept elsewhere keeps its item alive.
TEST(BackgroundRelease, FreesOnItsOwnThreadAndDrainsWhenItGoes) {
    Drops drops;
    auto kept = tracked(drops);
    {
        engine::BackgroundRelease release;
        for (int i = 0; i < 100; ++i) release.release(tracked(drops));
        release.release(kept);
        release.release(nullptr);
    }
    {
        const std::lock_guard lock(drops.mutex);
        ASSERT_EQ(drops.threads.size(), 100u);
        for (const auto& thread : drops.threads) EXPECT_NE(thread, std::this_thread::get_id());
    }
    kept.reset();
    EXPECT_EQ(drops.threads.size(), 101u);
    EXPECT_EQ(drops.threads.back(), std::this_thread::get_id());
}

} // namespace
