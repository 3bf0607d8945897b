#include "BuildRowReads.h"

#include "BuildFixture.h"
#include "ConfigRowReader.h"
#include "RowQueries.h"
#include "Transaction.h"

#include "x/config.pb.h"

namespace bench {

namespace {

// As the builder runs a section: on the database worker, in one read transaction.
template <typename F>
auto readSection(db::AppDatabase& database, F fn) {
    return await(database.run([fn = std::move(fn)](db::Connection& connection) {
        db::Transaction transaction(connection);
        core::ConfigRowReader reader(connection);
        auto result = fn(reader);
        transaction.commit();
        return result;
    }));
}

} // namespace

BuildRowCounts readBuildRows(db::AppDatabase& database) {
    const QString mode = QString::fromUtf8(kRouteModeName);
    const QString domainSet = QString::fromUtf8(kDomainSetName);
    BuildRowCounts counts;

    // DNS: the custom mode's rules (its servers are built in) and the records.
    readSection(database, [&mode](core::ConfigRowReader& reader) {
        const x::DnsRules rules = core::querySingle(reader.customRouteModeDnsRules(mode));
        google::protobuf::RepeatedPtrField<x::Record> records;
        reader.appendDnsRecords(records);
        return rules.rules_size() + records.size();
    });
    // Router: the mode's row.
    readSection(database, [&mode](core::ConfigRowReader& reader) {
        return core::querySingle(reader.customRouteModes(mode)).routerConfig.rules_size();
    });
    // Geo: the one set the rules name is a small set, so the large sets are not asked.
    counts.domains = readSection(database, [&domainSet](core::ConfigRowReader& reader) {
        const auto set = core::querySingleOrNull(reader.atomicDomainSets(domainSet));
        google::protobuf::RepeatedPtrField<x::common::geo::Domain> domains;
        if (set) reader.appendDomains(domainSet, domains);
        return static_cast<std::size_t>(domains.size());
    });
    // Outbounds: each node once.
    counts.nodes = readSection(database, [](core::ConfigRowReader& reader) {
        std::size_t found = 0;
        for (int id = 1; id <= kNodeCount; ++id) {
            if (reader.node(id)) ++found;
        }
        return found;
    });
    // Selectors: the stored ones with their relation rows and landing nodes; the proxy selector
    // is manual and comes from the settings.
    counts.selectors = readSection(database, [](core::ConfigRowReader& reader) {
        std::size_t found = 0;
        for (int index = 0; index < kSelectorCount; ++index) {
            const QString name = selectorName(index);
            const auto stored = core::querySingleOrNull(reader.selectors(name));
            if (!stored) continue;
            ++found;
            if (!stored->filter().all()) {
                reader.selectorHandlerIds(name);
                reader.selectorGroupNames(name);
                reader.selectorSubscriptionIds(name);
            }
            for (const std::uint32_t id : stored->landhandlers()) reader.nodeExists(id);
        }
        return found;
    });
    return counts;
}

} // namespace bench
