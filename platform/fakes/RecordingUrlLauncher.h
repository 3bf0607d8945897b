#pragma once

#include "UrlLauncher.h"

#include <QList>

namespace platform::fakes {

// Records every address it is asked to open; with refuse set it opens none and answers false.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> openUrl(QUrl url) override {
        opened.append(url);
        co_return !refuse;
    }

    QList<QUrl> opened;
    bool refuse = false;
};

} // namespace platform::fakes
