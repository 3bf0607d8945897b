#include "DomainSetCycle.h"

#include <unordered_map>
#include <vector>

namespace core {

std::optional<std::string> findDomainSetCycle(const std::string& name, const LargeDomainSetLookup& lookup) {
    struct Frame {
        std::string owner;
        std::vector<std::string> members;
        std::size_t next = 0;
    };
    // false while a set's members are being followed, true once they all have been.
    std::unordered_map<std::string, bool> finished;
    // An explicit stack: stored rows may nest deeper than the call stack should.
    std::vector<Frame> path;

    auto enter = [&](const std::string& member) -> std::optional<std::string> {
        std::optional<x::GreatDomainSetConfig> set = lookup(member);
        if (!set) return std::nullopt;
        const auto [state, isNew] = finished.try_emplace(set->name(), false);
        if (!isNew) return state->second ? std::nullopt : std::optional<std::string>(set->name());
        Frame frame{set->name(), {set->innames().begin(), set->innames().end()}};
        frame.members.insert(frame.members.end(), set->exnames().begin(), set->exnames().end());
        path.push_back(std::move(frame));
        return std::nullopt;
    };

    if (auto cycle = enter(name)) return cycle;
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next == top.members.size()) {
            finished[top.owner] = true;
            path.pop_back();
            continue;
        }
        const std::string member = top.members[top.next++];  // a copy: enter() may grow the path
        if (auto cycle = enter(member)) return cycle;
    }
    return std::nullopt;
}

} // namespace core
