#pragma once

#include <QUrl>

namespace platform {

// Opens an address in the desktop's browser or mail program.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when nothing on the desktop takes the address.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace platform
