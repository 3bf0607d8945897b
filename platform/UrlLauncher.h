#pragma once

#include <QCoroTask>
#include <QUrl>

namespace platform {

// Opens an address in the desktop's browser or mail program.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when nothing on the desktop takes the address: no handler to start, or the handler
    // said it could not open it.
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
};

} // namespace platform
