/*
 * Hands the settings pages' requests on to the core: a restart goes to the controller, a
 * proxy-share form to core::saveProxyShareSettings with the stored settings.
 */
#include "ControllerSettingsCore.h"

#include "CoreController.h"

namespace shell {

QCoro::Task<> ControllerSettingsCore::restartCore() { return m_controller.restartCore(); }

std::optional<core::ProxyShareFieldErrors> ControllerSettingsCore::saveProxyShare(const core::ProxyShareForm& form,
                                                                                 const settings::AppLocalizations& texts) {
    return core::saveProxyShareSettings(form, m_settings, m_controller, texts);
}

} // namespace shell
