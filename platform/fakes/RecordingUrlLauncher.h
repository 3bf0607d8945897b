#pragma once

#include "UrlLauncher.h"

#include <QList>

namespace platform::fakes {

// Records every address it is asked to open; with refuse set it opens none and answers false.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return !refuse;
    }

    QList<QUrl> opened;
    bool refuse = false;
};

} // namespace platform::fakes
