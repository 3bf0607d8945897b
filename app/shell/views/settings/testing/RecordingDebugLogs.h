#pragma once

#include "DebugLogActions.h"

#include "SharedPromise.h"

#include <QList>

#include <memory>

namespace shell::testing {

// Records the switch values and counts exports; an upload shows its progress and then waits
// until finishUpload().
class RecordingDebugLogs final : public DebugLogActions {
public:
    QCoro::Task<> onDebugLogSwitch(bool on) override;
    QCoro::Task<> uploadDebugLogs(std::function<void(bool uploading)> showUploading) override;
    QCoro::Task<> exportDebugLogs() override;

    void finishUpload();

    QList<bool> switches;
    int uploads = 0;
    int exports = 0;

private:
    std::shared_ptr<engine::SharedPromise<>> m_upload;
};

} // namespace shell::testing
