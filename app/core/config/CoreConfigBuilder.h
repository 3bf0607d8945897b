#pragma once

#include "SettingsTypes.h"
#include "PresetRouterRules.h"

#include "x/config.pb.h"
#include "x/handler.pb.h"
#include "x/router.pb.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace db {
class AppDatabase;
}

namespace logging {
struct CoreLoggerSettings;
}

namespace core {

class CoreConfigSettings;

struct RouterAndGeo {
    x::RouterConfig router;
    x::GeoConfig geo;
};

// Builds the core's root configuration from the settings and the database. Every call reads
// settings and rows afresh and yields a new message; nothing is kept between calls but the
// preset rules. Failures meant for the user are CoreConfigException; the first failing section
// ends the build. UI thread; the row reads run on the database worker.
class CoreConfigBuilder {
public:
    // Where the geo files live; the builder only checks that they exist.
    struct GeoFiles {
        QString geositeFilePath;
        QString geoIpFilePath;
        QString geositeSimplifiedPath;
        QString geoIpSimplifiedPath;
    };

    struct Dependencies {
        db::AppDatabase& database;
        const CoreConfigSettings& settings;
        // n distinct free local ports, all probed before any is released.
        std::function<QCoro::Task<std::vector<int>>(int count)> findFreePorts;
        // Completes once the TUN driver library is present.
        std::function<QCoro::Task<>()> ensureWintun;
        QString wintunBinDirectory;
        std::function<QCoro::Task<bool>()> defaultNicHasGlobalV6;
        GeoFiles geoFiles;
        // Writes the built-in simplified geo files.
        std::function<QCoro::Task<>()> writeStaticGeo;
        // The shared geo download; its failure reaches every caller.
        std::function<QCoro::Task<>()> downloadGeo;
        std::function<QCoro::Task<logging::CoreLoggerSettings>()> buildCoreLoggerConfig;
        std::function<settings::Language()> language;
        // The geo download notice and its end.
        std::function<void(const QString& text, std::chrono::seconds duration)> showSnackBar;
        std::function<void()> hideSnackBar;
    };

    explicit CoreConfigBuilder(Dependencies deps);
    CoreConfigBuilder(const CoreConfigBuilder&) = delete;
    CoreConfigBuilder& operator=(const CoreConfigBuilder&) = delete;

    // The whole configuration; the certificate bytes, when given, are the control listener's
    // client certificate. The inbound and route modes are read once, so every section agrees on them.
    QCoro::Task<x::YxConfig> buildRunConfig(std::optional<std::string> certificate = std::nullopt);
    // Whether a run configuration is being built: it reads the database and settings as it goes.
    bool isBuilding() const { return m_buildsUnderWay > 0; }

    QCoro::Task<x::InboundManagerConfig> buildInboundManager();
    QCoro::Task<x::DnsConfig> buildDnsConfig();
    QCoro::Task<RouterAndGeo> buildRouterAndGeo(const x::DnsConfig& dns);
    QCoro::Task<x::OutboundConfig> buildRuleOutbounds(const x::RouterConfig& router);
    // None in system-proxy mode.
    QCoro::Task<std::optional<x::TunConfig>> buildTunConfig();
    QCoro::Task<x::SelectorsConfig> buildSelectorsConfig(const x::RouterConfig& router);
    QCoro::Task<std::optional<x::SelectorConfig>> loadSelectorConfig(const QString& name);
    QCoro::Task<x::GrpcConfig> buildGrpcConfig(std::optional<std::string> certificate = std::nullopt);
    // None unless in system-proxy mode.
    std::optional<x::SysProxyConfig> buildSysProxyConfig(const x::InboundManagerConfig& inbounds) const;
    x::DispatcherConfig buildDispatcherConfig() const;
    x::SubscriptionConfig buildSubscriptionConfig() const;

    const PresetRouterRules& presets() const { return m_presets; }

private:
    struct Modes {
        settings::InboundMode inbound;
        settings::RoutingMode route;
    };
    Modes currentModes() const;
    QCoro::Task<x::InboundManagerConfig> buildInboundManager(settings::InboundMode mode);
    QCoro::Task<x::DnsConfig> buildDnsConfig(Modes modes);
    QCoro::Task<RouterAndGeo> buildRouterAndGeo(const x::DnsConfig& dns, settings::RoutingMode mode);
    QCoro::Task<> ensureFullGeoFiles();
    QCoro::Task<std::optional<x::TunConfig>> buildTunConfig(settings::InboundMode mode);
    QCoro::Task<x::GrpcConfig> buildGrpcConfig(std::optional<std::string> certificate, std::vector<int> taken);

    Dependencies m_deps;
    int m_buildsUnderWay = 0;
    const PresetRouterRules m_presets;
};

} // namespace core
