#pragma once

#include "Rows.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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
// batches, each address once however many nodes share it, the codes stored, and the shown rows
// read again.
class CountryLookup {
public:
    static constexpr std::size_t kBatchSize = 1000;

    CountryLookup(NodeTestHost& host, core::XApiClient& api, HandlerUsability& rechecks);

    // The failure that ended the lookup, or none. What was stored before it stays, and the shown
    // rows are read again either way. Never throws.
    QCoro::Task<std::optional<QString>> run(QList<db::OutboundHandler> rows);

private:
    // The nodes at each address, and the addresses in the order their first node's recheck ended.
    struct Addresses {
        QStringList order;
        QHash<QString, QList<std::int64_t>> ids;
    };

    QCoro::Task<> lookUp(QList<db::OutboundHandler> rows);
    QCoro::Task<> lookUpBatch(const Addresses& addresses, qsizetype first);

    NodeTestHost& m_host;
    core::XApiClient& m_api;
    HandlerUsability& m_rechecks;
    // A lookup still waiting when its owner goes (at quit) wakes to find it gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace nodes
