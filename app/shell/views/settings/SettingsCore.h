#pragma once

#include "ProxyShareForm.h"

#include <QCoroTask>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace shell {

// What the settings pages ask of the running core.
class SettingsCore {
public:
    virtual ~SettingsCore() = default;
    // Restarts a connected core so a stored change takes effect; otherwise does nothing.
    virtual QCoro::Task<> restartCore() = 0;
    // Checks and stores the proxy-share page and has a running core follow it. Answers the
    // field errors when the form is refused, with nothing stored.
    virtual std::optional<core::ProxyShareFieldErrors> saveProxyShare(const core::ProxyShareForm& form,
                                                                      const settings::AppLocalizations& texts) = 0;
};

} // namespace shell
