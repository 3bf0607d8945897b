#pragma once

#include "x/userlogger/userlogger.pb.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <thread>

namespace devcore {

class MessageHub;

// How many user-log records to send, how fast and from which seed.
struct UserLogPlan {
    int perMinute = 6000;
    int seconds = 60;
    std::uint64_t seed = 1;
    int tags = 800;  // distinct node ids in route tags: more than a client's name cache holds

    // {"perMinute": n, "seconds": n, "seed": n, "tags": n}, each optional; throws
    // std::invalid_argument naming the first bad entry.
    static UserLogPlan fromJson(const std::string& json);
};

// The records a plan sends, the same for the same seed: routes (direct, through one node or a
// chain, by domain or by address), end reports of recent sessions (some failed, some with no
// bytes one way), rejects and core errors.
class UserLogScript {
public:
    UserLogScript(std::uint64_t seed, int tags);
    x::userlogger::UserLogMessage next(std::int64_t nowSeconds);

private:
    int below(int bound);
    std::string address();
    x::userlogger::UserLogMessage route(std::int64_t nowSeconds);
    x::userlogger::UserLogMessage sessionEnd();
    x::userlogger::UserLogMessage reject(std::int64_t nowSeconds);

    std::mt19937_64 m_random;
    int m_tags;
    std::uint32_t m_sid = 0;
    std::deque<std::uint32_t> m_recentSids;
};

// Sends a plan's records to the open user-log streams at an even rate, from a thread of its own,
// until the plan's time is up or the generator goes.
class UserLogGenerator {
public:
    UserLogGenerator(MessageHub& hub, UserLogPlan plan);
    UserLogGenerator(const UserLogGenerator&) = delete;
    UserLogGenerator& operator=(const UserLogGenerator&) = delete;
    ~UserLogGenerator();

    // {"generated": n, "delivered": n (reached at least one stream), "running": bool}
    nlohmann::json stateJson() const;

private:
    void run(std::stop_token stop);

    MessageHub& m_hub;
    UserLogPlan m_plan;
    std::atomic<std::uint64_t> m_generated{0};
    std::atomic<std::uint64_t> m_delivered{0};
    std::atomic<bool> m_running{true};
    std::jthread m_thread;  // last: stopped and joined before the rest goes
};

} // namespace devcore
