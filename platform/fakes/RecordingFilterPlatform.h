#pragma once

#include "guard/FilterPlatform.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::fakes {

// Records every call as a line ("open 1", "filter 1 v4 if 7", "close 1") and keeps the filters
// of the open sessions; failAt makes the next call of that step (after failSkip
// more) answer failCode.
class RecordingFilterPlatform final : public guard::FilterPlatform {
public:
    std::uint32_t openDynamicSession(const guard::SessionSpec& spec, Session& session) override;
    std::uint32_t beginTransaction(Session session) override;
    std::uint32_t addProvider(Session session, const guard::ProviderSpec& provider) override;
    std::uint32_t addSublayer(Session session, const guard::SublayerSpec& sublayer) override;
    std::uint32_t commitTransaction(Session session) override;
    std::uint32_t executablePath(std::string& path) override;
    std::uint32_t appIdFromFileName(const std::string& path, std::vector<std::uint8_t>& appId) override;
    std::uint32_t addFilter(Session session, const guard::FilterSpec& filter) override;
    void closeSession(Session session) override;
    bool isAlreadyExists(std::uint32_t code) const override { return code == kAlreadyExists; }
    std::string failureText(guard::FilterStep step, std::uint32_t code) override;

    static constexpr std::uint32_t kAlreadyExists = 0x80320009;

    std::vector<std::string> calls;
    std::set<Session> openSessions;
    std::vector<guard::FilterSpec> filters;  // of the open sessions
    std::optional<guard::SessionSpec> lastSession;
    std::optional<guard::FilterStep> failAt;
    int failSkip = 0;  // calls of the failing step that still succeed first
    std::uint32_t failCode = 5;
    std::string ownPath = "C:\\Program Files\\Ombrix\\ombrix.exe";

private:
    std::uint32_t answer(guard::FilterStep step);
    Session m_nextSession = 1;
    std::vector<Session> m_filterSessions;
};

} // namespace platform::fakes
