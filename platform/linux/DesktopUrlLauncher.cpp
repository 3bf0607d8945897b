#include "linux/DesktopUrlLauncher.h"

#include <QDesktopServices>

namespace platform::linux {

bool DesktopUrlLauncher::openUrl(const QUrl& url) {
    // An address that does not parse would reach the desktop as an empty one.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform::linux
