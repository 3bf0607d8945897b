// The domain entry editor opened on a 100,000-entry small domain set until its first screen of
// chips is painted, beside the same editor opened on a 100-entry set; the full read of both sets'
// rows alone, the floor of any open that waits for every row; and the event loop's longest stall
// while the large set is scrolled from top to bottom. Goals: the large open within 1.5 times the
// small one, no stall of 50 ms or more.

#include "CoreRoutingPorts.h"
#include "DevcoreStack.h"
#include "DomainListEditor.h"
#include "EntryActions.h"
#include "EntryChipList.h"
#include "LoopLateness.h"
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
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

constexpr double kGoal = 1.5;
constexpr double kStallGoalMs = 50;
constexpr int kRounds = 7;
constexpr int kIterations = 3;
constexpr int kLabelChips = 4;
// More chips than an 800 x 600 editor shows at once.
constexpr int kFirstScreen = 300;

struct SeededSet {
    QString name;
    int size;
};
const SeededSet kLarge{QStringLiteral("压测集合"), 100'000};
const SeededSet kSmall{QStringLiteral("小集合"), 100};

QByteArray blob(const google::protobuf::Message& message) {
    const std::string bytes = core_api::toBytes(message);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void run(db::Connection& c, const char* sql, std::vector<db::SqlValue> values) {
    auto statement = c.cached(QString::fromUtf8(sql));
    statement->bindAll(values);
    statement->run();
}

// Every third entry exact, the rest root domains, so two groups hold entries.
void seed(db::Connection& c, const SeededSet& set) {
    db::Transaction transaction(c);
    run(c, "INSERT INTO atomic_domain_sets (name, use_bloom_filter) VALUES (?, 1)", {set.name});
    for (int i = 0; i < set.size; ++i) {
        x::common::geo::Domain domain;
        domain.set_type(i % 3 == 0 ? x::common::geo::Domain::Full : x::common::geo::Domain::RootDomain);
        domain.set_value("site" + std::to_string(i) + ".example.org");
        run(c, "INSERT INTO geo_domains (geo_domain, domain_set_name) VALUES (?, ?)", {blob(domain), set.name});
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

struct Rig {
    db::AppDatabase& database;
    routing::EntryActions& entries;
    const settings::AppLocalizations& texts;

    std::unique_ptr<routing::DomainListEditor> open(const SeededSet& set) const {
        auto editor = std::make_unique<routing::DomainListEditor>(database, entries, set.name,
                                                                  routing::EntryEditorOptions{true, false}, texts);
        editor->resize(800, 600);
        editor->show();
        return editor;
    }
};

// Notes the first paint of a list's viewport that shows enough chips, as the event loop makes it.
class FirstScreenProbe final : public QObject {
public:
    FirstScreenProbe(routing::EntryChipList& chips, int wanted) : m_chips(chips), m_wanted(wanted) {
        chips.viewport()->installEventFilter(this);
    }
    bool isPainted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_chips.model()->rowCount() >= m_wanted &&
            m_chips.indexAt(QPoint(10, 10)).isValid())
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    routing::EntryChipList& m_chips;
    int m_wanted;
    bool m_painted = false;
};

// Until what the user sees first is painted: the chips of the first screen, or all of a smaller set.
// Each open starts on an idle worker: the rest of the last open's read is not this one's.
void openUntilFirstScreen(benchmark::State& state, const Rig& rig, const SeededSet& set) {
    for (auto _ : state) {
        auto editor = rig.open(set);
        FirstScreenProbe probe(*editor->chips(), std::min(set.size + kLabelChips, kFirstScreen));
        if (!spinUntil([&] { return probe.isPainted(); })) state.SkipWithError("nothing painted");
        state.PauseTiming();
        editor.reset();
        QCoro::waitFor(rig.database.run([](db::Connection&) {}));
        state.ResumeTiming();
    }
}

// The rows of a set read and decoded by the live query alone.
void readAllRows(benchmark::State& state, db::AppDatabase& database, const SeededSet& set) {
    for (auto _ : state) {
        routing::DomainEntriesModel model(database);
        model.showSet(set.name);
        if (!spinUntil([&] { return model.state().isLoaded && model.state().rows.size() == set.size; }))
            state.SkipWithError("no rows");
        benchmark::DoNotOptimize(model.state().rows.front());
    }
}

// Opens the large set and scrolls a page every frame from the first chip, while the rest still
// loads, until the last chip shows; the loop's lateness is kept throughout.
void scrollThrough(benchmark::State& state, const Rig& rig, bench::LoopLateness& lateness) {
    for (auto _ : state) {
        auto editor = rig.open(kLarge);
        routing::EntryChipList& chips = *editor->chips();
        QAbstractItemModel& model = *chips.model();
        QScrollBar& bar = *chips.verticalScrollBar();
        const auto lastShown = [&] {
            const int rows = model.rowCount();
            return rows >= kLarge.size + kLabelChips && bar.value() == bar.maximum() &&
                   chips.visualRect(model.index(rows - 1, 0)).intersects(chips.viewport()->rect());
        };
        QTimer frame;
        QObject::connect(&frame, &QTimer::timeout, &chips, [&] { bar.setValue(bar.value() + bar.pageStep()); });
        lateness.start();
        frame.start(16);
        if (!spinUntil(lastShown, 120'000)) state.SkipWithError("never reached the last chip");
        frame.stop();
        lateness.stop();
    }
    state.counters["stall_max_ms"] = lateness.percentileMs(1.0);
    state.counters["stall_p99_ms"] = lateness.percentileMs(0.99);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), dir.path());
    QCoro::waitFor(stack.start());
    QCoro::waitFor(stack.database().run([](db::Connection& c) {
        seed(c, kLarge);
        seed(c, kSmall);
    }));
    routing::CoreGeoDomains geo(stack.coreController());
    routing::EntryActions entries(stack.database(), geo, stack.messages);
    const settings::AppLocalizations texts(settings::Language::en);
    const Rig rig{stack.database(), entries, texts};
    db::AppDatabase& database = stack.database();

    const bench::PairSides sides{"large", "small"};
    bench::registerPair(
        sides, "OpenDomainSet", kRounds, kIterations,
        [&](benchmark::State& state) { openUntilFirstScreen(state, rig, kLarge); },
        [&](benchmark::State& state) { openUntilFirstScreen(state, rig, kSmall); });
    // The floor of an open that waits for every row, not a goal.
    bench::registerPair(
        sides, "FloorReadAllRows", kRounds, kIterations,
        [&](benchmark::State& state) { readAllRows(state, database, kLarge); },
        [&](benchmark::State& state) { readAllRows(state, database, kSmall); });
    bench::LoopLateness lateness;
    benchmark::RegisterBenchmark("ScrollDomainSetOf100000", [&](benchmark::State& state) {
        scrollThrough(state, rig, lateness);
    })->Unit(benchmark::kMillisecond)->Iterations(3);

    bench::RatioReporter reporter(sides, kGoal, {{"FloorReadAllRows", std::nullopt}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double worst = lateness.percentileMs(1.0);
    std::printf("event loop while scrolling the large set: %zu ticks, longest stall %.1f ms, p99 %.1f ms "
                "(goal < %.0f ms): %s\n",
                lateness.ticks(), worst, lateness.percentileMs(0.99), kStallGoalMs,
                worst < kStallGoalMs ? "met" : "MISSED");
    return 0;
}
