// A GeoSite code added to a 100,000-entry small domain set while connected: the row write, the
// set watch's rebuild and the one UpdateGeo carrying every entry through 40 large sets, timed
// until the development core holds the new geo state; beside the configuration builder
// building the same configuration alone. Also printed: one domain entry added, until its
// AddGeoDomain reaches the core.

#include "CoreRoutingPorts.h"
#include "DevcoreStack.h"
#include "EntryActions.h"
#include "RatioReporter.h"
#include "SetActions.h"

#include "ConnectionController.h"
#include "CoreController.h"
#include "RunConfigBuilder.h"

#include "AppDatabase.h"
#include "MessageBytes.h"
#include "SettingsStore.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kGoal = 1.5;
constexpr int kRounds = 5;
constexpr int kIterations = 3;
constexpr int kDomains = 100'000;
constexpr int kCidrs = 50'000;
constexpr int kLargeSets = 40;
constexpr int kDepth = 4;
constexpr int kModes = 20;
constexpr int kRulesPerMode = 60;
const QString kSmallSet = QStringLiteral("十万域名");
const QString kIpSet = QStringLiteral("五万地址");
const QString kActiveMode = QStringLiteral("压测模式0");

QString largeSetName(int level, int index) { return QStringLiteral("大集合%1-%2").arg(level).arg(index); }

QByteArray blob(const google::protobuf::Message& message) {
    const std::string bytes = core_api::toBytes(message);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void run(db::Connection& c, const char* sql, std::vector<db::SqlValue> values) {
    auto statement = c.cached(QString::fromUtf8(sql));
    statement->bindAll(values);
    statement->run();
}

// Ten chains of four: each large set includes the one below it (the first the small set),
// every other one excludes it instead and includes the custom proxy set.
void seed(db::Connection& c) {
    db::Transaction transaction(c, db::TransactionMode::Immediate);
    run(c, "INSERT INTO atomic_domain_sets (name, use_bloom_filter) VALUES (?, 1)", {kSmallSet});
    for (int i = 0; i < kDomains; ++i) {
        x::common::geo::Domain domain;
        domain.set_type(i % 3 == 0 ? x::common::geo::Domain::Full : x::common::geo::Domain::RootDomain);
        domain.set_value("site" + std::to_string(i) + ".example.org");
        run(c, "INSERT INTO geo_domains (geo_domain, domain_set_name) VALUES (?, ?)", {blob(domain), kSmallSet});
    }
    run(c, "INSERT INTO atomic_ip_sets (name) VALUES (?)", {kIpSet});
    for (int i = 0; i < kCidrs; ++i) {
        x::common::geo::CIDR cidr;
        if (i % 5 == 4) {
            std::string ip(16, '\0');
            ip[0] = '\x20';
            ip[1] = '\x01';
            ip[2] = static_cast<char>(i >> 16);
            ip[3] = static_cast<char>(i >> 8);
            ip[4] = static_cast<char>(i);
            cidr.set_ip(ip);
            cidr.set_prefix(48);
        } else {
            const char ip[4] = {static_cast<char>(10 + (i >> 16)), static_cast<char>(i >> 8), static_cast<char>(i), 0};
            cidr.set_ip(std::string(ip, 4));
            cidr.set_prefix(24);
        }
        run(c, "INSERT INTO cidrs (ip_set_name, cidr) VALUES (?, ?)", {kIpSet, blob(cidr)});
    }
    const int chains = kLargeSets / kDepth;
    for (int level = 0; level < kDepth; ++level) {
        for (int i = 0; i < chains; ++i) {
            x::GreatDomainSetConfig config;
            config.set_name(largeSetName(level, i).toStdString());
            const std::string below = level == 0 ? kSmallSet.toStdString() : largeSetName(level - 1, i).toStdString();
            if ((level + i) % 2 == 0) {
                config.add_innames(below);
                config.add_exnames("自定义直连");
            } else {
                config.add_innames("自定义代理");
                config.add_exnames(below);
            }
            run(c, "INSERT INTO great_domain_sets (name, \"set\") VALUES (?, ?)",
                {QString::fromStdString(config.name()), blob(config)});
        }
    }
    for (int m = 0; m < kModes; ++m) {
        x::RouterConfig router;
        for (int r = 0; r < kRulesPerMode; ++r) {
            auto* rule = router.add_rules();
            rule->set_rulename("规则" + std::to_string(r));
            if (r < kLargeSets) rule->add_domaintags(largeSetName(r / chains, r % chains).toStdString());
            else if (r == kLargeSets) rule->add_dstiptags(kIpSet.toStdString());
            else rule->add_domaintags("自定义代理");
            if (r % 2 == 0) rule->set_selectortag("代理");
            else rule->set_outboundtag("direct");
        }
        run(c, "INSERT INTO custom_route_modes (name, router_config) VALUES (?, ?)",
            {QStringLiteral("压测模式%1").arg(m), blob(router)});
    }
    transaction.commit();
}

template <typename T>
T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// Runs the event loop, asking every 2 ms: a busy poll of the core's state would take the CPU
// and the core's lock from the very work being timed.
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
    poll.start(2);
    loop.exec();
    return reached;
}

class LiveStack {
public:
    LiveStack() : m_stack(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path()) {
        m_stack.devcore().reset();
        await(m_stack.start());
        await(m_stack.database().run([](db::Connection& c) { seed(c); }));
        m_stack.settings().setRoutingMode(kActiveMode);
        m_stack.settings().setInboundMode(settings::InboundMode::systemProxy);
        m_stack.connection().add(core::ConnectRequested{});
        if (!spinUntil([this] { return m_stack.connection().state().status == core::XStatus::connected; }))
            throw std::runtime_error("the core did not connect");
        // The watch's first build has been compared with the start's.
        spinUntil([] { return false; }, 2000);
    }
    core::testing::DevcoreStack& stack() { return m_stack; }
    routing::SetActions& sets() { return m_sets; }
    routing::EntryActions& entries() { return m_entries; }
    QString coreGeoDigest() {
        return m_stack.devcore().geoDigest();
    }
    std::int64_t coreGeoChanges() { return m_stack.devcore().geoChanges(); }

private:
    QTemporaryDir m_dir;
    core::testing::DevcoreStack m_stack;
    routing::CoreGeoDomains m_geo{m_stack.coreController()};
    routing::SetActions m_sets{m_stack.database(), m_stack.messages};
    routing::EntryActions m_entries{m_stack.database(), m_geo, m_stack.messages};
};

// Adds the code, or takes it away again, so every iteration changes the stored row. Timed until
// the core has taken in a new geo state; that it holds another one is checked outside the time,
// as working out the digest of every entry is the measurement's cost, not the change's.
void toggleGeoSite(LiveStack& live, benchmark::State& state, bool& hasCode) {
    state.PauseTiming();
    const QString before = live.coreGeoDigest();
    const std::int64_t changes = live.coreGeoChanges();
    state.ResumeTiming();
    db::AtomicDomainSet row{kSmallSet, std::nullopt, true};
    hasCode = !hasCode;
    if (hasCode) row.geositeConfig.emplace().add_codes("gfw");
    const routing::DomainSetLists lists = await(live.sets().loadDomainSets());
    if (!await(live.sets().saveSmallDomainSet(lists, kSmallSet, row))) state.SkipWithError("the save was refused");
    if (!spinUntil([&] { return live.coreGeoChanges() > changes; })) state.SkipWithError("no new geo state");
    state.PauseTiming();
    if (live.coreGeoDigest() == before) state.SkipWithError("the core took in the same geo state");
    state.ResumeTiming();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LiveStack live;
    core::RunConfigBuilder& builder = live.stack().runConfigBuilder();
    bool hasCode = false;
    // Warm both sides once.
    await(builder.buildRunConfig(std::nullopt));

    // One domain entry, until the core has been told.
    std::vector<double> adds;
    for (int i = 0; i < 9; ++i) {
        const int before = live.stack().devcore().count(QStringLiteral("AddGeoDomain"));
        QElapsedTimer timer;
        timer.start();
        await(live.entries().addDomain(kSmallSet, x::common::geo::Domain::Full,
                                       QStringLiteral("added%1.example.net").arg(i)));
        spinUntil([&] { return live.stack().devcore().count(QStringLiteral("AddGeoDomain")) > before; });
        adds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(adds.begin(), adds.end());
    std::printf("entry add until AddGeoDomain arrives: median %.2f ms (of %zu)\n", adds[adds.size() / 2], adds.size());

    const bench::PairSides sides{"live", "build"};
    bench::registerPair(
        sides, "GeoSiteCodeOnTheLargeSet", kRounds, kIterations,
        [&](benchmark::State& state) {
            for (auto _ : state) toggleGeoSite(live, state, hasCode);
        },
        [&](benchmark::State& state) {
            for (auto _ : state) {
                const x::YxConfig config = await(builder.buildRunConfig(std::nullopt));
                benchmark::DoNotOptimize(config);
            }
        });
    bench::RatioReporter reporter(sides, kGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("UpdateGeo calls: %d\n", live.stack().devcore().count(QStringLiteral("UpdateGeo")));
    benchmark::Shutdown();
    return 0;
}
