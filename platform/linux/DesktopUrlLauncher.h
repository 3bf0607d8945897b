#pragma once

#include "UrlLauncher.h"

namespace platform::linux {

// Hands the address to the desktop's handler for its scheme (xdg-open and its kin).
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace platform::linux
