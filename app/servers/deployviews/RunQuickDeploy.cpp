/*
 * Carries a tap on a preset through confirmation, deployment and report. runQuickDeploy waits for
 * the answer, then for the deployment, and hands the nodes on before it shows one message for
 * success or failure. A declined confirmation ends it silently. Because these are coroutines,
 * everything passed by reference, including the references inside the context, must live until
 * they finish.
 */
#include "RunQuickDeploy.h"

#include "AppError.h"
#include "DeployPresetTile.h"
#include "FailureText.h"
#include "HostKeyMismatch.h"
#include "LanguageController.h"
#include "ShowEditor.h"
#include "SnackBarQueue.h"

#include <memory>

namespace servers {
namespace {

const QString kDefaultGroup = QStringLiteral("default");

} // namespace

QCoro::Task<bool> confirmDeployment(QWidget& window, const ui::WindowWidthModel& width, ui::EditorPageHost& pages,
                                    const QuickDeployPreset& preset, const settings::AppLocalizations& texts) {
    constexpr int kDialogAbove = 600;
    ui::EditorOptions options;
    options.title = texts.text(QStringLiteral("快捷部署"), QStringLiteral("Quick Deploy"));
    options.showSave = true;
    // There is nothing to store, so this just succeeds; the answer is what showEditor returns.
    options.onSave = [] { return true; };
    options.maxDialogWidth = 500;
    options.saveLabel = texts.text(QStringLiteral("部署"), QStringLiteral("Deploy"));
    options.cancelLabel = texts.text(QStringLiteral("关闭"), QStringLiteral("Close"));
    options.dialogAboveWidth = kDialogAbove;
    auto tile = std::make_unique<DeployPresetTile>(preset, texts);
    // Uses the same limit as the editor options, so the tile asks for 500 only when it will sit in
    // a dialog. At 600 or with no known width it keeps its natural size.
    if (width.width() && *width.width() > kDialogAbove) tile->setPreferredWidth(options.maxDialogWidth);
    co_return co_await ui::showEditor(window, width, pages, std::move(tile), std::move(options), texts);
}

QString deploySucceededText(const settings::AppLocalizations& texts, const QString& serverName,
                            const QuickDeployPreset& preset) {
    const QString& title = preset.texts(texts).title;
    // The word order differs between the languages, so each sentence is put together separately:
    // Chinese names the server first, English the preset.
    return texts.isChinese() ? QStringLiteral("服务器") + serverName + QStringLiteral(" ") + title +
                                   QStringLiteral(" 部署成功")
                             : title + QStringLiteral(" on Server-") + serverName + QStringLiteral(" succeeded");
}

QString deployFailedText(const settings::AppLocalizations& texts, const QString& serverName, const std::exception& error) {
    const QString lead = texts.text(QStringLiteral("部署失败"), QStringLiteral("Failed to deploy"));
    const auto* appError = dynamic_cast<const engine::AppError*>(&error);
    // The two known codes are checked before the general AppError branch, which would otherwise
    // take them. A cancellation also drops the "Failed to deploy" lead, since the user asked for
    // it.
    if (appError && appError->codeName() == QLatin1String(kDeploymentCancelledCode))
        return texts.text(QStringLiteral("已取消到服务器%1的部署"), QStringLiteral("The deployment to Server-%1 was cancelled"))
            .arg(serverName);
    if (appError && appError->codeName() == QLatin1String(kInvalidSshUserCode))
        return lead + texts.text(QStringLiteral("：SSH用户名无效"), QStringLiteral(": Invalid SSH user name"));
    if (appError) return serverFailureText(texts, lead, *appError);
    // Other exceptions have no code to look up, so their own text is shown, read as UTF-8.
    return settings::failureMessage(texts, lead, QString::fromUtf8(error.what()));
}

// Server and preset are taken by value because the coroutine outlives the tap that started it.
QCoro::Task<> runQuickDeploy(QuickDeployContext context, db::SshServer server, QuickDeployPreset preset) {
    if (!co_await confirmDeployment(context.window, context.width, context.pages, preset,
                                    context.language.localizations()))
        co_return;
    std::optional<QString> failure;
    try {
        QList<db::OutboundHandler> nodes = co_await deployPreset(context.tracker, server, preset, context.services);
        // Inside the try, so an exception while adding the nodes is reported as a failed
        // deployment too.
        if (context.addNodes) context.addNodes(std::move(nodes), kDefaultGroup);
    } catch (const std::exception& error) {
        // The text is built while the exception still exists; the message itself is shown after
        // the handler.
        failure = deployFailedText(context.language.localizations(), server.name, error);
    }
    // The language of the moment the deployment ended, which may be minutes later.
    const settings::AppLocalizations texts = context.language.localizations();
    context.snackBars.showSnackBar(failure ? *failure : deploySucceededText(texts, server.name, preset));
}

} // namespace servers
