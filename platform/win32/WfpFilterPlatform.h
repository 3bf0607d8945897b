#pragma once

#include "guard/FilterPlatform.h"

namespace platform::win32 {

// The guard's packet filter on Windows: the Filtering Platform's management calls in a dynamic
// session, whose provider, sublayer and filters vanish when the engine handle is closed or the
// process ends.
class WfpFilterPlatform final : public guard::FilterPlatform {
public:
    std::uint32_t openDynamicSession(const guard::SessionSpec& spec, Session& session) override;
    std::uint32_t beginTransaction(Session session) override;
    std::uint32_t addProvider(Session session, const guard::ProviderSpec& provider) override;
    std::uint32_t addSublayer(Session session, const guard::SublayerSpec& sublayer) override;
    std::uint32_t commitTransaction(Session session) override;
    // The running program's full path, however long.
    std::uint32_t executablePath(std::string& path) override;
    std::uint32_t appIdFromFileName(const std::string& path, std::vector<std::uint8_t>& appId) override;
    std::uint32_t addFilter(Session session, const guard::FilterSpec& filter) override;
    void closeSession(Session session) override;
    bool isAlreadyExists(std::uint32_t code) const override;
    std::string failureText(guard::FilterStep step, std::uint32_t code) override;
};

} // namespace platform::win32
