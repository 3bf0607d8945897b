#pragma once

#include "DebugLogActions.h"

#include <QString>

#include <functional>
#include <optional>

namespace settings {
class AppLocalizations;
}
namespace logs {
class DebugLogService;
}

namespace host {

// The debug-log page's actions over the debug-log service: the reason dialog comes first, and
// the page shows the upload running only once the user has confirmed.
class DebugLogPageActions final : public shell::DebugLogActions {
public:
    // The reason the user gave, or nothing when the dialog was cancelled.
    using AskReason = std::function<QCoro::Task<std::optional<QString>>()>;

    DebugLogPageActions(logs::DebugLogService& service, AskReason askReason)
        : m_service(service), m_askReason(std::move(askReason)) {}

    QCoro::Task<> onDebugLogSwitch(bool on) override;
    QCoro::Task<> uploadDebugLogs(std::function<void(bool uploading)> showUploading) override;
    QCoro::Task<> exportDebugLogs() override;

    static QString reasonDialogTitle(const settings::AppLocalizations& texts);

private:
    logs::DebugLogService& m_service;
    AskReason m_askReason;
};

} // namespace host
