#pragma once

#include "guard/DnsGuardPlan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::guard {

// The steps of building a guard; each failure is reported under its step.
enum class FilterStep {
    EngineOpen,
    TransactionBegin,
    ProviderAdd,
    SubLayerAdd,
    TransactionCommit,
    AppIdFromFileName,
    FilterAdd,
};

// The system's packet filter as the guard needs it: a session whose objects vanish when it is
// closed or the process ends. Calls answer 0 or the system's error code.
class FilterPlatform {
public:
    using Session = std::uint64_t;

    virtual ~FilterPlatform() = default;
    virtual std::uint32_t openDynamicSession(const SessionSpec& spec, Session& session) = 0;
    virtual std::uint32_t beginTransaction(Session session) = 0;
    virtual std::uint32_t addProvider(Session session, const ProviderSpec& provider) = 0;
    virtual std::uint32_t addSublayer(Session session, const SublayerSpec& sublayer) = 0;
    virtual std::uint32_t commitTransaction(Session session) = 0;
    // The running program's own identity (its file, or what stands for it); a nonzero code when
    // it cannot be read.
    virtual std::uint32_t executablePath(std::string& path) = 0;
    virtual std::uint32_t appIdFromFileName(const std::string& path, std::vector<std::uint8_t>& appId) = 0;
    virtual std::uint32_t addFilter(Session session, const FilterSpec& filter) = 0;
    // Removes everything the session added; an open transaction ends with it.
    virtual void closeSession(Session session) = 0;
    virtual bool isAlreadyExists(std::uint32_t code) const = 0;
    // The text reported for a failed step: the step's name followed by the system's text.
    virtual std::string failureText(FilterStep step, std::uint32_t code) = 0;
};

// The Filtering Platform function behind each step, as the failure texts name it.
const char* fwpmStepName(FilterStep step);

} // namespace platform::guard
