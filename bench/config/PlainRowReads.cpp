/*
 * Reads the rows of one configuration build with bare sqlite3 calls, as the baseline the builder
 * is measured against. A read prepares its statements, opens a transaction and loads the route
 * mode; the rules of that mode then decide which sets, nodes and selectors are looked up. Each
 * statement is rebound for the next key, so a loop over its rows has to end before the same
 * statement is used again. Parsed messages gather in one local object, and only the row counts
 * leave the function.
 */
#include "PlainRowReads.h"

#include "BuildFixture.h"

#include "x/config.pb.h"

#include <sqlite3.h>

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace bench {

namespace {

// SQLITE_ROW and SQLITE_DONE are the normal results of a step, so they pass along with SQLITE_OK.
// The message is the connection's latest one, so this has to be called right after the failing
// call.
void check(sqlite3* connection, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(connection));
}

// One prepared statement, reset before each use.
class Query {
public:
    Query(sqlite3* connection, const char* sql) : m_connection(connection) {
        // If this throws, the destructor does not run, but nothing leaks: sqlite3 leaves the
        // statement null when preparing fails.
        check(connection, sqlite3_prepare_v2(connection, sql, -1, &m_statement, nullptr));
    }
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& with(std::string_view text) {
        restart();
        // SQLITE_STATIC makes sqlite3 keep the pointer without copying, so the text must stay
        // alive and unchanged while the rows are stepped through. The callers pass constants or
        // strings inside the parsed router, which outlast the loops.
        sqlite3_bind_text(m_statement, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return *this;
    }
    Query& with(std::int64_t value) {
        restart();
        sqlite3_bind_int64(m_statement, 1, value);
        return *this;
    }
    Query& plain() {
        restart();
        return *this;
    }
    // False means the rows have run out; an error throws instead, so a loop cannot mistake a
    // failure for the end.
    bool next() {
        const int rc = sqlite3_step(m_statement);
        check(m_connection, rc);
        return rc == SQLITE_ROW;
    }
    template <typename Message>
    void parse(int column, Message& message) const {
        if (!message.ParseFromArray(sqlite3_column_blob(m_statement, column), sqlite3_column_bytes(m_statement, column)))
            throw std::runtime_error("a stored message does not parse");
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    // The braces fix the order of evaluation: the text is fetched first, which may convert it to
    // UTF-8, and the byte count then belongs to the converted form.
    std::string text(int column) const {
        return {reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
    }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

private:
    // A statement that has been stepped refuses new bindings until it is reset, and a reset alone
    // keeps the old values, hence both calls.
    void restart() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    sqlite3* m_connection;
    sqlite3_stmt* m_statement = nullptr;
};

// The whole tag must be a number: "12" gives 12, while "12a" and an empty tag throw.
std::int64_t nodeId(const std::string& tag) {
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(tag.data(), tag.data() + tag.size(), id);
    if (error != std::errc() || end != tag.data() + tag.size()) throw std::runtime_error("not a node id: " + tag);
    return id;
}

// What the rows parse into, dropped when the read ends.
struct Parsed {
    x::DnsRules dnsRules;
    google::protobuf::RepeatedPtrField<x::Record> records;
    x::RouterConfig router;
    // Gets an entry only for a set whose geosite_config is not null, so it can be shorter than
    // bloomFilters and domains and must not be matched with them by index.
    std::vector<x::GeositeConfig> geosites;
    std::vector<bool> bloomFilters;
    std::vector<google::protobuf::RepeatedPtrField<x::common::geo::Domain>> domains;
    google::protobuf::RepeatedPtrField<x::HandlerConfig> nodes;
    std::vector<x::SelectorConfig> selectors;
    // Holds handler ids and subscription ids together; they are kept for the cost of reading them,
    // not to be looked up.
    std::vector<std::int64_t> selectorIds;
    std::vector<std::string> selectorGroups;
};

} // namespace

// The v2 call tolerates statements that are not yet finalized and puts off the real close until
// they are.
void PlainRowReader::Close::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

PlainRowReader::PlainRowReader(const QString& databaseFile) {
    sqlite3* connection = nullptr;
    const int rc = sqlite3_open_v2(databaseFile.toUtf8().constData(), &connection,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Taken over before the result is checked, because a failed open can still return a handle
    // that has to be closed.
    m_connection.reset(connection);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open the fixture's database");
}

PlainRowReader::~PlainRowReader() = default;

BuildRowCounts PlainRowReader::read() {
    sqlite3* connection = m_connection.get();
    Query mode(connection, "SELECT router_config, dns_rules FROM custom_route_modes WHERE name = ?");
    Query records(connection, "SELECT dns_record FROM dns_records");
    Query domainSet(connection, "SELECT geosite_config, use_bloom_filter FROM atomic_domain_sets WHERE name = ?");
    Query domains(connection, "SELECT geo_domain FROM geo_domains WHERE domain_set_name = ?");
    Query node(connection, "SELECT config FROM outbound_handlers WHERE id = ?");
    Query nodeExists(connection, "SELECT 1 FROM outbound_handlers WHERE id = ?");
    Query selector(connection, "SELECT config FROM handler_selectors WHERE name = ?");
    Query selectorNodes(connection, "SELECT handler_id FROM selector_handler_relations WHERE selector_name = ?");
    Query selectorGroups(connection, "SELECT group_name FROM selector_handler_group_relations WHERE selector_name = ?");
    Query selectorSubscriptions(connection,
                                "SELECT subscription_id FROM selector_subscription_relations WHERE selector_name = ?");

    Parsed parsed;
    BuildRowCounts counts;
    // A plain BEGIN takes no lock yet; the first SELECT fixes the state of the database that all
    // later lookups see.
    check(connection, sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr));
    if (!mode.with(kRouteModeName).next()) throw std::runtime_error("no route mode");
    // Both columns come from the row mode is standing on, so it must not be restarted or stepped
    // between them.
    mode.parse(0, parsed.router);
    mode.parse(1, parsed.dnsRules);
    for (records.plain(); records.next();) records.parse(0, *parsed.records.Add());

    // Names already looked up, of domain sets and selectors alike; a later rule that repeats one
    // does not read its rows again.
    std::unordered_set<std::string> seen;
    for (const x::RuleConfig& rule : parsed.router.rules()) {
        for (const std::string& name : rule.domaintags()) {
            if (!seen.insert(name).second || !domainSet.with(name).next()) continue;
            if (!domainSet.isNull(0)) domainSet.parse(0, parsed.geosites.emplace_back());
            parsed.bloomFilters.push_back(domainSet.integer(1) != 0);
            auto& set = parsed.domains.emplace_back();
            for (domains.with(name); domains.next();) domains.parse(0, *set.Add());
            counts.domains += static_cast<std::size_t>(set.size());
        }
        const std::string& nodeTag = rule.outboundtag();
        // "direct" and "dns" name no stored node, and nodeId() would throw on them. Node ids are
        // not checked against seen, as the fixture writes one rule for each node.
        if (!nodeTag.empty() && nodeTag != "direct" && nodeTag != "dns") {
            if (node.with(nodeId(nodeTag)).next()) {
                node.parse(0, *parsed.nodes.Add());
                ++counts.nodes;
            }
        }
        const std::string& selectorTag = rule.selectortag();
        // The proxy selector is built from the settings; the others are stored.
        if (selectorTag.empty() || selectorTag == "代理" || !seen.insert(selectorTag).second) continue;
        if (!selector.with(selectorTag).next()) continue;
        // The reference is good until the next emplace_back, which comes only with a later rule.
        x::SelectorConfig& config = parsed.selectors.emplace_back();
        selector.parse(0, config);
        ++counts.selectors;
        // A selector that takes all nodes needs no relation rows. The fixture sets no filter, so
        // the 100 rows of each selector are read.
        if (!config.filter().all()) {
            for (selectorNodes.with(selectorTag); selectorNodes.next();)
                parsed.selectorIds.push_back(selectorNodes.integer(0));
            for (selectorGroups.with(selectorTag); selectorGroups.next();)
                parsed.selectorGroups.push_back(selectorGroups.text(0));
            for (selectorSubscriptions.with(selectorTag); selectorSubscriptions.next();)
                parsed.selectorIds.push_back(selectorSubscriptions.integer(0));
        }
        for (const std::uint32_t id : config.landhandlers()) {
            // Only the existence of the landing node is asked; its configuration is not parsed
            // here.
            if (!nodeExists.with(id).next()) throw std::runtime_error("a landing node is missing");
        }
    }
    check(connection, sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr));
    return counts;
}

} // namespace bench
