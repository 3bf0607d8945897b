// Importing 10,000 share links (about 3 MB) from the clipboard: through the core's decoder to
// the nodes stored and shown by the node list, beside the decoder alone plus the repository's
// insert of the same rows, in one run. Goal: at most 1.5 times the baseline.

#include "NodeListRig.h"

#include "ResultWriter.h"

#include "ClipboardImport.h"
#include "NodeImport.h"

#include "XApiClient.h"

#include "AppDatabase.h"
#include "RatioReporter.h"
#include "RunTask.h"
#include "TestSupport.h"
#include "fakes/RecordingClipboard.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double kImportGoal = 1.5;
constexpr int kLinks = 10000;
constexpr int kRounds = 7;
constexpr int kIterations = 1;
const QString kGroup = QStringLiteral("imported");

// Trojan links over WebSocket and TLS of about 300 bytes (3 MB in all), at 127.0.0.1:1 where nothing listens,
// so the rechecks that follow an import end at once.
QString clipboardText() {
    QStringList lines;
    lines.reserve(kLinks);
    for (int i = 0; i < kLinks; ++i)
        lines << QStringLiteral("trojan://password-%1-0123456789abcdefghijklmnopqrstuvwxyz@127.0.0.1:1"
                                "?security=tls&sni=edge-%1.cdn.example.com&type=ws&host=edge-%1.cdn.example.com"
                                "&path=%2Fws%2Fentry%2F%1&alpn=h2%2Chttp%2F1.1&fp=chrome&allowInsecure=0&headerType=none"
                                "#Node%20%1%20%E8%8A%82%E7%82%B9%20Tokyo%20Premium")
                     .arg(i);
    return lines.join(QLatin1Char('\n'));
}

// The root view as a benchmark sees it: every prompt answered with the group, nothing shown.
class AnsweringFeedback final : public nodes::ImportFeedback {
public:
    std::optional<settings::AppLocalizations> localizations() const override {
        return settings::AppLocalizations(settings::Language::en);
    }
    void showMessage(const QString&, std::chrono::milliseconds) override {}
    void showResult(const QString& text, const QString&, QStringList, std::chrono::milliseconds) override {
        result = text;
    }
    void showProgress(const QString&, std::chrono::milliseconds) override {}
    void dismissMessage() override {}
    QCoro::Task<std::optional<QString>> promptText(QString) override { co_return std::optional<QString>(kGroup); }
    QString result;
};

class NoSubscriptions final : public nodes::SubscriptionSink {
public:
    void addSubscription(const QString&, const QString&) override {}
};

void clearNodes(bench::NodeListRig& rig) {
    engine::testing::runTask(rig.stack().database().run([](db::Connection& connection) {
        connection.exec(QStringLiteral("DELETE FROM outbound_handlers"));
        connection.exec(QStringLiteral("DELETE FROM outbound_handler_groups WHERE name = 'imported'"));
    }));
}

// Lets the rechecks and country lookups that follow an import end, and their results reach the
// database, before the next round: neither side should run beside them.
void settle(const bench::NodeList& list) {
    engine::testing::processEventsUntil(
        [&] {
            return !list.controller->state().isUpdatingCountries && list.pool->inFlight() == 0 &&
                   list.pool->waiting() == 0;
        },
        std::chrono::seconds(120));
    engine::testing::runTask(list.rechecks->results().flush());
    engine::testing::processEventsFor(std::chrono::milliseconds(300));
}

void registerImportPair(bench::NodeListRig& rig, const QString& text, const bench::PairSides& sides) {
    bench::registerPair(
        sides, "Import10000", kRounds, kIterations,
        [&rig, &text](benchmark::State& state) {
            platform::fakes::RecordingClipboard clipboard;
            clipboard.setText(text);
            AnsweringFeedback feedback;
            NoSubscriptions subscriptions;
            for (auto _ : state) {
                state.PauseTiming();
                std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
                engine::testing::runTask(list->controller->run(nodes::LoadNodes{}));
                feedback.result.clear();
                state.ResumeTiming();
                // Ends once the nodes are stored and the list shows them.
                engine::testing::runTask(nodes::addNodesFromClipboardOrQr(
                    clipboard, nodes::ImportServices{*list->controller, subscriptions, rig.repository(),
                                                     rig.stack().apiClient(), feedback}));
                state.PauseTiming();
                const qsizetype shown = list->controller->state().rows.size();
                settle(*list);
                list.reset();
                clearNodes(rig);
                engine::testing::drainEvents();
                state.ResumeTiming();
                if (shown != kLinks || feedback.result.isEmpty()) {
                    state.SkipWithError("the list does not show every imported node");
                    break;
                }
            }
        },
        [&rig, &text](benchmark::State& state) {
            for (auto _ : state) {
                const x::api::DecodeResponse decoded = engine::testing::runTask(rig.stack().apiClient().decode(text));
                QList<db::OutboundHandler> rows;
                rows.reserve(decoded.handlers_size());
                for (const x::OutboundHandlerConfig& handler : decoded.handlers()) {
                    x::HandlerConfig config;
                    *config.mutable_outbound() = handler;
                    rows.push_back(db::newOutboundHandler(std::move(config)));
                }
                engine::testing::runTask(rig.repository().addHandlersToGroup(std::move(rows), kGroup));
                state.PauseTiming();
                const bool complete = decoded.handlers_size() == kLinks;
                clearNodes(rig);
                state.ResumeTiming();
                if (!complete) {
                    state.SkipWithError("the decoder lost links");
                    break;
                }
            }
        });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::NodeListRig rig;
    const QString text = clipboardText();
    std::printf("clipboard text: %d links, %lld bytes\n", kLinks, static_cast<long long>(text.toUtf8().size()));
    const bench::PairSides sides{"import", "decode+insert"};
    registerImportPair(rig, text, sides);
    bench::RatioReporter reporter(sides, kImportGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
