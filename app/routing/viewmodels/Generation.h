#pragma once

#include <cstdint>

namespace routing {

// Tickets for requests and subscriptions: a result is applied only while its ticket is the
// newest, so a read that a later one superseded never overwrites what that one showed.
class Generation {
public:
    std::uint64_t next() { return ++m_current; }
    bool isCurrent(std::uint64_t ticket) const { return ticket == m_current; }

private:
    std::uint64_t m_current = 0;
};

} // namespace routing
