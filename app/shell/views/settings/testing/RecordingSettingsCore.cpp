/*
 * Counts restarts and puts proxy-share forms through core::validateProxyShareForm(), handing its
 * field errors back to the page.
 */
#include "RecordingSettingsCore.h"

namespace shell::testing {

QCoro::Task<> RecordingSettingsCore::restartCore() {
    ++restarts;
    co_return;
}

std::optional<core::ProxyShareFieldErrors> RecordingSettingsCore::saveProxyShare(const core::ProxyShareForm& form,
                                                                                const settings::AppLocalizations& texts) {
    core::ProxyShareFieldErrors errors = core::validateProxyShareForm(form, texts);
    // A refused form is not appended, so the size of saved counts accepted saves alone.
    if (!errors.isEmpty()) return errors;
    saved.append(form);
    return std::nullopt;
}

} // namespace shell::testing
