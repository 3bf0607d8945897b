#pragma once

#include "guard/FilterPlatform.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace platform::guard {

// A failed guard step; what() is the step's name and the system's text.
class DnsGuardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Holds at most one guard: a session with the provider, the sublayer and the two block filters.
// Any failure leaves no guard behind.
class DnsGuardEngine {
public:
    explicit DnsGuardEngine(FilterPlatform& platform);
    ~DnsGuardEngine();
    DnsGuardEngine(const DnsGuardEngine&) = delete;
    DnsGuardEngine& operator=(const DnsGuardEngine&) = delete;

    // Replaces any guard with one that exempts the given interface. Throws DnsGuardError.
    void addDnsBlockFilters(std::uint32_t interfaceIndex);
    // Closes the guard's session when there is one.
    void removeDnsBlockFilters();
    bool hasGuard() const { return m_session.has_value(); }

private:
    FilterPlatform::Session openDnsGuardEngine(const DnsGuardObjects& objects);
    [[noreturn]] void failClosing(FilterPlatform::Session session, FilterStep step, std::uint32_t code);

    FilterPlatform& m_platform;
    std::optional<FilterPlatform::Session> m_session;
};

} // namespace platform::guard
