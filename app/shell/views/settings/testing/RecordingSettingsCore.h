#pragma once

#include "SettingsCore.h"

#include <QList>

namespace shell::testing {

// Counts restarts and records the proxy-share forms it is given. A form is checked as the real
// save checks it; one that passes is recorded as saved, and nothing is stored.
class RecordingSettingsCore final : public SettingsCore {
public:
    QCoro::Task<> restartCore() override;
    std::optional<core::ProxyShareFieldErrors> saveProxyShare(const core::ProxyShareForm& form,
                                                              const settings::AppLocalizations& texts) override;

    int restarts = 0;
    QList<core::ProxyShareForm> saved;
};

} // namespace shell::testing
