#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace db {
class Connection;
}
namespace settings {
class AppLocalizations;
}

namespace core {

// What one stored row can be named by elsewhere: a rule sends to a node or a selector, a DNS
// rule to a DNS server, a selector's chain or range names nodes, groups and subscriptions.
enum class StoredKind { node, group, subscription, selector, dnsServer };

// One user of a stored row, as the question before its delete names it.
struct StoredUser {
    // selection: the node is one the manual selection of the proxy selector runs on.
    enum class Kind { rule, dnsRule, chain, range, selection };
    Kind kind = Kind::rule;
    QString owner;  // the custom route mode or the selector
    QString name{};  // the rule's name; empty for a selector
    bool operator==(const StoredUser&) const = default;
};

// The users of the rows of one kind, keyed by id (nodes, subscriptions) or name; a
// subscription's users include those of its nodes. In stored order, each once.
QList<StoredUser> storedUsersOf(db::Connection& connection, StoredKind kind, const QStringList& keys);

// The question before such a delete: the users, and that they lose what is deleted.
QString deleteUsedQuestion(const QList<StoredUser>& users, const settings::AppLocalizations& texts);

// What a sweep changed, so the running core can be told.
struct DroppedReferences {
    QStringList selectors;  // selectors whose stored chain or range lost an entry
    QStringList modes;      // custom route modes that lost a rule or a DNS rule
    bool isEmpty() const { return selectors.isEmpty() && modes.isEmpty(); }
};

// After a delete: the rules that send to a missing node or selector, the DNS rules that ask a
// missing DNS server, and the entries of selectors' chains and ranges naming a missing node,
// group or subscription go too, so that nothing stored names what is gone. One transaction.
DroppedReferences dropDanglingReferences(db::Connection& connection);

// Whether the custom route mode of that name reaches the set through its rules, its DNS rules or
// the members of the large sets they name. False when no such mode is stored.
bool customModeUsesSet(db::Connection& connection, const QString& mode, const QString& set);

// Every stored reference to a row that does not exist, each as "where: what it names"; the
// relation and entry columns (foreign keys) and the stored configuration messages alike.
QStringList danglingReferences(db::Connection& connection);

} // namespace core
