/*
 * Assembles the core's complete configuration from settings, database rows and geo files.
 * buildRunConfig runs the section builders one after another, because later sections need earlier
 * results: geo needs the DNS section, outbounds and selectors need the router, and the gRPC port
 * and system proxy need the inbounds. Sections that depend on rows are computed on the database
 * worker through readRows, the others from settings alone. Each section can also be built by
 * itself; the overloads without a mode then read the current one from the settings.
 */
#include "CoreConfigBuilder.h"

#include "AppDatabase.h"
#include "ConfigRowReader.h"
#include "CoreConfigException.h"
#include "CoreConfigSettings.h"
#include "CoreLoggerSettings.h"
#include "DnsSection.h"
#include "GeoSection.h"
#include "InboundSection.h"
#include "Log.h"
#include "OutboundSection.h"
#include "RouterSection.h"
#include "SelectorSection.h"
#include "ServiceSections.h"
#include "TunSection.h"
#include "Transaction.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace core {

namespace {

constexpr int kGrpcPortAttempts = 5;
constexpr std::chrono::seconds kGeoDownloadNotice{60};

bool bothExist(const QString& first, const QString& second) {
    return QFileInfo::exists(first) && QFileInfo::exists(second);
}

// Every language other than zh gets the English text.
QString geoDownloadNotice(settings::Language language) {
    return language == settings::Language::zh ? QStringLiteral("GeoSite 或 GeoIP 文件不存在，正在下载...")
                                           : QStringLiteral("GeoSite or GeoIP file not found, downloading...");
}

// Runs fn(reader) on the database worker in one read transaction: a section's rows come from
// one snapshot, and SQLite takes its file lock once rather than once per query.
template <typename F>
auto readRows(db::AppDatabase& database, F fn) {
    // fn moves into the task, so the worker owns it. Each call is a transaction of its own: two
    // sections, or the two reads in buildRouterAndGeo, can see different states if a write falls
    // between them. If fn throws, commit is not reached and the exception leaves the task.
    return database.run([fn = std::move(fn)](db::Connection& connection) {
        db::Transaction transaction(connection);
        ConfigRowReader reader(connection);
        auto result = fn(reader);
        transaction.commit();
        return result;
    });
}

std::vector<int> localProxyPorts(const x::InboundManagerConfig& inbounds) {
    std::vector<int> ports;
    for (const auto& inbound : inbounds.handlers()) {
        if (inbound.address() == "127.0.0.1") ports.push_back(static_cast<int>(inbound.port()));
    }
    return ports;
}

} // namespace

CoreConfigBuilder::CoreConfigBuilder(Dependencies deps) : m_deps(std::move(deps)) {}

CoreConfigBuilder::Modes CoreConfigBuilder::currentModes() const {
    return {m_deps.settings.inboundMode(), m_deps.settings.routingMode()};
}

QCoro::Task<x::YxConfig> CoreConfigBuilder::buildRunConfig(std::optional<std::string> certificate) {
    // The guard below lives in the coroutine frame, so the count falls again whether the build
    // returns or throws. The builder must outlive the coroutine, since the guard uses this.
    ++m_buildsUnderWay;
    auto done = qScopeGuard([this] { --m_buildsUnderWay; });
    // Both modes are read once, before the first suspension. A user who switches mode during the
    // build therefore can't get inbounds for one mode and a TUN or routing section for another.
    const Modes modes = currentModes();
    x::InboundManagerConfig inbounds = co_await buildInboundManager(modes.inbound);
    x::DnsConfig dns = co_await buildDnsConfig(modes);
    RouterAndGeo routerAndGeo = co_await buildRouterAndGeo(dns, modes.route);
    x::OutboundConfig outbound = co_await buildRuleOutbounds(routerAndGeo.router);
    std::optional<x::TunConfig> tun = co_await buildTunConfig(modes.inbound);
    x::PolicyConfig policy = buildPolicySection();
    x::SelectorsConfig selectors = co_await buildSelectorsConfig(routerAndGeo.router);
    x::LoggerConfig log = toLoggerConfig(co_await m_deps.buildCoreLoggerConfig());
    x::GrpcConfig grpc = co_await buildGrpcConfig(std::move(certificate), localProxyPorts(inbounds));
    x::DispatcherConfig dispatcher = buildDispatcherSection(modes.inbound, m_deps.settings.enableSniffingTun());
    x::SubscriptionConfig subscription = buildSubscriptionConfig();
    const QString dbPath = m_deps.database.filePath();
    std::optional<x::SysProxyConfig> sysProxy = buildSysProxySection(modes.inbound, inbounds);

    // Filled only after every section exists, because the moves below empty the locals. Moving
    // router or inbounds earlier would hand empty messages to the builders that still read them.
    x::YxConfig config;
    *config.mutable_inboundmanager() = std::move(inbounds);
    *config.mutable_dns() = std::move(dns);
    *config.mutable_policy() = std::move(policy);
    *config.mutable_selectors() = std::move(selectors);
    *config.mutable_router() = std::move(routerAndGeo.router);
    *config.mutable_log() = std::move(log);
    *config.mutable_dispatcher() = std::move(dispatcher);
    *config.mutable_geo() = std::move(routerAndGeo.geo);
    *config.mutable_grpc() = std::move(grpc);
    // tun and sysProxy are set only when built, so the absence of the field tells the core that
    // the part is not in use.
    if (tun) *config.mutable_tun() = std::move(*tun);
    if (sysProxy) *config.mutable_sysproxy() = std::move(*sysProxy);
    config.set_dbpath(dbPath.toStdString());
    config.set_defaultnicmonitor(true);
    *config.mutable_subscription() = std::move(subscription);
    *config.mutable_outbound() = std::move(outbound);
    co_return config;
}

QCoro::Task<x::InboundManagerConfig> CoreConfigBuilder::buildInboundManager() {
    co_return co_await buildInboundManager(m_deps.settings.inboundMode());
}

QCoro::Task<x::InboundManagerConfig> CoreConfigBuilder::buildInboundManager(settings::InboundMode mode) {
    const CoreConfigSettings& settings = m_deps.settings;
    // Stays empty outside system proxy mode, where no local proxy ports are searched for.
    std::optional<LocalProxyPorts> ports;
    if (mode == settings::InboundMode::systemProxy) {
        const std::vector<int> found = co_await m_deps.findFreePorts(2);
        // A short list or the same port twice, such as {1080, 1080}, ends the build here instead
        // of giving two inbounds one port.
        if (found.size() != 2 || found[0] == found[1])
            throw engine::AppError(QStringLiteral("Could not find two distinct free ports"));
        ports = LocalProxyPorts{found[0], found[1]};
    }
    const InboundInputs inputs{mode, settings.proxyShare(), settings.proxyShareListenAddress(),
                               settings.proxyShareListenPort(), settings.socksUdpAccociateAddress()};
    co_return buildInboundSection(inputs, ports);
}

QCoro::Task<x::DnsConfig> CoreConfigBuilder::buildDnsConfig() { co_return co_await buildDnsConfig(currentModes()); }

QCoro::Task<x::DnsConfig> CoreConfigBuilder::buildDnsConfig(Modes modes) {
    const DnsInputs inputs{modes.route, modes.inbound, m_deps.settings.fakeDns()};
    // Capturing a local by reference works here because the coroutine stays suspended, with its
    // frame alive, until the worker has finished.
    co_return co_await readRows(m_deps.database, [&inputs](ConfigRowReader& reader) {
        return buildDnsSection(reader, inputs);
    });
}

QCoro::Task<RouterAndGeo> CoreConfigBuilder::buildRouterAndGeo(const x::DnsConfig& dns) {
    co_return co_await buildRouterAndGeo(dns, m_deps.settings.routingMode());
}

// Works in three steps: read the router rules, make sure the simplified geo files exist, then
// build the geo section from those rules and the DNS section. If either simplified file is
// missing, writeStaticGeo runs before the geo section is built.
QCoro::Task<RouterAndGeo> CoreConfigBuilder::buildRouterAndGeo(const x::DnsConfig& dns, settings::RoutingMode mode) {
    RouterRules rules = co_await readRows(m_deps.database, [this, &mode](ConfigRowReader& reader) {
        return buildRouterRules(reader, mode, m_presets);
    });

    const GeoFiles& files = m_deps.geoFiles;
    if (!bothExist(files.geositeSimplifiedPath, files.geoIpSimplifiedPath)) co_await m_deps.writeStaticGeo();

    const FullGeoFilePaths fullFiles{files.geositeFilePath, files.geoIpFilePath};
    GeoSection geo = co_await readRows(m_deps.database, [&rules, &dns, &fullFiles](ConfigRowReader& reader) {
        return buildGeoSection(reader, rules.router, rules.internalProxySet, dns, fullFiles);
    });
    // Whether the full files are needed is known only now, so rules that don't use them never
    // cause a download. The geo section was given just the paths, so the files may arrive after it
    // is built.
    if (geo.needsFullGeoFiles) co_await ensureFullGeoFiles();
    co_return RouterAndGeo{std::move(rules.router), std::move(geo.geo)};
}

QCoro::Task<> CoreConfigBuilder::ensureFullGeoFiles() {
    const GeoFiles& files = m_deps.geoFiles;
    if (bothExist(files.geositeFilePath, files.geoIpFilePath)) co_return;
    m_deps.showSnackBar(geoDownloadNotice(m_deps.language()), kGeoDownloadNotice);
    // Kept instead of rethrown at once, because the notice has to go after success and failure
    // alike. A failed download also doesn't matter if both files are there by then, for example
    // from another download.
    std::optional<QString> failure;
    try {
        co_await m_deps.downloadGeo();
    } catch (const std::exception& error) {
        failure = engine::errorText(error);
    }
    m_deps.hideSnackBar();
    // Building on with a needed file missing would start a core that routes by empty sets.
    if (failure && !bothExist(files.geositeFilePath, files.geoIpFilePath))
        throw CoreConfigException(QStringLiteral("GeoSite or GeoIP file download failed: ") + *failure);
}

QCoro::Task<x::OutboundConfig> CoreConfigBuilder::buildRuleOutbounds(const x::RouterConfig& router) {
    co_return co_await readRows(m_deps.database, [&router](ConfigRowReader& reader) {
        return buildOutboundSection(reader, router);
    });
}

QCoro::Task<std::optional<x::TunConfig>> CoreConfigBuilder::buildTunConfig() {
    co_return co_await buildTunConfig(m_deps.settings.inboundMode());
}

QCoro::Task<std::optional<x::TunConfig>> CoreConfigBuilder::buildTunConfig(settings::InboundMode mode) {
    // System proxy mode has no TUN device, so it needs neither Wintun nor the IPv6 check.
    if (mode == settings::InboundMode::systemProxy) co_return std::nullopt;

    // Any failure to get Wintun ends the build. It is rethrown below as a CoreConfigException
    // whose text names the cause.
    std::optional<QString> wintunFailure;
    try {
        co_await m_deps.ensureWintun();
    } catch (const std::exception& error) {
        wintunFailure = engine::errorText(error);
    }
    if (wintunFailure) throw CoreConfigException(QStringLiteral("Wintun.dll download failed: ") + *wintunFailure);

    const x::TunConfig::Tun46Setting setting = m_deps.settings.tun46Setting();
    // The network is asked only when the setting is not BOTH; with BOTH this true is passed on as
    // it is.
    bool hasGlobalIpv6 = true;
    if (setting != x::TunConfig::BOTH) {
        try {
            hasGlobalIpv6 = co_await m_deps.defaultNicHasGlobalV6();
        } catch (const std::exception& error) {
            engine::logError(QStringLiteral("defaultNICHasGlobalV6"), error);
            // Unlike a Wintun failure, a failed check doesn't stop the build: it is logged, and
            // IPv6 counts as present.
            hasGlobalIpv6 = true;
        }
    }
    co_return buildTunSection({setting, hasGlobalIpv6, m_deps.wintunBinDirectory});
}

QCoro::Task<x::SelectorsConfig> CoreConfigBuilder::buildSelectorsConfig(const x::RouterConfig& router) {
    SelectorInputs inputs;
    inputs.proxySelectorMode = m_deps.settings.proxySelectorMode();
    // The manual selector is read only if the mode is manual and the router refers to the proxy
    // selector. Otherwise it keeps its initial value.
    if (inputs.proxySelectorMode == settings::ProxySelectorMode::manual && usesProxySelector(router))
        inputs.manualSelector = m_deps.settings.manualSelectorConfig();
    inputs.language = m_deps.language();
    co_return co_await readRows(m_deps.database, [&router, &inputs](ConfigRowReader& reader) {
        return buildSelectorsSection(reader, router, inputs);
    });
}

// The qualified core:: call is needed because this method hides the free function of the same
// name.
QCoro::Task<std::optional<x::SelectorConfig>> CoreConfigBuilder::loadSelectorConfig(const QString& name) {
    // Named, not a temporary inside the co_await: g++ 12 can destroy such temporaries twice.
    auto read = [name](ConfigRowReader& reader) { return core::loadSelectorConfig(reader, name); };
    co_return co_await readRows(m_deps.database, std::move(read));
}

// With no ports to avoid, the first free port found is accepted.
QCoro::Task<x::GrpcConfig> CoreConfigBuilder::buildGrpcConfig(std::optional<std::string> certificate) {
    co_return co_await buildGrpcConfig(std::move(certificate), {});
}

QCoro::Task<x::GrpcConfig> CoreConfigBuilder::buildGrpcConfig(std::optional<std::string> certificate,
                                                              std::vector<int> taken) {
    // A port handed out for an inbound of this build is free again once probed; skip it.
    for (int attempt = 0; attempt < kGrpcPortAttempts; ++attempt) {
        const std::vector<int> found = co_await m_deps.findFreePorts(1);
        // Any result other than exactly one port ends the search at once, while a clash only costs
        // an attempt. With taken {1080, 1081}, a probe that returns 1080 is dropped and the next
        // one may return 20000, which is used. Five clashes in a row lead to the same error as no
        // port.
        if (found.size() != 1) break;
        if (std::find(taken.begin(), taken.end(), found.front()) == taken.end())
            co_return buildGrpcSection(found.front(), certificate);
    }
    throw engine::AppError(QStringLiteral("Could not find a free port for the control service"));
}

// Takes inbounds that are already built, so buildInboundManager has to run first. The mode is read
// anew here, whereas buildRunConfig passes the one it fixed at its start.
std::optional<x::SysProxyConfig> CoreConfigBuilder::buildSysProxyConfig(const x::InboundManagerConfig& inbounds) const {
    return buildSysProxySection(m_deps.settings.inboundMode(), inbounds);
}

x::DispatcherConfig CoreConfigBuilder::buildDispatcherConfig() const {
    return buildDispatcherSection(m_deps.settings.inboundMode(), m_deps.settings.enableSniffingTun());
}

x::SubscriptionConfig CoreConfigBuilder::buildSubscriptionConfig() const {
    return buildSubscriptionSection(m_deps.settings.updateInterval(), m_deps.settings.autoUpdate());
}

} // namespace core
