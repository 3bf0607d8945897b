/*
 * Passes the page's debug-log actions on to the service; the upload alone adds a step, asking for
 * a reason before anything is sent.
 */
#include "DebugLogPageActions.h"

#include "AppLocalizations.h"
#include "DebugLogService.h"

namespace host {

QString DebugLogPageActions::reasonDialogTitle(const settings::AppLocalizations& texts) {
    return texts.text(QString::fromUtf8("请描述您遇到的问题，如果您已于客服沟通，可以不填"),
                      QStringLiteral("Please describe the problem you met; if you have already talked to our "
                                     "support, a word is enough"));
}

QCoro::Task<> DebugLogPageActions::onDebugLogSwitch(bool on) { co_await m_service.onDebugLogSwitch(on); }

QCoro::Task<> DebugLogPageActions::uploadDebugLogs(std::function<void(bool uploading)> showUploading) {
    const std::optional<QString> reason = co_await m_askReason();
    // Cancel sends nothing: the debug logs show the user's sites and apps.
    if (!reason) co_return;
    // Called before the upload is awaited, so the page shows it running meanwhile. A reason that
    // is present but empty also gets here; only nullopt counts as a cancel.
    showUploading(true);
    co_await m_service.uploadDebugLogs(reason);
}

QCoro::Task<> DebugLogPageActions::exportDebugLogs() { co_await m_service.exportDebugLogs(); }

} // namespace host
