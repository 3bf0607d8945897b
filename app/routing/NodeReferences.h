#pragma once

#include "ReferenceRows.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace settings {
class AppLocalizations;
}

namespace routing {

// A custom mode's router rule that sends to a node.
struct NodeReferrer {
    QString mode;
    QString rule;
    bool operator==(const NodeReferrer&) const = default;
};

// The router rules of every custom mode, in stored order, that send to one of the nodes: once
// the node is deleted they point at an id the core no longer has.
QList<NodeReferrer> findNodeReferrers(const ReferenceRows& rows, const std::vector<std::int64_t>& ids);
QCoro::Task<QList<NodeReferrer>> loadNodeReferrers(db::AppDatabase& database, std::vector<std::int64_t> ids);

// The question asked before such a delete, naming the rules.
QString deleteUsedNodesQuestion(const QList<NodeReferrer>& referrers, const settings::AppLocalizations& texts);

} // namespace routing
