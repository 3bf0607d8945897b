/*
 * Builds the page that belongs to a settings entry and hands its ownership to the caller. The
 * narrow routes pass showAppBar as true, so the page brings its own title bar.
 */
#include "SettingsEntryPages.h"

#include "AccountPage.h"
#include "AdvancedSettingsPage.h"
#include "ContactUsPage.h"
#include "DebugLogSection.h"
#include "GeneralSettingsPage.h"
#include "OpenSourceLicensesPage.h"
#include "PrivacySettingPage.h"

namespace shell {

std::unique_ptr<ui::Page> makeSettingsEntryPage(SettingItem item, bool showAppBar, const SettingsPageServices& services,
                                                const settings::AppLocalizations& texts) {
    // There is no default label, so a compiler that checks enum switches can warn when a new entry
    // has no page.
    switch (item) {
    case SettingItem::account:
        return std::make_unique<AccountPage>(showAppBar, services.account, services.urls, services.snackBars, texts);
    case SettingItem::advanced: return std::make_unique<AdvancedSettingsPage>(showAppBar, services, texts);
    case SettingItem::general: return std::make_unique<GeneralSettingsPage>(showAppBar, services, texts);
    case SettingItem::privacyPolicy: return std::make_unique<PrivacySettingPage>(showAppBar, services, texts);
    case SettingItem::contactUs: return std::make_unique<ContactUsPage>(showAppBar, services, texts);
    case SettingItem::openSourceSoftwareNotice:
        return std::make_unique<OpenSourceLicensesPage>(showAppBar, services, texts);
    case SettingItem::debugLog: return std::make_unique<DebugLogSection>(showAppBar, services, texts);
    }
    // Reached only by a value that matches no case, such as a number cast to SettingItem; the
    // account page stands in, so callers do not get null.
    return std::make_unique<AccountPage>(showAppBar, services.account, services.urls, services.snackBars, texts);
}

} // namespace shell
