#include "Companions.h"

#include "RowCodec.h"
#include "Schema.h"

namespace db {

#define DB_COMPANION_TEXT(Class, specFn) \
    QString Class::toString() const { return codec::textForm(QStringLiteral(#Class), specFn(), fields()); }

DB_COMPANION_TEXT(SubscriptionsCompanion, subscriptionsSpec)
DB_COMPANION_TEXT(OutboundHandlersCompanion, outboundHandlersSpec)
DB_COMPANION_TEXT(OutboundHandlerGroupsCompanion, outboundHandlerGroupsSpec)
DB_COMPANION_TEXT(OutboundHandlerGroupRelationsCompanion, outboundHandlerGroupRelationsSpec)
DB_COMPANION_TEXT(AtomicDomainSetsCompanion, atomicDomainSetsSpec)
DB_COMPANION_TEXT(GeoDomainsCompanion, geoDomainsSpec)
DB_COMPANION_TEXT(GreatDomainSetsCompanion, greatDomainSetsSpec)
DB_COMPANION_TEXT(AtomicIpSetsCompanion, atomicIpSetsSpec)
DB_COMPANION_TEXT(GreatIpSetsCompanion, greatIpSetsSpec)
DB_COMPANION_TEXT(AppSetsCompanion, appSetsSpec)
DB_COMPANION_TEXT(AppsCompanion, appsSpec)
DB_COMPANION_TEXT(CidrsCompanion, cidrsSpec)
DB_COMPANION_TEXT(SshServersCompanion, sshServersSpec)
DB_COMPANION_TEXT(CommonSshKeysCompanion, commonSshKeysSpec)
DB_COMPANION_TEXT(CustomRouteModesCompanion, customRouteModesSpec)
DB_COMPANION_TEXT(HandlerSelectorsCompanion, handlerSelectorsSpec)
DB_COMPANION_TEXT(SelectorHandlerRelationsCompanion, selectorHandlerRelationsSpec)
DB_COMPANION_TEXT(SelectorHandlerGroupRelationsCompanion, selectorHandlerGroupRelationsSpec)
DB_COMPANION_TEXT(SelectorSubscriptionRelationsCompanion, selectorSubscriptionRelationsSpec)
DB_COMPANION_TEXT(DnsServersCompanion, dnsServersSpec)
#undef DB_COMPANION_TEXT

SubscriptionsCompanion SubscriptionsCompanion::insert(QString name, QString link, std::int64_t lastUpdate,
                                                      std::int64_t lastSuccessUpdate) {
    return {.name = std::move(name), .link = std::move(link), .lastUpdate = lastUpdate,
            .lastSuccessUpdate = lastSuccessUpdate};
}

OutboundHandlersCompanion OutboundHandlersCompanion::insert(x::HandlerConfig config) {
    return {.config = std::move(config)};
}

OutboundHandlersCompanion outboundHandlerToCompanion(const OutboundHandler& handler) {
    return {.selected = handler.selected,
            .countryCode = handler.countryCode,
            .sni = handler.sni(),
            .speed = handler.speed,
            .ping = handler.ping,
            .ok = handler.ok,
            .serverIp = handler.serverIp,
            .config = handler.config,
            .subId = handler.subId};
}

OutboundHandlersCompanion outboundHandlerToCompanion(OutboundHandler&& handler) {
    QString sni = handler.sni();
    return {.selected = handler.selected,
            .countryCode = std::move(handler.countryCode),
            .sni = std::move(sni),
            .speed = handler.speed,
            .ping = handler.ping,
            .ok = handler.ok,
            .serverIp = std::move(handler.serverIp),
            .config = std::move(handler.config),
            .subId = handler.subId};
}

OutboundHandlerGroupsCompanion OutboundHandlerGroupsCompanion::insert(QString name) {
    return {.name = std::move(name)};
}

OutboundHandlerGroupRelationsCompanion OutboundHandlerGroupRelationsCompanion::insert(QString groupName,
                                                                                      std::int64_t handlerId) {
    return {.groupName = std::move(groupName), .handlerId = handlerId};
}

AtomicDomainSetsCompanion AtomicDomainSetsCompanion::insert(QString name) { return {.name = std::move(name)}; }

GeoDomainsCompanion GeoDomainsCompanion::insert(x::common::geo::Domain geoDomain, QString domainSetName) {
    return {.geoDomain = std::move(geoDomain), .domainSetName = std::move(domainSetName)};
}

GreatDomainSetsCompanion GreatDomainSetsCompanion::insert(QString name, x::GreatDomainSetConfig set) {
    return {.name = std::move(name), .set = std::move(set)};
}

AtomicIpSetsCompanion AtomicIpSetsCompanion::insert(QString name) { return {.name = std::move(name)}; }

GreatIpSetsCompanion GreatIpSetsCompanion::insert(QString name, x::GreatIPSetConfig greatIpSetConfig) {
    return {.name = std::move(name), .greatIpSetConfig = std::move(greatIpSetConfig)};
}

AppSetsCompanion AppSetsCompanion::insert(QString name) { return {.name = std::move(name)}; }

AppsCompanion AppsCompanion::insert(QString appSetName, x::AppId appId) {
    return {.appSetName = std::move(appSetName), .appId = std::move(appId)};
}

CidrsCompanion CidrsCompanion::insert(QString ipSetName, x::common::geo::CIDR cidr) {
    return {.ipSetName = std::move(ipSetName), .cidr = std::move(cidr)};
}

SshServersCompanion SshServersCompanion::insert(QString name, QString address, QString storageKey,
                                                AuthMethod authMethod) {
    return {.name = std::move(name), .address = std::move(address), .storageKey = std::move(storageKey),
            .authMethod = authMethod};
}

CommonSshKeysCompanion CommonSshKeysCompanion::insert(QString name) { return {.name = std::move(name)}; }

CustomRouteModesCompanion CustomRouteModesCompanion::insert(QString name, x::RouterConfig routerConfig) {
    return {.name = std::move(name), .routerConfig = std::move(routerConfig)};
}

HandlerSelectorsCompanion HandlerSelectorsCompanion::insert(QString name, x::SelectorConfig config) {
    return {.name = std::move(name), .config = std::move(config)};
}

SelectorHandlerRelationsCompanion SelectorHandlerRelationsCompanion::insert(QString selectorName,
                                                                            std::int64_t handlerId) {
    return {.selectorName = std::move(selectorName), .handlerId = handlerId};
}

SelectorHandlerGroupRelationsCompanion SelectorHandlerGroupRelationsCompanion::insert(QString selectorName,
                                                                                      QString groupName) {
    return {.selectorName = std::move(selectorName), .groupName = std::move(groupName)};
}

SelectorSubscriptionRelationsCompanion SelectorSubscriptionRelationsCompanion::insert(QString selectorName,
                                                                                      std::int64_t subscriptionId) {
    return {.selectorName = std::move(selectorName), .subscriptionId = subscriptionId};
}

DnsServersCompanion DnsServersCompanion::insert(QString name, x::DnsServerConfig dnsServer) {
    return {.name = std::move(name), .dnsServer = std::move(dnsServer)};
}

} // namespace db
