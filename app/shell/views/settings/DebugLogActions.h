#pragma once

#include <QCoroTask>

#include <functional>

namespace shell {

// The debug-log page's three operations. Each shows its own messages; the page only shows the
// switch and, while an upload runs, its progress.
class DebugLogActions {
public:
    virtual ~DebugLogActions() = default;
    // Stores the switch, restarts the core and, when switched off, deletes the debug logs.
    virtual QCoro::Task<> onDebugLogSwitch(bool on) = 0;
    // Asks for a reason, then uploads the debug logs; showUploading(true) once the upload
    // itself starts and showUploading(false) when it ends.
    virtual QCoro::Task<> uploadDebugLogs(std::function<void(bool uploading)> showUploading) = 0;
    // Copies the debug logs to the user's Downloads folder.
    virtual QCoro::Task<> exportDebugLogs() = 0;
};

} // namespace shell
