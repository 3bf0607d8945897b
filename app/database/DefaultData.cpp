#include "DefaultData.h"

#include "DatabaseEnvironment.h"
#include "TableOps.h"

#include <initializer_list>

namespace db {
namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

template <typename Repeated>
void addAll(Repeated* field, std::initializer_list<const char*> values) {
    for (const char* value : values) field->Add(std::string(value));
}

x::GeositeConfig geosite(std::initializer_list<const char*> codes, std::initializer_list<const char*> attributes,
                         const QString& path) {
    x::GeositeConfig config;
    addAll(config.mutable_codes(), codes);
    addAll(config.mutable_attributes(), attributes);
    config.set_filepath(utf8(path));
    return config;
}

x::GeoIPConfig geoIp(std::initializer_list<const char*> codes, const QString& path) {
    x::GeoIPConfig config;
    addAll(config.mutable_codes(), codes);
    config.set_filepath(utf8(path));
    return config;
}

void atomicDomainSet(Connection& c, const char* name, std::optional<x::GeositeConfig> config = std::nullopt) {
    auto item = AtomicDomainSetsCompanion::insert(QString::fromUtf8(name));
    if (config) item.geositeConfig = std::optional<x::GeositeConfig>(std::move(*config));
    insertInto<AtomicDomainSetsTable>(c, item, InsertMode::OrIgnore);
}

void atomicIpSet(Connection& c, const char* name, std::optional<x::GeoIPConfig> config = std::nullopt) {
    auto item = AtomicIpSetsCompanion::insert(QString::fromUtf8(name));
    if (config) item.geoIpConfig = std::optional<x::GeoIPConfig>(std::move(*config));
    insertInto<AtomicIpSetsTable>(c, item, InsertMode::OrIgnore);
}

void greatDomainSet(Connection& c, const char* name, const char* opposite, std::initializer_list<const char*> in,
                    std::initializer_list<const char*> ex) {
    x::GreatDomainSetConfig set;
    set.set_name(name);
    set.set_oppositename(opposite);
    addAll(set.mutable_innames(), in);
    addAll(set.mutable_exnames(), ex);
    auto item = GreatDomainSetsCompanion::insert(QString::fromUtf8(name), std::move(set));
    item.oppositeName = std::optional<QString>(QString::fromUtf8(opposite));
    insertInto<GreatDomainSetsTable>(c, item, InsertMode::OrReplace);
}

void greatIpSet(Connection& c, const char* name, std::initializer_list<const char*> in,
                std::initializer_list<const char*> ex) {
    x::GreatIPSetConfig set;
    set.set_name(name);
    addAll(set.mutable_innames(), in);
    addAll(set.mutable_exnames(), ex);
    insertInto<GreatIpSetsTable>(c, GreatIpSetsCompanion::insert(QString::fromUtf8(name), std::move(set)),
                                 InsertMode::OrIgnore);
}

} // namespace

void insertDefault(Connection& c, const DatabaseEnvironment& env) {
    insertInto<OutboundHandlerGroupsTable>(c, OutboundHandlerGroupsCompanion::insert(QStringLiteral("default")),
                                           InsertMode::OrIgnore);
    atomicDomainSet(c, "自定义直连");
    atomicDomainSet(c, "自定义代理");

    const QString geositePath = env.geositeSimplifiedPath();
    atomicDomainSet(c, "GFW", geosite({"gfw"}, {}, geositePath));
    atomicDomainSet(c, "CN", geosite({"cn", "apple-cn", "google-cn", "tld-cn"}, {}, geositePath));
    atomicDomainSet(c, "CN游戏", geosite({"category-games"}, {"cn"}, geositePath));
    {
        // Kept current on every open; the user's Bloom-filter choice stays.
        auto item = AtomicDomainSetsCompanion::insert(QString::fromUtf8("私有"));
        item.geositeConfig = std::optional<x::GeositeConfig>(geosite({"private"}, {}, geositePath));
        AtomicDomainSetsCompanion onConflict{.name = item.name, .geositeConfig = item.geositeConfig};
        insertOnConflictUpdate<AtomicDomainSetsTable>(c, item, onConflict);
    }

    atomicIpSet(c, "自定义直连");
    atomicIpSet(c, "自定义代理");
    const QString geoIpPath = env.geoIpSimplifiedPath();
    atomicIpSet(c, "GFW", geoIp({"telegram", "google", "facebook", "twitter", "tor"}, geoIpPath));
    atomicIpSet(c, "CN", geoIp({"cn"}, geoIpPath));
    atomicIpSet(c, "私有", geoIp({"private"}, geoIpPath));

    greatDomainSet(c, "黑名单代理", "黑名单直连", {"GFW", "自定义代理"}, {"自定义直连"});
    greatDomainSet(c, "白名单直连", "白名单代理", {"私有", "CN", "CN游戏", "自定义直连"}, {"自定义代理"});
    greatDomainSet(c, "全局直连", "全局代理", {"私有", "自定义直连"}, {"自定义代理"});

    greatIpSet(c, "黑名单代理", {"GFW", "自定义代理"}, {"自定义直连"});
    greatIpSet(c, "白名单直连", {"CN", "私有", "自定义直连"}, {"自定义代理"});
    greatIpSet(c, "全局直连", {"私有", "自定义直连"}, {"自定义代理"});

    insertInto<AppSetsTable>(c, AppSetsCompanion::insert(QString::fromUtf8("代理")), InsertMode::OrIgnore);
    insertInto<AppSetsTable>(c, AppSetsCompanion::insert(QString::fromUtf8("直连")), InsertMode::OrIgnore);

    x::SelectorConfig selector;
    selector.mutable_filter()->set_all(true);
    selector.set_strategy(x::SelectorConfig::LEAST_PING);
    selector.set_balancestrategy(x::SelectorConfig::MEMORY);
    insertInto<HandlerSelectorsTable>(c, HandlerSelectorsCompanion::insert(QString::fromUtf8("代理"), selector),
                                      InsertMode::OrIgnore);
}

} // namespace db
