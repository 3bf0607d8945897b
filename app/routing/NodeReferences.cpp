/*
 * Finds the custom-mode router rules that send to given nodes and words the warning shown before
 * those nodes are deleted. Stored rows come from loadReferenceRows, findNodeReferrers filters them
 * without touching the database, and deleteUsedNodesQuestion turns the result into text.
 */
#include "NodeReferences.h"

#include "AppLocalizations.h"
#include "RuleDisplay.h"

#include <algorithm>

namespace routing {

QList<NodeReferrer> findNodeReferrers(const ReferenceRows& rows, const std::vector<std::int64_t>& ids) {
    QList<NodeReferrer> referrers;
    for (const db::CustomRouteMode& mode : rows.customRouteModes) {
        for (const x::RuleConfig& rule : mode.routerConfig.rules()) {
            // Rules with another kind of target are passed over before their tag is read as a node
            // id.
            if (ruleTargetKind(rule) != RuleTargetKind::node) continue;
            const std::optional<qint64> id = nodeIdOfTag(QString::fromStdString(rule.outboundtag()));
            // A rule is listed once even if ids repeats a value, while two matching rules of one
            // mode give two entries.
            if (id && std::find(ids.begin(), ids.end(), *id) != ids.end())
                referrers.append({mode.name, QString::fromStdString(rule.rulename())});
        }
    }
    return referrers;
}

// The ids are taken by value so that they live in the coroutine while it waits; the database is a
// reference and must outlive the task.
QCoro::Task<QList<NodeReferrer>> loadNodeReferrers(db::AppDatabase& database, std::vector<std::int64_t> ids) {
    const ReferenceRows rows = co_await loadReferenceRows(database);
    co_return findNodeReferrers(rows, ids);
}

QString deleteUsedNodesQuestion(const QList<NodeReferrer>& referrers, const settings::AppLocalizations& texts) {
    QStringList lines;
    for (const NodeReferrer& referrer : referrers)
        lines << QStringLiteral("• %1: %2").arg(referrer.mode, referrer.rule);
    return texts.text(QStringLiteral("这些规则发往要删除的节点，删除后它们将指向已删除的节点：\n%1\n仍要删除吗？"),
                      QStringLiteral("These rules send to the node to be deleted and will then point at a deleted "
                                     "node:\n%1\nDelete anyway?"))
        .arg(lines.join(u'\n'));
}

} // namespace routing
