#include "StartFailure.h"

#include "DeepLink.h"
#include "FailureText.h"

namespace shell {
namespace {

// What failed, as the user reads it.
QString whatFailed(const settings::AppLocalizations& texts, StartStep step) {
    switch (step) {
    case StartStep::settingsStore:
        return texts.text(QStringLiteral("无法读取 Ombrix 的设置"), QStringLiteral("Ombrix's settings could not be read"));
    case StartStep::supportFolder:
        return texts.text(QStringLiteral("无法准备 Ombrix 的数据文件夹"),
                          QStringLiteral("Ombrix's data folder could not be prepared"));
    case StartStep::database:
        return texts.text(QStringLiteral("无法打开配置文件的数据库"),
                          QStringLiteral("The profile's database could not be opened"));
    case StartStep::window:
        return texts.text(QStringLiteral("无法打开窗口"), QStringLiteral("The window could not be opened"));
    case StartStep::other: break;
    }
    return texts.text(QStringLiteral("启动时出错"), QStringLiteral("Something failed while starting"));
}

} // namespace

StartAdvice linkTooLongAdvice() {
    return {QStringLiteral("Ombrix 已在运行，但该链接过长，无法交给它（最多 %1 个字符）。请在 Ombrix 中手动添加该订阅。")
                .arg(kMaxLinkLength),
            QStringLiteral("Ombrix is running, but the link is too long to hand over to it (at most %1 characters). "
                           "Add the subscription in Ombrix by hand.")
                .arg(kMaxLinkLength)};
}

StartAdvice runningInstanceSilentAdvice() {
    return {QStringLiteral("Ombrix 已在运行，但没有应答。请关闭它后重试。"),
            QStringLiteral("Ombrix is running but did not answer. Close it and try again.")};
}

QString startStepName(StartStep step) {
    switch (step) {
    case StartStep::settingsStore: return QStringLiteral("initSettingsStore");
    case StartStep::supportFolder: return QStringLiteral("appSupportDirectory");
    case StartStep::database: return QStringLiteral("initDatabase");
    case StartStep::window: return QStringLiteral("initWindow");
    case StartStep::other: break;
    }
    return QStringLiteral("startUp");
}

ExplainedStartError::ExplainedStartError(const QString& reason, StartAdvice advice)
    : engine::AppError(reason), m_advice(std::move(advice)) {}

StartStepError::StartStepError(StartFailure failure)
    : engine::AppError(startStepName(failure.step) + QStringLiteral(" failed: ") + failure.reason),
      m_failure(std::move(failure)) {}

StartFailureBox startFailureBox(const settings::AppLocalizations& texts, const StartFailure& failure) {
    settings::FailureText explained = settings::explainFailure(texts, failure.reason);
    // The step's name only helps whoever reads a report, so it goes with the reason.
    explained.detail = startStepName(failure.step) + QStringLiteral(": ") + explained.detail;
    QString lead = whatFailed(texts, failure.step);
    if (failure.advice) {
        explained.message = texts.text(failure.advice->zh, failure.advice->en);
        lead.clear();
    } else if (!explained.isKnown) {
        explained.message = texts.text(QStringLiteral("请重新启动 Ombrix；如果仍然失败，请报告下面的详情。"),
                                       QStringLiteral("Start Ombrix again; if it keeps failing, report the details below."));
    }
    return {texts.text(QStringLiteral("Ombrix 无法启动。"), QStringLiteral("Ombrix could not start.")),
            settings::failureMessage(texts, lead, explained)};
}

} // namespace shell
