#include "RecordingDebugLogs.h"

namespace shell::testing {

QCoro::Task<> RecordingDebugLogs::onDebugLogSwitch(bool on) {
    switches.append(on);
    co_return;
}

QCoro::Task<> RecordingDebugLogs::uploadDebugLogs(std::function<void(bool uploading)> showUploading) {
    ++uploads;
    auto upload = std::make_shared<engine::SharedPromise<>>();
    // The coroutine keeps its own reference, so finishUpload() may drop the member while the wait
    // is ending.
    m_upload = upload;
    showUploading(true);
    co_await upload->wait();
    showUploading(false);
}

QCoro::Task<> RecordingDebugLogs::exportDebugLogs() {
    ++exports;
    co_return;
}

void RecordingDebugLogs::finishUpload() {
    if (m_upload) m_upload->setValue();
    m_upload.reset();
}

} // namespace shell::testing
