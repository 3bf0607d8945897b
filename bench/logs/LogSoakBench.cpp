// The connection log under load: the development core's seeded user log at the full rate
// (100,000 messages a minute by default) for ten minutes, through the real stream into the log's
// controller, with the log page shown offscreen. Each minute prints the resident memory, the
// messages handled against those sent, and the 99th percentile of how late a 16 ms timer on the
// UI thread fires, beside the same figure from an idle stretch measured first, with the longest
// stall and the share of a core the UI thread used. Goals: memory in the last minute within 5% of
// minute 2, nothing left unhandled at the end, lateness under 50 ms, no stall over 50 ms and the
// UI thread at most 15% of a core (over the minutes after the first, which holds the ramp).
//
//   QT_QPA_PLATFORM=offscreen logs_soak_bench [--minutes=10] [--rate=100000] [--idle-seconds=60]

#include "MemoryProbe.h"
#include "SoakOptions.h"

#include "ConnectionLog.h"
#include "ConnectionLogPage.h"

#include "Clock.h"
#include "ConnectionController.h"
#include "CoreController.h"
#include "DevcoreStack.h"
#include "OutboundRepository.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kTick = 16ms;
constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kStallGoalMs = 50;
constexpr double kUiCoreGoal = 0.15;

// CPU time of the calling thread, in seconds.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// How late each tick of a 16 ms timer on the UI thread comes, kept until taken.
class LatenessProbe {
public:
    LatenessProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTick);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 elapsed = m_clock.nsecsElapsed();
            m_late.push_back(std::max<double>(0, static_cast<double>(elapsed - m_last) / 1e6 - kTick.count()));
            m_max = std::max(m_max, m_late.back());
            m_last = elapsed;
        });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    // The longest lateness since the last take, in milliseconds.
    double takeMax() { return std::exchange(m_max, 0.0); }
    // The 99th percentile of the lateness since the last take, in milliseconds.
    double takeP99() {
        std::vector<double> late = std::exchange(m_late, {});
        if (late.empty()) return 0;
        const auto at = late.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(late.size() - 1) * 0.99);
        std::nth_element(late.begin(), at, late.end());
        return *at;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_late;
    double m_max = 0;
};

void storeNodes(db::AppDatabase& database, int count) {
    QList<db::OutboundHandler> nodes;
    for (int i = 1; i <= count; ++i) {
        x::HandlerConfig config;
        config.mutable_outbound()->set_tag("node " + std::to_string(i));
        nodes.push_back(db::newOutboundHandler(std::move(config)));
    }
    db::OutboundRepository repository(database);
    engine::testing::runTask(repository.addHandlersToGroup(std::move(nodes), QStringLiteral("default")));
}

// Runs the UI loop for the span, sleeping while it has nothing to do, as the client's loop does:
// a loop that polls would count its own spinning as the UI thread's work.
void runLoopFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 delivered(core::testing::DevcoreControls& devcore) {
    return devcore.state()[QStringLiteral("core")][QStringLiteral("userLogGenerator")][QStringLiteral("delivered")]
        .toInteger();
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::optional<bench::SoakOptions> parsed = bench::parseSoakOptions(app.arguments().mid(1));
    if (!parsed) {
        std::fprintf(stderr, "usage: logs_soak_bench [--minutes=N] [--rate=N] [--idle-seconds=N] [--seed=N] [--tags=N]\n");
        return 2;
    }
    const bench::SoakOptions options = *parsed;
    QTemporaryDir support;
    if (!support.isValid()) return 1;

    core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), support.path());
    stack.devcore().reset();
    stack.settings().setInboundMode(settings::InboundMode::systemProxy);
    // Every part of a row at work: names looked up (more tags than the cache holds) and apps shown.
    stack.settings().setEnableLog(true);
    stack.settings().setShowApp(true);
    stack.settings().setShowHandler(true);
    QCoro::waitFor(stack.start());
    storeNodes(stack.database(), options.tags);

    engine::SystemClock clock;
    logs::ConnectionLog log(stack.settings(), stack.coreController(), stack.database(), clock, stack.messages);
    logs::ConnectionLogPage page(log, settings::AppLocalizations(settings::Language::en));
    page.show();
    page.resize(800, 900);
    stack.connection().add(core::ConnectRequested{});
    if (!engine::testing::processEventsUntil([&] { return stack.devcore().userLogStreams() == 1; }, 30s)) {
        std::fprintf(stderr, "the log did not open the core's user log\n");
        return 1;
    }

    LatenessProbe probe;
    runLoopFor(std::chrono::seconds(options.idleSeconds));
    const double idleP99 = probe.takeP99();
    probe.takeMax();
    std::printf("idle %ds: p99 timer lateness %.2f ms\n", options.idleSeconds, idleP99);
    std::printf("minute  rss MB  heap MB  handled/sent  p99 late ms (idle %.2f)  longest stall ms  UI %% of a core\n",
                idleP99);
    std::fflush(stdout);

    stack.devcore().generateUserLog(QJsonObject{{QStringLiteral("perMinute"), options.rate},
                                                {QStringLiteral("seconds"), options.minutes * 60},
                                                {QStringLiteral("seed"), options.seed},
                                                {QStringLiteral("tags"), options.tags}});
    const std::uint64_t handledBefore = log.controller().handledMessages();
    std::vector<double> rss;
    double worstP99 = 0;
    double worstStall = 0;
    double uiCpu = 0;
    double uiWall = 0;
    for (int minute = 1; minute <= options.minutes; ++minute) {
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runLoopFor(60s);
        const double cpu = threadCpuSeconds() - cpuBefore;
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double p99 = probe.takeP99();
        const double stall = probe.takeMax();
        worstP99 = std::max(worstP99, p99);
        worstStall = std::max(worstStall, stall);
        if (minute > 1 || options.minutes == 1) {
            uiCpu += cpu;
            uiWall += seconds;
        }
        const bench::MemorySample memory = bench::sampleMemory();
        rss.push_back(static_cast<double>(memory.rss) / kMegabyte);
        std::printf("%6d  %6.1f  %7.1f  %lld/%lld  %.2f  %.1f  %.1f\n", minute, rss.back(),
                    static_cast<double>(memory.heapInUse) / kMegabyte,
                    static_cast<long long>(log.controller().handledMessages() - handledBefore),
                    static_cast<long long>(delivered(stack.devcore())), p99, stall, 100 * cpu / seconds);
        std::fflush(stdout);
    }
    const auto handled = [&] { return static_cast<qint64>(log.controller().handledMessages() - handledBefore); };
    const bool allHandled =
        engine::testing::processEventsUntil([&] { return handled() == delivered(stack.devcore()); }, 10s);
    std::printf("end: handled %lld of %lld sent\n", static_cast<long long>(handled()),
                static_cast<long long>(delivered(stack.devcore())));

    int failed = 0;
    if (rss.size() >= 2) {
        const double growth = (rss.back() - rss[1]) / rss[1];
        const bool ok = growth <= 0.05;
        failed += !ok;
        std::printf("memory: minute %zu %.1f MB against minute 2 %.1f MB (%+.1f%%): %s\n", rss.size(), rss.back(), rss[1],
                    growth * 100, ok ? "ok" : "over 5%");
    }
    failed += !allHandled;
    std::printf("unhandled at the end: %s\n", allHandled ? "none" : "some");
    const bool prompt = worstP99 < 50;
    failed += !prompt;
    std::printf("worst p99 timer lateness %.2f ms (idle %.2f): %s\n", worstP99, idleP99, prompt ? "ok" : "over 50 ms");
    const bool smooth = worstStall <= kStallGoalMs;
    failed += !smooth;
    std::printf("longest stall %.1f ms (goal <= %.0f ms): %s\n", worstStall, kStallGoalMs, smooth ? "met" : "MISSED");
    const double share = uiWall > 0 ? uiCpu / uiWall : 0;
    const bool light = share <= kUiCoreGoal;
    failed += !light;
    std::printf("UI thread %.1f%% of a core (goal <= %.0f%%): %s\n", 100 * share, 100 * kUiCoreGoal,
                light ? "met" : "MISSED");

    stack.connection().add(core::DisconnectRequested{});
    engine::testing::processEventsUntil([&] { return stack.tunnel().status() == core::YxStatus::disconnected; });
    engine::testing::processEventsFor(500ms);
    return failed == 0 ? 0 : 1;
}
