#include "ConfigFixture.h"

#include "AppError.h"
#include "Connection.h"
#include "CoreConfigException.h"
#include "DatabaseEnvironment.h"
#include "MessageBytes.h"
#include "RunTask.h"
#include "Transaction.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core::testing {

using engine::testing::runTask;

namespace {

QCoro::Task<std::vector<int>> fakeFindFreePorts(FakeServices& services, int count) {
    services.portRequests.push_back(count);
    if (services.portFailure) throw engine::AppError(*services.portFailure);
    std::vector<int> ports;
    for (int i = 0; i < count; ++i) {
        if (!services.scriptedPorts.empty()) {
            ports.push_back(services.scriptedPorts.front());
            services.scriptedPorts.erase(services.scriptedPorts.begin());
        } else {
            ports.push_back(services.nextPort++);
        }
    }
    co_return ports;
}

QCoro::Task<> fakeEnsureWintun(FakeServices& services) {
    ++services.wintunCalls;
    if (services.duringEnsureWintun) services.duringEnsureWintun();
    if (services.wintunFailure) throw engine::AppError(*services.wintunFailure);
    co_return;
}

QCoro::Task<bool> fakeDefaultNicHasGlobalV6(FakeServices& services) {
    ++services.v6Calls;
    if (services.v6Failure) throw engine::AppError(*services.v6Failure);
    co_return services.v6Answer;
}

void writeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("geo");
}

QCoro::Task<> fakeWriteStaticGeo(FakeServices& services, CoreConfigBuilder::GeoFiles files) {
    ++services.writeStaticGeoCalls;
    writeFile(files.geositeSimplifiedPath);
    writeFile(files.geoIpSimplifiedPath);
    co_return;
}

QCoro::Task<> fakeDownloadGeo(FakeServices& services, CoreConfigBuilder::GeoFiles files) {
    ++services.downloadGeoCalls;
    if (services.downloadWritesFiles) {
        writeFile(files.geositeFilePath);
        writeFile(files.geoIpFilePath);
    }
    if (services.downloadFailure) throw engine::AppError(*services.downloadFailure);
    co_return;
}

QCoro::Task<logging::CoreLoggerSettings> fakeLogger(FakeServices& services) { co_return services.logger; }

std::string text(const QString& value) { return value.toStdString(); }

} // namespace

ConfigFixture::ConfigFixture() {
    const QString dir = m_dir.path();
    m_database = std::make_unique<db::AppDatabase>(dir, db::silentEnvironment(dir));
    m_store = std::make_unique<settings::SettingsStore>(dir, [](const QString&, const QString&) {});
    m_configSettings = std::make_unique<StoreConfigSettings>(*m_store);
    services.logger.uploadLogFilePath = QDir(dir).filePath(QStringLiteral("tunnel_logs/upload.txt"));

    const CoreConfigBuilder::GeoFiles files{supportPath("geosite.dat"), supportPath("geoip.dat"),
                             supportPath("geosite_simplified.dat"), supportPath("geoip_simplified.dat")};
    FakeServices& fakes = services;
    m_builder = std::make_unique<CoreConfigBuilder>(CoreConfigBuilder::Dependencies{
        .database = *m_database,
        .settings = *m_configSettings,
        .findFreePorts = [&fakes](int count) { return fakeFindFreePorts(fakes, count); },
        .ensureWintun = [&fakes] { return fakeEnsureWintun(fakes); },
        .wintunBinDirectory = QDir(dir).filePath(QStringLiteral("wintun/bin")),
        .defaultNicHasGlobalV6 = [&fakes] { return fakeDefaultNicHasGlobalV6(fakes); },
        .geoFiles = files,
        .writeStaticGeo = [&fakes, files] { return fakeWriteStaticGeo(fakes, files); },
        .downloadGeo = [&fakes, files] { return fakeDownloadGeo(fakes, files); },
        .buildCoreLoggerConfig = [&fakes] { return fakeLogger(fakes); },
        .language = [&fakes] { return fakes.language; },
        .showSnackBar =
            [&fakes](const QString& text, std::chrono::seconds duration) {
                fakes.notices << QStringLiteral("show %1 %2").arg(duration.count()).arg(text);
            },
        .hideSnackBar = [&fakes] { fakes.notices << QStringLiteral("hide"); },
    });

    touch(QStringLiteral("geosite_simplified.dat"));
    touch(QStringLiteral("geoip_simplified.dat"));
    clearTables();
    insertDefaultRows();
    flush();
}

ConfigFixture::~ConfigFixture() {
    m_builder.reset();
    m_configSettings.reset();
    m_store.reset();
    m_database.reset();
}

QString ConfigFixture::temporaryTemplate() {
    // Memory-backed when the machine has it: every write here is an fsync otherwise, and the
    // fixture rewrites its rows for each test.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString root = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return root + QStringLiteral("/config_test_XXXXXX");
}

x::YxConfig ConfigFixture::build(std::optional<std::string> certificate) {
    flush();
    return runTask(m_builder->buildRunConfig(std::move(certificate)));
}

std::string ConfigFixture::buildError() {
    try {
        build();
    } catch (const CoreConfigException& error) {
        return "CoreConfigException: " + error.message().toStdString();
    } catch (const engine::AppError& error) {
        return "AppError: " + error.text().toStdString();
    }
    return {};
}

void ConfigFixture::sql(const QString& statement, std::vector<db::SqlValue> values) {
    m_pending.emplace_back(statement, std::move(values));
}

void ConfigFixture::flush() {
    auto pending = std::exchange(m_pending, {});
    if (pending.empty()) return;
    runTask(m_database->run([pending](db::Connection& connection) {
        db::Transaction transaction(connection);
        for (const auto& [statement, values] : pending) {
            auto prepared = connection.prepare(statement);
            prepared.bindAll(values);
            prepared.run();
        }
        transaction.commit();
    }));
}

QByteArray ConfigFixture::blob(const google::protobuf::Message& message) {
    const std::string bytes = core_api::toBytes(message);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void ConfigFixture::insertAtomicDomainSet(const QString& name, std::optional<x::GeositeConfig> geosite,
                                          const std::vector<x::common::geo::Domain>& domains) {
    sql(QStringLiteral("INSERT INTO atomic_domain_sets (name, geosite_config, use_bloom_filter) VALUES (?, ?, 0)"),
        {name, geosite ? db::SqlValue(blob(*geosite)) : db::SqlValue()});
    for (const auto& domain : domains) {
        sql(QStringLiteral("INSERT INTO geo_domains (geo_domain, domain_set_name) VALUES (?, ?)"),
            {blob(domain), name});
    }
}

void ConfigFixture::insertGreatDomainSet(const QString& name, const QString& oppositeName,
                                         const std::vector<QString>& inNames, const std::vector<QString>& exNames) {
    x::GreatDomainSetConfig set;
    set.set_name(text(name));
    set.set_oppositename(text(oppositeName));
    for (const QString& member : inNames) set.add_innames(text(member));
    for (const QString& member : exNames) set.add_exnames(text(member));
    sql(QStringLiteral("INSERT INTO great_domain_sets (name, opposite_name, \"set\") VALUES (?, ?, ?)"),
        {name, oppositeName.isEmpty() ? db::SqlValue() : db::SqlValue(oppositeName), blob(set)});
}

void ConfigFixture::insertAtomicIpSet(const QString& name, std::optional<x::GeoIPConfig> geoip,
                                      const std::vector<x::common::geo::CIDR>& cidrs, bool inverse) {
    sql(QStringLiteral("INSERT INTO atomic_ip_sets (name, inverse, geo_ip_config) VALUES (?, ?, ?)"),
        {name, std::int64_t{inverse ? 1 : 0}, geoip ? db::SqlValue(blob(*geoip)) : db::SqlValue()});
    for (const auto& cidr : cidrs)
        sql(QStringLiteral("INSERT INTO cidrs (ip_set_name, cidr) VALUES (?, ?)"), {name, blob(cidr)});
}

void ConfigFixture::insertGreatIpSet(const QString& name, const std::vector<QString>& inNames,
                                     const std::vector<QString>& exNames) {
    x::GreatIPSetConfig set;
    set.set_name(text(name));
    for (const QString& member : inNames) set.add_innames(text(member));
    for (const QString& member : exNames) set.add_exnames(text(member));
    sql(QStringLiteral("INSERT INTO great_ip_sets (name, great_ip_set_config) VALUES (?, ?)"), {name, blob(set)});
}

void ConfigFixture::insertApp(const QString& setName, const x::AppId& appId) {
    sql(QStringLiteral("INSERT OR IGNORE INTO app_sets (name) VALUES (?)"), {setName});
    sql(QStringLiteral("INSERT INTO apps (app_set_name, app_id) VALUES (?, ?)"), {setName, blob(appId)});
}

void ConfigFixture::insertCustomMode(const QString& name, const x::RouterConfig& router, const x::DnsRules& dns) {
    sql(QStringLiteral("INSERT INTO custom_route_modes (name, router_config, dns_rules) VALUES (?, ?, ?)"),
        {name, blob(router), blob(dns)});
}

void ConfigFixture::insertDnsServer(const x::DnsServerConfig& server) {
    sql(QStringLiteral("INSERT INTO dns_servers (name, dns_server) VALUES (?, ?)"),
        {QString::fromStdString(server.name()), blob(server)});
}

void ConfigFixture::insertNode(std::int64_t id, const x::HandlerConfig& config) {
    sql(QStringLiteral("INSERT INTO outbound_handlers (id, selected, country_code, sni, server_ip, config) "
                       "VALUES (?, 0, '', '', '', ?)"),
        {id, blob(config)});
}

void ConfigFixture::insertSelector(const QString& name, const x::SelectorConfig& config) {
    sql(QStringLiteral("INSERT INTO handler_selectors (name, config) VALUES (?, ?)"), {name, blob(config)});
}

void ConfigFixture::touch(const QString& name) { writeFile(supportPath(name)); }

void ConfigFixture::clearTables() {
    // Whatever the database's own default data wrote, each test starts from the rows below.
    for (const char* table :
         {"selector_handler_relations", "selector_handler_group_relations", "selector_subscription_relations",
          "outbound_handler_group_relations", "handler_selectors", "outbound_handlers", "outbound_handler_groups",
          "subscriptions", "geo_domains", "atomic_domain_sets", "great_domain_sets", "cidrs", "atomic_ip_sets",
          "great_ip_sets", "apps", "app_sets", "custom_route_modes", "dns_servers", "dns_records"}) {
        sql(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
    }
}

void ConfigFixture::insertDefaultRows() {
    const std::string geosite = text(supportPath("geosite_simplified.dat"));
    const std::string geoip = text(supportPath("geoip_simplified.dat"));
    const auto geositeCodes = [&](const std::string& codes) {
        return fromText<x::GeositeConfig>(codes + " filepath: \"" + geosite + "\"");
    };
    const auto geoipCodes = [&](const std::string& codes) {
        return fromText<x::GeoIPConfig>(codes + " filepath: \"" + geoip + "\"");
    };

    sql(QStringLiteral("INSERT INTO outbound_handler_groups (name) VALUES ('default')"));
    insertAtomicDomainSet("自定义直连", std::nullopt,
                          {fromText<x::common::geo::Domain>(R"(type: RootDomain value: "direct.example")")});
    insertAtomicDomainSet("自定义代理", std::nullopt,
                          {fromText<x::common::geo::Domain>(R"(type: Full value: "proxy.example")")});
    insertAtomicDomainSet("GFW", geositeCodes(R"(codes: "gfw")"));
    insertAtomicDomainSet("CN", geositeCodes(R"(codes: "cn" codes: "apple-cn" codes: "google-cn" codes: "tld-cn")"));
    insertAtomicDomainSet("CN游戏", geositeCodes(R"(codes: "category-games" attributes: "cn")"));
    insertAtomicDomainSet("私有", geositeCodes(R"(codes: "private")"));
    insertAtomicIpSet("自定义直连", std::nullopt, {fromText<x::common::geo::CIDR>(R"(ip: "\012\000\000\000" prefix: 8)")});
    insertAtomicIpSet("自定义代理", std::nullopt,
                      {fromText<x::common::geo::CIDR>(R"(ip: "\001\002\003\000" prefix: 24)")});
    insertAtomicIpSet("GFW",
                      geoipCodes(R"(codes: "telegram" codes: "google" codes: "facebook" codes: "twitter" codes: "tor")"));
    insertAtomicIpSet("CN", geoipCodes(R"(codes: "cn")"));
    insertAtomicIpSet("私有", geoipCodes(R"(codes: "private")"));
    insertGreatDomainSet("黑名单代理", "黑名单直连", {"GFW", "自定义代理"}, {"自定义直连"});
    insertGreatDomainSet("白名单直连", "白名单代理", {"私有", "CN", "CN游戏", "自定义直连"}, {"自定义代理"});
    insertGreatDomainSet("全局直连", "全局代理", {"私有", "自定义直连"}, {"自定义代理"});
    insertGreatIpSet("黑名单代理", {"GFW", "自定义代理"}, {"自定义直连"});
    insertGreatIpSet("白名单直连", {"CN", "私有", "自定义直连"}, {"自定义代理"});
    insertGreatIpSet("全局直连", {"私有", "自定义直连"}, {"自定义代理"});
    insertApp("代理", fromText<x::AppId>(R"(type: Exact value: "telegram.exe")"));
    insertApp("直连", fromText<x::AppId>(R"(type: Keyword value: "steam")"));
    insertSelector("代理", fromText<x::SelectorConfig>(R"(filter { all: true } strategy: LEAST_PING balanceStrategy: MEMORY)"));
    sql(QStringLiteral("INSERT INTO dns_records (dns_record) VALUES (?)"),
        {blob(fromText<x::Record>(R"(domain: "router.lan" ip: "192.168.1.1")"))});
}

} // namespace core::testing
