/*
 * Fills a temporary database with a large, repeatable set of nodes, selectors and domains, and
 * puts a configuration builder over it whose collaborators answer at once, so that a benchmark
 * times the builder and its database rather than the network or the system. The constructor makes
 * the database, the settings and the builder in the order they depend on each other, then fills
 * the tables in one transaction. The rows refer to each other by id and name, and the route mode
 * that ties them together is written last, when its rules are complete.
 */
#include "BuildFixture.h"

#include "CoreLoggerSettings.h"
#include "DatabaseEnvironment.h"
#include "MessageBytes.h"
#include "Transaction.h"

#include "x/proxy/proxy.pb.h"

#include "AnyPacking.h"

#include <QDir>
#include <QFile>


namespace bench {

namespace {

// Hands out numbers without opening a socket. The counter is static and runs on between calls: a
// first call for 2 gives 40000 and 40001, and the next call starts at 40002.
QCoro::Task<std::vector<int>> ports(int count) {
    static int next = 40000;
    std::vector<int> found;
    for (int i = 0; i < count; ++i) found.push_back(next++);
    co_return found;
}

QCoro::Task<> nothing() { co_return; }
QCoro::Task<bool> noGlobalV6() { co_return false; }
QCoro::Task<logging::CoreLoggerSettings> logger() { co_return logging::CoreLoggerSettings{}; }

QByteArray blob(const google::protobuf::Message& message) {
    const std::string bytes = core_api::toBytes(message);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The result depends on i alone, so every run stores the same nodes. Adding i to 100000000000
// keeps the last group of the id at twelve digits: node 1 ends in 100000000001, node 20000 in
// 100000020000.
x::HandlerConfig node(int i) {
    x::HandlerConfig config;
    auto* outbound = config.mutable_outbound();
    outbound->set_tag("节点 " + std::to_string(i));
    outbound->set_address("node" + std::to_string(i) + ".example.com");
    outbound->set_port(443);
    outbound->mutable_transport()->mutable_websocket()->set_path("/ws");
    outbound->mutable_transport()->mutable_tls()->set_servername("node" + std::to_string(i) + ".example.com");
    x::proxy::VlessClientConfig vless;
    vless.set_id("00000000-0000-0000-0000-" + std::to_string(100000000000 + i));
    *outbound->mutable_protocol() = core_api::pack(vless);
    return config;
}

void run(db::Connection& c, const char* sql, std::vector<db::SqlValue> values) {
    auto statement = c.cached(QString::fromUtf8(sql));
    statement->bindAll(values);
    statement->run();
}

// Opening for writing is enough to create the file; it stays empty, and an existing one is cut to
// nothing.
void touch(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

QString selectorName(int index) { return QStringLiteral("选择器%1").arg(index); }

BuildFixture::BuildFixture() {
    const QString dir = m_dir.path();
    m_database = std::make_unique<db::AppDatabase>(dir, db::silentEnvironment(dir));
    m_store = std::make_unique<settings::SettingsStore>(dir, [](const QString&, const QString&) {});
    // The active mode is chosen by name before its row exists; fill() stores the row under the
    // same constant, and the two must agree.
    m_store->setRoutingMode(QString::fromUtf8(kRouteModeName));
    m_settings = std::make_unique<core::StoreConfigSettings>(*m_store);
    for (const char* name : {"geosite_simplified.dat", "geoip_simplified.dat"}) touch(QDir(dir).filePath(name));

    m_builder = std::make_unique<core::CoreConfigBuilder>(core::CoreConfigBuilder::Dependencies{
        .database = *m_database,
        .settings = *m_settings,
        .findFreePorts = [](int count) { return ports(count); },
        .ensureWintun = [] { return nothing(); },
        .wintunBinDirectory = QDir(dir).filePath(QStringLiteral("wintun/bin")),
        .defaultNicHasGlobalV6 = [] { return noGlobalV6(); },
        .geoFiles = {QDir(dir).filePath("geosite.dat"), QDir(dir).filePath("geoip.dat"),
                     QDir(dir).filePath("geosite_simplified.dat"), QDir(dir).filePath("geoip_simplified.dat")},
        .writeStaticGeo = [] { return nothing(); },
        .downloadGeo = [] { return nothing(); },
        .buildCoreLoggerConfig = [] { return logger(); },
        .language = [] { return settings::Language::en; },
        .showSnackBar = [](const QString&, std::chrono::seconds) {},
        .hideSnackBar = [] {},
    });
    fill();
}

// Takes the objects down in the reverse order of their making, so none outlives one it was given.
// m_dir is destroyed after this body, when the database in it is already gone.
BuildFixture::~BuildFixture() {
    m_builder.reset();
    m_settings.reset();
    m_store.reset();
    m_database.reset();
}

void BuildFixture::fill() {
    await(m_database->run([](db::Connection& c) {
        db::Transaction transaction(c, db::TransactionMode::Immediate);
        x::RouterConfig router;
        for (int i = 1; i <= kNodeCount; ++i) {
            // The ids are set here rather than left to SQLite, because the rules and the relation
            // rows below refer to nodes by the numbers 1 to kNodeCount.
            run(c,
                "INSERT INTO outbound_handlers (id, selected, country_code, sni, server_ip, config) "
                "VALUES (?, 0, 'HK', '', '', ?)",
                {std::int64_t{i}, blob(node(i))});
            auto* rule = router.add_rules();
            rule->add_inboundtags("tun");
            rule->set_outboundtag(std::to_string(i));
        }
        for (int s = 0; s < kSelectorCount; ++s) {
            const QString name = selectorName(s);
            x::SelectorConfig config;
            config.set_strategy(x::SelectorConfig::LEAST_PING);
            // Selector 0 lands on node 1 and selector 199 on node 200, so each landing node is a
            // stored one.
            config.add_landhandlers(static_cast<std::uint32_t>(s + 1));
            run(c, "INSERT INTO handler_selectors (name, config) VALUES (?, ?)", {name, blob(config)});
            for (int k = 0; k < kNodesPerSelector; ++k) {
                // Each selector gets its own run of 100 ids: s = 0 takes 1 to 100, s = 199 takes
                // 19901 to 20000. No node belongs to two selectors.
                run(c, "INSERT INTO selector_handler_relations (selector_name, handler_id) VALUES (?, ?)",
                    {name, std::int64_t{s * kNodesPerSelector + k + 1}});
            }
            router.add_rules()->set_selectortag(name.toStdString());
        }
        const QString setName = QString::fromUtf8(kDomainSetName);
        run(c, "INSERT OR IGNORE INTO atomic_domain_sets (name, use_bloom_filter) VALUES (?, 1)", {setName});
        for (int i = 0; i < kDomainCount; ++i) {
            x::common::geo::Domain domain;
            // Every third domain is a full match, starting with i = 0, which makes 33,334 of the
            // 100,000; the others are root domains.
            domain.set_type(i % 3 == 0 ? x::common::geo::Domain::Full : x::common::geo::Domain::RootDomain);
            domain.set_value("site" + std::to_string(i) + ".example.org");
            run(c, "INSERT INTO geo_domains (geo_domain, domain_set_name) VALUES (?, ?)", {blob(domain), setName});
        }
        auto* domains = router.add_rules();
        domains->add_domaintags(kDomainSetName);
        // This selector has no row in handler_selectors; it is the one built from the settings.
        domains->set_selectortag("代理");
        x::DnsRules dns;
        dns.add_rules()->set_dnsservername("Default Direct DNS Server");
        run(c, "INSERT INTO custom_route_modes (name, router_config, dns_rules) VALUES (?, ?, ?)",
            {QString::fromUtf8(kRouteModeName), blob(router), blob(dns)});
        transaction.commit();
        // await() keeps the result in a std::optional, which cannot hold void, so the lambda has
        // to return some value.
        return 0;
    }));
}

} // namespace bench
