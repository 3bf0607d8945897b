#include "Tables.h"

#include "HandlerRows.h"
#include "RowCodec.h"

#include "ParallelRanges.h"

#include <QScopeGuard>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace db {

TableObject::TableObject(const TableSpec& spec, QString alias) : m_spec(&spec), m_alias(std::move(alias)) {}

const ColumnSpec* TableObject::column(const QString& sqlName) const {
    const int index = m_spec->columnIndex(sqlName);
    return index < 0 ? nullptr : &m_spec->columns[static_cast<std::size_t>(index)];
}

std::vector<const ColumnSpec*> TableObject::keyColumns() const {
    std::vector<const ColumnSpec*> out;
    for (int index : m_spec->primaryKey) out.push_back(&m_spec->columns[static_cast<std::size_t>(index)]);
    return out;
}

std::vector<std::vector<const ColumnSpec*>> TableObject::uniqueColumnSets() const {
    std::vector<std::vector<const ColumnSpec*>> out;
    for (const auto& unique : m_spec->uniqueKeys) {
        auto& set = out.emplace_back();
        for (int index : unique) set.push_back(&m_spec->columns[static_cast<std::size_t>(index)]);
    }
    return out;
}

std::size_t qHash(const TableObject& table, std::size_t seed) {
    return qHashMulti(seed, table.effectiveName(), table.sqlName());
}

#define DB_UNIFORM_TABLE(Class)                                                        \
    Class::Row Class::readRow(const Statement& statement, int first) {                 \
        return codec::readUniformRow<Row>(tableSpec(), statement, first);              \
    }                                                                                  \
    void Class::companionValues(const Companion& item, ColumnValues& out) {            \
        codec::companionValues(tableSpec(), item, out);                                \
    }                                                                                  \
    void rowValues(const Class::Row& row, bool omitNulls, ColumnValues& out) {         \
        codec::rowValues(row, omitNulls, out);                                         \
    }

DB_UNIFORM_TABLE(SubscriptionsTable)
DB_UNIFORM_TABLE(OutboundHandlerGroupRelationsTable)
DB_UNIFORM_TABLE(AtomicDomainSetsTable)
DB_UNIFORM_TABLE(GeoDomainsTable)
DB_UNIFORM_TABLE(GreatDomainSetsTable)
DB_UNIFORM_TABLE(AtomicIpSetsTable)
DB_UNIFORM_TABLE(GreatIpSetsTable)
DB_UNIFORM_TABLE(AppSetsTable)
DB_UNIFORM_TABLE(AppsTable)
DB_UNIFORM_TABLE(CidrsTable)
DB_UNIFORM_TABLE(SshServersTable)
DB_UNIFORM_TABLE(CommonSshKeysTable)
DB_UNIFORM_TABLE(HandlerSelectorsTable)
DB_UNIFORM_TABLE(SelectorHandlerRelationsTable)
DB_UNIFORM_TABLE(SelectorHandlerGroupRelationsTable)
DB_UNIFORM_TABLE(SelectorSubscriptionRelationsTable)
DB_UNIFORM_TABLE(DnsServersTable)
#undef DB_UNIFORM_TABLE

DnsRecord DnsRecordsTable::readRow(const Statement& statement, int first) {
    return codec::readUniformRow<DnsRecord>(tableSpec(), statement, first);
}

namespace {

// Result columns of the node table's row, in declaration order.
enum HandlerColumn {
    kIdColumn = 0,
    kSelectedColumn = 1,
    kCountryCodeColumn = 2,
    kSpeedColumn = 4,
    kPingColumn = 6,
    kOkColumn = 8,
    kServerIpColumn = 9,
    kConfigColumn = 10,
    kSubIdColumn = 13,
};
// Below this many rows a read decodes on its own thread: starting threads would cost more.
constexpr std::size_t kRowsPerDecodeRange = 1000;

// The core writes rows too: a configuration that does not parse (or is NULL) leaves the row
// without one, so it shows as an invalid node instead of failing the whole read, and the names
// it took from subscriptions are cleaned here.
void decodeConfig(std::optional<std::string_view> bytes, x::HandlerConfig& config) {
    if (!bytes) return;
    try {
        messageFromBlob(*bytes, config);
        cleanNodeNames(config);
    } catch (const engine::AppError&) {
        config.Clear();
    }
}

// Every column the row carries but its configuration; sni, test times and IPv6 results stay in
// the table.
OutboundHandler readHandlerFields(const Statement& s, int first) {
    const auto& columns = OutboundHandlersTable::tableSpec().columns;
    OutboundHandler row;
    codec::readField(s, first + kIdColumn, columns[kIdColumn], row.id);
    codec::readField(s, first + kSelectedColumn, columns[kSelectedColumn], row.selected);
    codec::readField(s, first + kCountryCodeColumn, columns[kCountryCodeColumn], row.countryCode);
    codec::readField(s, first + kSpeedColumn, columns[kSpeedColumn], row.speed);
    codec::readField(s, first + kPingColumn, columns[kPingColumn], row.ping);
    codec::readField(s, first + kOkColumn, columns[kOkColumn], row.ok);
    codec::readField(s, first + kServerIpColumn, columns[kServerIpColumn], row.serverIp);
    codec::readField(s, first + kSubIdColumn, columns[kSubIdColumn], row.subId);
    return row;
}

std::optional<std::string_view> configBytes(const Statement& s, int first) {
    const int column = first + kConfigColumn;
    if (s.isNull(column)) return std::nullopt;
    return s.columnBlob(column);
}

} // namespace

OutboundHandler OutboundHandlersTable::readRow(const Statement& s, int first) {
    OutboundHandler row = readHandlerFields(s, first);
    decodeConfig(configBytes(s, first), row.config);
    return row;
}

namespace {

// Rows stepped through, their configurations not yet decoded: the fields, and every
// configuration's bytes in one buffer (one allocation for all, not one per row), since a blob
// lives only until the next step.
template <typename Rows>
struct StepBatch {
    struct Span {
        std::size_t offset = 0;
        std::optional<std::size_t> size;  // none: NULL
    };
    qsizetype first = 0;  // the first row's place among all read
    Rows rows;
    std::vector<Span> spans;
    std::string bytes;

    void add(const Statement& s) {
        rows.push_back(readHandlerFields(s, 0));
        Span& span = spans.emplace_back();
        if (const auto config = configBytes(s, 0)) {
            span.offset = bytes.size();
            span.size = config->size();
            bytes.append(*config);
        }
    }
    // Touches only the rows in [begin, end).
    void decode(std::size_t begin, std::size_t end) {
        OutboundHandler* const out = rows.data();
        for (std::size_t i = begin; i < end; ++i) {
            if (spans[i].size) decodeConfig(std::string_view(bytes).substr(spans[i].offset, *spans[i].size), out[i].config);
        }
    }
    void decodeAndMake(const HandlerMaker& make) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            decode(i, i + 1);
            make(first + static_cast<qsizetype>(i), std::move(rows[i]));
        }
    }
};

} // namespace

QList<OutboundHandler> readOutboundHandlers(Statement& s) {
    // Decoding is what costs: the statement is stepped through first, then the configurations
    // are decoded on several threads at once.
    StepBatch<QList<OutboundHandler>> batch;
    while (s.step()) batch.add(s);
    engine::parallelRanges(batch.spans.size(), kRowsPerDecodeRange,
                           [&](std::size_t begin, std::size_t end) { batch.decode(begin, end); });
    return std::move(batch.rows);
}

namespace {

using HandlerBatch = StepBatch<std::vector<OutboundHandler>>;

// Batches handed from the stepping thread to the decoding ones.
class BatchQueue {
public:
    void push(HandlerBatch batch) {
        {
            const std::lock_guard lock(m_mutex);
            m_batches.push_back(std::move(batch));
        }
        m_ready.notify_one();
    }
    // The next batch, or none once the queue is closed and empty.
    std::optional<HandlerBatch> pop() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_closed || !m_batches.empty(); });
        if (m_batches.empty()) return std::nullopt;
        HandlerBatch batch = std::move(m_batches.front());
        m_batches.pop_front();
        return batch;
    }
    void close() {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<HandlerBatch> m_batches;
    bool m_closed = false;
};

// Takes batches until none is left, keeping the first failure.
void decodeBatches(BatchQueue& queue, const HandlerMaker& make, std::exception_ptr& failure, std::mutex& failed) {
    while (auto batch = queue.pop()) {
        try {
            batch->decodeAndMake(make);
        } catch (...) {
            const std::lock_guard lock(failed);
            if (!failure) failure = std::current_exception();
        }
    }
}

} // namespace

qsizetype readOutboundHandlers(Statement& s, qsizetype count, const HandlerMaker& make) {
    const std::size_t helpers = count < qsizetype(2 * kRowsPerDecodeRange)
                                    ? 0
                                    : std::min<std::size_t>({engine::usableCores() - 1, 7,
                                                             std::size_t(count) / kRowsPerDecodeRange});
    HandlerBatch batch;
    qsizetype stepped = 0;
    if (helpers == 0) {
        for (; stepped < count && s.step(); ++stepped) batch.add(s);
        batch.decodeAndMake(make);
        return stepped;
    }
    // Stepping is about as costly as decoding: the rows stepped through are decoded, and made
    // into the caller's rows, on other threads while this one steps on.
    BatchQueue queue;
    std::exception_ptr failure;
    std::mutex failed;
    {
        std::vector<std::jthread> decoders;
        // Declared after the threads, so it is closed, whatever stepping threw, before they join.
        const auto closeQueue = qScopeGuard([&queue] { queue.close(); });
        decoders.reserve(helpers);
        for (std::size_t i = 0; i < helpers; ++i)
            decoders.emplace_back([&] { decodeBatches(queue, make, failure, failed); });
        while (stepped < count && s.step()) {
            batch.add(s);
            ++stepped;
            if (batch.rows.size() == kRowsPerDecodeRange) {
                queue.push(std::exchange(batch, HandlerBatch{.first = stepped, .rows = {}, .spans = {}, .bytes = {}}));
                batch.rows.reserve(kRowsPerDecodeRange);
                batch.spans.reserve(kRowsPerDecodeRange);
            }
        }
        if (!batch.rows.empty()) queue.push(std::move(batch));
        queue.close();
        decodeBatches(queue, make, failure, failed);
    }
    if (failure) std::rethrow_exception(failure);
    return stepped;
}

void rowValues(const OutboundHandler& row, bool omitNulls, ColumnValues& out) {
    out.append(BoundColumn{1, codec::toSql(row.selected)});
    out.append(BoundColumn{2, row.countryCode});
    out.append(BoundColumn{3, row.sni()});
    out.append(BoundColumn{4, row.speed});
    out.append(BoundColumn{6, row.ping});
    out.append(BoundColumn{8, row.ok});
    out.append(BoundColumn{9, row.serverIp});
    out.append(BoundColumn{10, messageToBlob(row.config)});
    if (row.subId || !omitNulls) out.append(BoundColumn{13, codec::toSql(row.subId)});
}

QString describeRow(const OutboundHandler& row) { return outboundHandlerToCompanion(row).toString(); }

void OutboundHandlersTable::companionValues(const Companion& item, ColumnValues& out) {
    codec::companionValues(tableSpec(), item, out);
}

OutboundHandlerGroup OutboundHandlerGroupsTable::readRow(const Statement& s, int first) {
    OutboundHandlerGroup row;
    codec::readField(s, first, tableSpec().columns[0], row.name);
    return row;
}

void OutboundHandlerGroupsTable::companionValues(const Companion& item, ColumnValues& out) {
    codec::companionValues(tableSpec(), item, out);
}

CustomRouteMode CustomRouteModesTable::readRow(const Statement& s, int first) {
    const auto& columns = tableSpec().columns;
    CustomRouteMode row;
    codec::readField(s, first + 0, columns[0], row.id);
    codec::readField(s, first + 1, columns[1], row.name);
    codec::readField(s, first + 2, columns[2], row.routerConfig);
    codec::readField(s, first + 3, columns[3], row.dnsRules);
    return row;
}

void CustomRouteModesTable::companionValues(const Companion& item, ColumnValues& out) {
    codec::companionValues(tableSpec(), item, out);
}

} // namespace db
