/*
 * Lets settings pages restart the core and save the proxy-share form through the SettingsCore
 * interface, without handling the controller themselves.
 */
#pragma once

#include "SettingsCore.h"

namespace core {
class CoreController;
}
namespace settings {
class SettingsStore;
}

namespace shell {

// The settings pages' core operations on the program's core controller.
class ControllerSettingsCore final : public SettingsCore {
public:
    ControllerSettingsCore(core::CoreController& controller, settings::SettingsStore& settings)
        : m_controller(controller), m_settings(settings) {}

    QCoro::Task<> restartCore() override;
    std::optional<core::ProxyShareFieldErrors> saveProxyShare(const core::ProxyShareForm& form,
                                                              const settings::AppLocalizations& texts) override;

private:
    // Borrowed, like the store below: both must outlive this object and be the pair the rest of
    // the program uses.
    core::CoreController& m_controller;
    settings::SettingsStore& m_settings;
};

} // namespace shell
