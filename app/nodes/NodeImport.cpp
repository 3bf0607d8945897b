/*
 * Turns pasted text into stored subscriptions or nodes. importNodesFromText is the way in: it
 * checks the size, clears the progress message and branches on the kind of text. Subscription
 * links go to the sink, a single one after a prompt for its name, several under generated names.
 * Other text goes through the core's decoder, and the rows made from the answer reach the node
 * list as one AddNodes event. The helpers report bad links themselves and let exceptions pass up
 * to importNodesFromText, which logs and shows them in one place.
 */
#include "NodeImport.h"

#include "FailureText.h"

#include "NodeListController.h"
#include "SubscriptionLink.h"

#include "XApiClient.h"

#include "HandlerRows.h"
#include "OutboundRepository.h"
#include "Rows.h"

#include "AppError.h"
#include "Log.h"

namespace nodes {

namespace {

const QString kImportDefaultGroup = QStringLiteral("default");

std::optional<QString> promptAnswerOf(std::optional<QString> answer) {
    if (answer && answer->isEmpty()) return std::nullopt;  // an empty answer counts as cancelled
    return answer;
}

// taken: the names given in this import, which the store may not hold yet.
QCoro::Task<QString> freeSubscriptionName(db::OutboundRepository& repository, QStringList taken = {}) {
    // Tries numbers upward with one query each, so the lowest free one wins: with "Sub 1" stored
    // and "Sub 2" in taken, the result is "Sub 3". The name is not reserved, so the caller has to
    // add it.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Sub %1").arg(n);
        if (taken.contains(name)) continue;
        const QList<db::Subscription> found = co_await repository.findSubscriptionsByName(name);
        if (found.isEmpty()) co_return name;
    }
}

// Several lines: each link is added under a name of its own, and the result says how many were
// added and how many lines were skipped for being no subscription address.
QCoro::Task<> importSubscriptions(const QStringList& lines, ImportServices services) {
    QStringList links;
    for (const QString& line : lines)
        if (const auto link = cleanSubscriptionLink(line)) links << *link;
    const auto texts = services.feedback.localizations();
    if (links.isEmpty()) {
        if (texts) services.feedback.showMessage(invalidSubscriptionAddressText(*texts), kImportMessageDuration);
        co_return;
    }
    QStringList names;
    for (const QString& link : links) {
        names << co_await freeSubscriptionName(services.repository, names);
        // Links are handed over one at a time: if a later name lookup throws, the earlier ones
        // stay added and the count below is not shown.
        services.subscriptions.addSubscription(names.last(), link);
    }
    if (texts)
        services.feedback.showMessage(subscriptionsAddedText(*texts, links.size(), lines.size() - links.size()),
                                      kImportMessageDuration);
}

QCoro::Task<> importSubscription(const QString& text, ImportServices services) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line;
    // Blank lines are already dropped, so one link followed by a line break still counts as single
    // and gets the prompt.
    if (lines.size() > 1) {
        co_await importSubscriptions(lines, services);
        co_return;
    }
    const std::optional<QString> link = cleanSubscriptionLink(text);
    if (!link) {
        if (const auto texts = services.feedback.localizations())
            services.feedback.showMessage(invalidSubscriptionAddressText(*texts), kImportMessageDuration);
        co_return;
    }
    // Without localizations the prompt is still opened, with an empty title.
    const QString title = services.feedback.localizations()
                              ? services.feedback.localizations()->text(QStringLiteral("添加一个备注?"),
                                                                        QStringLiteral("Add a remark?"))
                              : QString();
    std::optional<QString> name = promptAnswerOf(co_await services.feedback.promptText(title));
    // Cancelling the prompt does not cancel the import: the link is stored under a generated name.
    if (!name) name = co_await freeSubscriptionName(services.repository);
    services.subscriptions.addSubscription(*name, *link);
}

QCoro::Task<> importShareLinks(const QString& text, ImportServices services) {
    const x::api::DecodeResponse response = co_await services.api.decode(text);
    QStringList failed;
    failed.reserve(response.failednodes_size());
    for (const std::string& line : response.failednodes()) failed.push_back(QString::fromStdString(line));
    const qint64 decoded = response.handlers_size();
    // Nothing decoded: nothing to store, and no group made for it.
    if (decoded > 0) {
        const QString title = services.feedback.localizations()
                                  ? services.feedback.localizations()->text(QStringLiteral("添加至分组"),
                                                                            QStringLiteral("Add to Group"))
                                  : QString();
        // Here too a cancelled or empty prompt goes on, with the nodes put into "default".
        const QString group = promptAnswerOf(co_await services.feedback.promptText(title)).value_or(kImportDefaultGroup);
        QList<db::OutboundHandler> rows;
        rows.reserve(decoded);
        for (const x::OutboundHandlerConfig& handler : response.handlers()) {
            x::HandlerConfig config;
            *config.mutable_outbound() = handler;
            // Has to come before the row is made, because the config is moved into it on the next
            // step.
            db::cleanNodeNames(config);
            rows.push_back(db::newOutboundHandler(std::move(config)));
        }
        AddNodes add{std::move(rows), group};
        // The node list shows its own message when the write fails.
        const bool stored = co_await services.nodes.run(std::move(add));
        // Leaves without a result message, so the lines that failed to decode are not listed
        // either.
        if (!stored) co_return;
    }
    const auto texts = services.feedback.localizations();
    // The size of failed, and the emptiness check below, must be read before the list is moved
    // into showResult.
    const QString message = texts ? texts->nodesImportResult(decoded, failed.size()) : QString();
    // Offered only when there is something to open.
    const QString action = texts && !failed.isEmpty() ? failedNodesTitle(*texts) : QString();
    services.feedback.showResult(message, action, std::move(failed), kImportMessageDuration);
}

} // namespace

// The text is taken by value because the helpers keep references to it across their suspensions.
// The services are references, so they must outlive the task. The first size test counts UTF-16
// units, which never exceed the UTF-8 bytes, and so refuses a huge text without converting it. The
// second catches the rest: 6 million Chinese characters pass the first but take about 18 million
// bytes, over the limit of 16,777,216.
QCoro::Task<> importNodesFromText(QString text, ImportServices services) {
    // Checked before anything is asked or sent: the core takes no more than this at once.
    if (text.size() > kMaxImportTextBytes || text.toUtf8().size() > kMaxImportTextBytes) {
        if (const auto texts = services.feedback.localizations())
            services.feedback.showMessage(importTooLargeText(*texts), kImportFailureDuration);
        co_return;
    }
    QString error;
    try {
        // Done before the branches, so the progress message is gone by the time a prompt or result
        // appears.
        services.feedback.dismissMessage();
        if (isSubscriptionText(text))
            co_await importSubscription(text, services);
        else
            co_await importShareLinks(text, services);
        // Success ends here; the code after the handlers runs only for a failure.
        co_return;
    } catch (const engine::AppError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Said to the user below, so the general log has it too, whatever the error file's setting.
    engine::logError(QStringLiteral("getNodes error: ") + error);
    engine::reportError(QStringLiteral("getNodes error"), error);
    const auto texts = services.feedback.localizations();
    // With nowhere to show a message, the failure is left in the logs written above.
    if (!texts) co_return;
    // A known failure (a refused or timed-out fetch) says what it was; anything else is taken
    // for a text that is no subscription.
    settings::FailureText explained = settings::explainFailure(*texts, error);
    if (!explained.isKnown) explained.message = importFailedText(*texts);
    services.feedback.showMessage(
        settings::failureMessage(*texts, explained.isKnown ? texts->text(QStringLiteral("获取节点失败"), QStringLiteral("Failed to get nodes"))
                                                           : QString(),
                                 explained),
        kImportFailureDuration);
}

// Each half fills its own %1 before they are joined; one arg call on the joined text would put the
// added count in both places. With 3 added and 1 skipped, the English reads "Added 3
// subscriptions; 1 line is no subscription address and was skipped".
QString subscriptionsAddedText(const settings::AppLocalizations& texts, qsizetype added, qsizetype skipped) {
    const QString done = texts.text(QStringLiteral("已添加 %1 个订阅"),
                                    added == 1 ? QStringLiteral("Added %1 subscription") : QStringLiteral("Added %1 subscriptions"))
                             .arg(added);
    if (skipped == 0) return done;
    return done + texts.text(QStringLiteral("；%1 行不是订阅地址，已跳过"),
                             skipped == 1 ? QStringLiteral("; %1 line is no subscription address and was skipped")
                                          : QStringLiteral("; %1 lines are no subscription addresses and were skipped"))
                      .arg(skipped);
}

QString clipboardEmptyText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("获取节点失败，剪贴板无内容"), QStringLiteral("Failed to get nodes, clipboard is empty"));
}

QString qrDecodeFailedText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("无法解码二维码"), QStringLiteral("Failed to decode QR code"));
}

QString noQrCodeText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("图片中未找到二维码"), QStringLiteral("No QR code was found in the picture"));
}

// Stands in for errors that explainFailure does not know.
QString importFailedText(const settings::AppLocalizations& texts) {
    return texts.text(
        QStringLiteral("获取节点失败，请复制正确格式的订阅链接后重试"),
        QStringLiteral("Failed to get nodes, your pasteboard does not contain a subscription url that Ombrix can parse"));
}

// The 16 MiB is written out in both languages, so it has to be changed together with
// kMaxImportTextBytes.
QString importTooLargeText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("获取节点失败，剪贴板内容超过 16 MiB"),
                      QStringLiteral("Failed to get nodes, the clipboard holds more than 16 MiB of text"));
}

QString gettingNodesText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("获取节点/订阅中"), QStringLiteral("Getting Nodes/Subscriptions"));
}

// Serves as the action label on the import result, where an empty label is passed if no line
// failed.
QString failedNodesTitle(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("失败节点"), QStringLiteral("Failed nodes"));
}

} // namespace nodes
