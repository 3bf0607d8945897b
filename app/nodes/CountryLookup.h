#pragma once

#include "Rows.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace core {
class XApiClient;
}

namespace nodes {

class HandlerUsability;
class NodeTestHost;

// The country lookup of nodes: each is rechecked, the server addresses found are looked up in
// batches, the codes stored, and the shown rows read again.
class CountryLookup {
public:
    static constexpr std::size_t kBatchSize = 1000;
    // Rechecks under way at once, at most: a few more than the pool makes calls, so it never
    // waits for the next. The remaining rows wait as rows, not as suspended rechecks each holding
    // its request.
    static constexpr std::size_t kRechecksAtOnce = 64;

    CountryLookup(NodeTestHost& host, core::XApiClient& api, HandlerUsability& rechecks);

    // The failure that ended the lookup, or none. What was stored before it stays, and the shown
    // rows are read again either way. Never throws.
    QCoro::Task<std::optional<QString>> run(QList<db::OutboundHandler> rows);

private:
    QCoro::Task<> lookUp(QList<db::OutboundHandler> rows);
    QCoro::Task<> lookUpBatch(const QList<db::OutboundHandler>& found, qsizetype first);
    struct Rechecks;
    // Takes the next row to recheck until none is left or the lookup is gone.
    static QCoro::Task<> recheckNext(HandlerUsability& rechecks, std::shared_ptr<Rechecks> work,
                                     std::weak_ptr<int> alive);

    NodeTestHost& m_host;
    core::XApiClient& m_api;
    HandlerUsability& m_rechecks;
    // A lookup still waiting when its owner goes (at quit) wakes to find it gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace nodes
