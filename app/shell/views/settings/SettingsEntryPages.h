#pragma once

#include "SettingItem.h"
#include "SettingsPageServices.h"

#include <memory>

namespace ui {
class Page;
}

namespace shell {

// The page of one settings entry; showAppBar when it is a route of its own.
std::unique_ptr<ui::Page> makeSettingsEntryPage(SettingItem item, bool showAppBar, const SettingsPageServices& services,
                                                const settings::AppLocalizations& texts);

} // namespace shell
