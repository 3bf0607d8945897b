// The domain entry editor opened on a 100,000-entry small domain set until its chips are first
// painted, beside the live query of the same rows read and decoded alone. Goal: the view adds at
// most 50 %.

#include "CoreRoutingPorts.h"
#include "DevcoreStack.h"
#include "DomainListEditor.h"
#include "EntryActions.h"
#include "EntryChipList.h"
#include "RatioReporter.h"
#include "SetEntriesModel.h"

#include "AppDatabase.h"
#include "MessageBytes.h"
#include "Transaction.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>

namespace {

constexpr double kGoal = 1.5;
constexpr int kRounds = 5;
constexpr int kIterations = 3;
constexpr int kDomains = 100'000;
const QString kSet = QStringLiteral("压测集合");

QByteArray blob(const google::protobuf::Message& message) {
    const std::string bytes = core_api::toBytes(message);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void run(db::Connection& c, const char* sql, std::vector<db::SqlValue> values) {
    auto statement = c.cached(QString::fromUtf8(sql));
    statement->bindAll(values);
    statement->run();
}

void seed(db::Connection& c) {
    db::Transaction transaction(c);
    run(c, "INSERT INTO atomic_domain_sets (name, use_bloom_filter) VALUES (?, 1)", {kSet});
    for (int i = 0; i < kDomains; ++i) {
        x::common::geo::Domain domain;
        domain.set_type(i % 3 == 0 ? x::common::geo::Domain::Full : x::common::geo::Domain::RootDomain);
        domain.set_value("site" + std::to_string(i) + ".example.org");
        run(c, "INSERT INTO geo_domains (geo_domain, domain_set_name) VALUES (?, ?)", {blob(domain), kSet});
    }
    transaction.commit();
}

// Runs the event loop until done holds, asking every millisecond.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60'000) {
    if (done()) return true;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    bool reached = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        reached = done();
        if (reached || elapsed.elapsed() > timeoutMs) loop.quit();
    });
    poll.start(1);
    loop.exec();
    return reached;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), dir.path());
    QCoro::waitFor(stack.start());
    QCoro::waitFor(stack.database().run([](db::Connection& c) { seed(c); }));
    routing::CoreGeoDomains geo(stack.coreController());
    routing::EntryActions entries(stack.database(), geo, stack.messages);
    const settings::AppLocalizations texts(settings::Language::en);

    const bench::PairSides sides{"editor", "query"};
    bench::registerPair(
        sides, "DomainSetOf100000", kRounds, kIterations,
        [&](benchmark::State& state) {
            for (auto _ : state) {
                routing::DomainListEditor editor(stack.database(), entries, kSet, routing::EntryEditorOptions{true, false}, texts);
                editor.resize(800, 600);
                editor.show();
                const QAbstractItemModel& chips = *editor.chips()->model();
                if (!spinUntil([&] { return chips.rowCount() == kDomains + 4; })) state.SkipWithError("no rows");
                editor.chips()->viewport()->repaint();  // the first paint of the chips, at once
            }
        },
        [&](benchmark::State& state) {
            for (auto _ : state) {
                routing::DomainEntriesModel model(stack.database());
                model.showSet(kSet);
                if (!spinUntil([&] { return model.state().rows.size() == kDomains; })) state.SkipWithError("no rows");
                benchmark::DoNotOptimize(model.state().rows.front());
            }
        });
    bench::RatioReporter reporter(sides, kGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
