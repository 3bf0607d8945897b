/*
 * Plays a plan of made-up user-log records into the message hub at an even pace. fromJson checks
 * the plan's text, the generator's own thread builds a script from the plan's seed, and each
 * record the script makes is serialised and published as bytes. The script is used by that thread
 * alone; other threads see just the atomic counters and the running flag through stateJson. Since
 * all choices come from one random sequence, adding, removing or reordering a draw changes every
 * record after it.
 */
#include "UserLogGenerator.h"

#include "MessageHub.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>

namespace devcore {
namespace {

using nlohmann::json;

// Bounds the sids that an end report can pick from, so memory stays flat however long the plan
// runs.
constexpr std::size_t kRecentSessions = 512;

[[noreturn]] void bad(const std::string& what) {
    throw std::invalid_argument("devcore user log plan: " + what);
}

int positive(const json& value, const std::string& key) {
    // The range is checked as long long before the narrowing to int. The upper limit also keeps
    // perMinute times seconds at 10^16 at most, which fits the 64-bit product in run.
    if (!value.is_number_integer() || value.get<long long>() <= 0 || value.get<long long>() > 100'000'000)
        bad(key + " must be a positive integer");
    return value.get<int>();
}

} // namespace

UserLogPlan UserLogPlan::fromJson(const std::string& text) {
    const json value = json::parse(text, nullptr, false);
    if (!value.is_object()) bad("not a JSON object");
    UserLogPlan plan;
    // A json object iterates in key order, so with several bad entries the one named is the first
    // alphabetically, not the first written.
    for (const auto& [key, entry] : value.items()) {
        if (key == "perMinute") plan.perMinute = positive(entry, key);
        else if (key == "seconds") plan.seconds = positive(entry, key);
        else if (key == "tags") plan.tags = positive(entry, key);
        else if (key == "seed") {
            // The parser stores integers without a minus sign as unsigned, so -1 and 1.0 are both
            // refused here while the full 64-bit range is accepted.
            if (!entry.is_number_unsigned()) bad("seed must be a non-negative integer");
            plan.seed = entry.get<std::uint64_t>();
        } else {
            bad("unknown key \"" + key + "\"");
        }
    }
    return plan;
}

UserLogScript::UserLogScript(std::uint64_t seed, int tags) : m_random(seed), m_tags(tags) {}

// Draws from 0 to bound - 1, so bound must be at least 1. The standard leaves the distribution's
// algorithm open, so a seed repeats its records within one standard library but not necessarily
// across two.
int UserLogScript::below(int bound) {
    return static_cast<int>(std::uniform_int_distribution<int>(0, bound - 1)(m_random));
}

std::string UserLogScript::address() {
    if (below(10) < 6) return "s" + std::to_string(below(2000)) + ".example" + std::to_string(below(40)) + ".com";
    return "10." + std::to_string(below(256)) + "." + std::to_string(below(256)) + "." + std::to_string(1 + below(254));
}

// Splits a draw of 0 to 99 into 75 routes, 13 session ends, 9 rejects and 3 errors. While no
// session has been routed yet, a draw of 75 to 87 falls through to a reject.
x::userlogger::UserLogMessage UserLogScript::next(std::int64_t nowSeconds) {
    const int kind = below(100);
    if (kind < 75) return route(nowSeconds);
    if (kind < 88 && !m_recentSids.empty()) return sessionEnd();
    if (kind < 97) return reject(nowSeconds);
    x::userlogger::UserLogMessage message;
    message.mutable_errormessage()->set_message("dial failed");
    message.mutable_errormessage()->set_timestamp(nowSeconds);
    return message;
}

x::userlogger::UserLogMessage UserLogScript::route(std::int64_t nowSeconds) {
    x::userlogger::UserLogMessage message;
    auto* route = message.mutable_routemessage();
    route->set_sid(++m_sid);
    route->set_timestamp(nowSeconds);
    const int way = below(100);
    const auto node = [this] { return std::to_string(1 + below(m_tags)); };
    if (way < 15) {
        route->set_tag("direct");
    } else {
        // Draws 15 to 34 give a two-node tag such as "12-407", and both halves may be the same
        // node. Node ids run from 1 to m_tags.
        route->set_tag(way < 35 ? node() + "-" + node() : node());
        route->set_selectortag(below(10) < 8 ? "代理" : "selector-" + std::to_string(below(4)));
    }
    const std::string dst = address();
    route->set_dst(dst);
    // Generated names start with "s", so this prefix test picks out exactly the numeric addresses;
    // only those get a sniffed or mapped domain.
    if (dst.rfind("10.", 0) == 0) {
        if (below(2) == 0) route->set_sniffdomain("sniffed" + std::to_string(below(500)) + ".example.org");
        if (below(10) < 3) route->set_iptodomain("mapped" + std::to_string(below(500)) + ".example.net");
    }
    if (below(10) < 7) {
        const std::string app = std::to_string(below(60));
        route->set_appid("C:\\Program Files\\App" + app + "\\app" + app + ".exe");
    }
    m_recentSids.push_back(m_sid);
    if (m_recentSids.size() > kRecentSessions) m_recentSids.pop_front();
    return message;
}

x::userlogger::UserLogMessage UserLogScript::sessionEnd() {
    x::userlogger::UserLogMessage message;
    auto* end = message.mutable_sessionerror();
    // The sid stays in the list, so one session can be reported as ended more than once.
    end->set_sid(m_recentSids[static_cast<std::size_t>(below(static_cast<int>(m_recentSids.size())))]);
    if (below(10) < 3) end->set_message("connection reset by peer");
    end->set_up(below(20) == 0 ? 0 : 1 + below(1'000'000));
    end->set_down(below(20) == 0 ? 0 : 1 + below(10'000'000));
    if (below(2) == 0) end->set_dns("1.1.1.1:53");
    return message;
}

x::userlogger::UserLogMessage UserLogScript::reject(std::int64_t nowSeconds) {
    x::userlogger::UserLogMessage message;
    auto* reject = message.mutable_rejectmessage();
    reject->set_dst(address());
    reject->set_timestamp(nowSeconds);
    if (below(2) == 0) reject->set_domain("blocked" + std::to_string(below(300)) + ".example.com");
    reject->set_reason("blocked by rule");
    if (below(2) == 0) reject->set_appid("C:\\Windows\\svchost.exe");
    return message;
}

// The thread starts running inside this initialiser, so m_thread has to stay the last member: run
// already uses the plan, the hub and the counters.
UserLogGenerator::UserLogGenerator(MessageHub& hub, UserLogPlan plan)
    : m_hub(hub), m_plan(plan), m_thread([this](std::stop_token stop) { run(stop); }) {}

UserLogGenerator::~UserLogGenerator() {
    m_thread.request_stop();
    if (m_thread.joinable()) m_thread.join();
}

nlohmann::json UserLogGenerator::stateJson() const {
    return json{{"generated", m_generated.load()}, {"delivered", m_delivered.load()}, {"running", m_running.load()}};
}

void UserLogGenerator::run(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    UserLogScript script(m_plan.seed, m_plan.tags);
    const auto start = Clock::now();
    const auto duration = std::chrono::seconds(m_plan.seconds);
    // For 6000 a minute over 60 seconds this is 6000. The division rounds down, so 30 a minute for
    // one second sends nothing.
    const auto total = static_cast<std::uint64_t>(m_plan.perMinute) * static_cast<std::uint64_t>(m_plan.seconds) / 60;
    std::uint64_t sent = 0;
    while (!stop.stop_requested() && sent < total) {
        // Capping the elapsed time at the duration keeps a late wake-up from asking for more than
        // the total.
        const auto elapsed = std::min<Clock::duration>(Clock::now() - start, duration);
        const auto due = static_cast<std::uint64_t>(
            static_cast<double>(total) * std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(duration));
        const auto nowSeconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        // Sends whatever has fallen due since the last pass: of 6000 records over 60 seconds, 150
        // are due after 1.5 seconds. A slow pass is therefore caught up in a burst, and the stop
        // check inside lets the destructor interrupt it.
        for (; sent < due && !stop.stop_requested(); ++sent) {
            const std::string bytes = script.next(nowSeconds).SerializeAsString();
            ++m_generated;
            if (m_hub.publish(bytes) > 0) ++m_delivered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_running = false;
}

} // namespace devcore
