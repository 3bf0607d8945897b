/*
 * Gives the uniform rows their comparison, text, JSON and hash functions, and builds new or
 * changed rows. One macro forwards each class to the templates in RowCodec.h, along with the
 * function that returns its table spec. The copy helpers take a full copy of the row and overwrite
 * just the fields the caller supplied, so the source row stays untouched.
 */
#include "Rows.h"

#include "RowCodec.h"
#include "Schema.h"

namespace db {

// The class name is turned into the printed name, so renaming a struct changes its text form. The
// spec function is called on use, not at load time.
#define DB_UNIFORM_ROW_IMPL(Class, specFn)                                                       \
    bool Class::operator==(const Class& other) const { return codec::rowsEqual(*this, other); } \
    QString Class::toString() const { return codec::textForm(QStringLiteral(#Class), specFn(), fields()); } \
    JsonMap Class::jsonMap() const { return codec::jsonMapOf(specFn(), *this); }                         \
    std::size_t qHash(const Class& row, std::size_t seed) { return codec::rowHash(row, seed); }

// A class listed here needs DB_UNIFORM_ROW in its struct and a qHash declaration in Rows.h.
// Pairing it with another table's spec would still compile, but fields would get the wrong labels.
DB_UNIFORM_ROW_IMPL(Subscription, subscriptionsSpec)
DB_UNIFORM_ROW_IMPL(OutboundHandlerGroupRelation, outboundHandlerGroupRelationsSpec)
DB_UNIFORM_ROW_IMPL(DnsRecord, dnsRecordsSpec)
DB_UNIFORM_ROW_IMPL(AtomicDomainSet, atomicDomainSetsSpec)
DB_UNIFORM_ROW_IMPL(GeoDomain, geoDomainsSpec)
DB_UNIFORM_ROW_IMPL(GreatDomainSet, greatDomainSetsSpec)
DB_UNIFORM_ROW_IMPL(AtomicIpSet, atomicIpSetsSpec)
DB_UNIFORM_ROW_IMPL(GreatIpSet, greatIpSetsSpec)
DB_UNIFORM_ROW_IMPL(AppSet, appSetsSpec)
DB_UNIFORM_ROW_IMPL(App, appsSpec)
DB_UNIFORM_ROW_IMPL(Cidr, cidrsSpec)
DB_UNIFORM_ROW_IMPL(SshServer, sshServersSpec)
DB_UNIFORM_ROW_IMPL(CommonSshKey, commonSshKeysSpec)
DB_UNIFORM_ROW_IMPL(HandlerSelector, handlerSelectorsSpec)
DB_UNIFORM_ROW_IMPL(SelectorHandlerRelation, selectorHandlerRelationsSpec)
DB_UNIFORM_ROW_IMPL(SelectorHandlerGroupRelation, selectorHandlerGroupRelationsSpec)
DB_UNIFORM_ROW_IMPL(SelectorSubscriptionRelation, selectorSubscriptionRelationsSpec)
DB_UNIFORM_ROW_IMPL(DnsServer, dnsServersSpec)
#undef DB_UNIFORM_ROW_IMPL

QString OutboundHandler::sni() const {
    if (!config.has_outbound()) return {};
    // Unset transport or TLS parts read as protobuf default instances, so the getter chain ends in
    // an empty name instead of failing.
    return QString::fromStdString(config.outbound().transport().tls().servername());
}

OutboundHandler newOutboundHandler(x::HandlerConfig config) {
    OutboundHandler handler;
    handler.config = std::move(config);
    return handler;
}

AppSet appSetCopyWith(const AppSet& row, std::optional<QString> name) {
    AppSet copy = row;
    if (name) copy.name = std::move(*name);
    return copy;
}

GreatDomainSet greatDomainSetCopyWith(const GreatDomainSet& row, std::optional<QString> name,
                                      ColumnValue<std::optional<QString>> oppositeName,
                                      std::optional<x::GreatDomainSetConfig> set) {
    GreatDomainSet copy = row;
    if (name) copy.name = std::move(*name);
    // ColumnValue separates keeping from clearing: absent leaves the old name, present with an
    // empty optional sets it to null.
    if (oppositeName.present()) copy.oppositeName = oppositeName.value();
    if (set) copy.set = std::move(*set);
    return copy;
}

GreatIpSet greatIpSetCopyWith(const GreatIpSet& row, std::optional<QString> name,
                              std::optional<x::GreatIPSetConfig> greatIpSetConfig) {
    GreatIpSet copy = row;
    if (name) copy.name = std::move(*name);
    if (greatIpSetConfig) copy.greatIpSetConfig = std::move(*greatIpSetConfig);
    return copy;
}

// The id, storageKey and country cannot be replaced here and carry over from row.
SshServer sshServerCopyWith(const SshServer& row, std::optional<QString> name, std::optional<QString> address,
                            std::optional<AuthMethod> authMethod) {
    SshServer copy = row;
    if (name) copy.name = std::move(*name);
    if (address) copy.address = std::move(*address);
    if (authMethod) copy.authMethod = *authMethod;
    return copy;
}

} // namespace db
