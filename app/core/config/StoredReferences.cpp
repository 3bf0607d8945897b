#include "StoredReferences.h"

#include "BuiltInDnsServers.h"
#include "BuiltInNameTexts.h"
#include "BuiltInNames.h"

#include "AppLocalizations.h"
#include "Companions.h"
#include "Condition.h"
#include "Connection.h"
#include "Rows.h"
#include "Statement.h"
#include "TableOps.h"
#include "Transaction.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <optional>

namespace core {
namespace {

QSet<QString> texts(db::Connection& connection, const char* sql) {
    QSet<QString> out;
    db::Statement statement = connection.prepare(QString::fromLatin1(sql));
    while (statement.step()) out.insert(statement.columnText(0));
    return out;
}

// The node a rule's outbound tag names; none for "direct", "dns" and other non-node tags.
std::optional<std::int64_t> nodeOfTag(const std::string& tag) {
    if (tag.empty()) return std::nullopt;
    std::int64_t id = 0;
    const char* begin = tag.data() + (tag.front() == '+' ? 1 : 0);
    const char* end = tag.data() + tag.size();
    const auto [stop, error] = std::from_chars(begin, end, id);
    if (begin == end || error != std::errc() || stop != end) return std::nullopt;
    return id;
}

// What exists now, for the checks of every reference.
struct Existing {
    QSet<QString> nodes;
    QSet<QString> groups;
    QSet<QString> subscriptions;
    QSet<QString> selectors;
    QSet<QString> dnsServers;
    QSet<QString> domainSets;
    QSet<QString> ipSets;
    QSet<QString> appSets;

    explicit Existing(db::Connection& c)
        : nodes(texts(c, "SELECT id FROM outbound_handlers")),
          groups(texts(c, "SELECT name FROM outbound_handler_groups")),
          subscriptions(texts(c, "SELECT id FROM subscriptions")),
          selectors(texts(c, "SELECT name FROM handler_selectors")),
          dnsServers(texts(c, "SELECT name FROM dns_servers")),
          domainSets(texts(c, "SELECT name FROM atomic_domain_sets UNION SELECT name FROM great_domain_sets "
                              "UNION SELECT opposite_name FROM great_domain_sets WHERE opposite_name IS NOT NULL")),
          ipSets(texts(c, "SELECT name FROM atomic_ip_sets UNION SELECT name FROM great_ip_sets")),
          appSets(texts(c, "SELECT name FROM app_sets")) {
        for (const char* name : {names::kFakeDnsServer, names::kDefaultProxyDnsServer, names::kDefaultDirectDnsServer})
            dnsServers.insert(QString::fromUtf8(name));
        domainSets.insert(QString::fromUtf8(names::kInternalProxySet));
    }

    bool ruleTargetExists(const x::RuleConfig& rule) const {
        if (const auto node = nodeOfTag(rule.outboundtag())) return nodes.contains(QString::number(*node));
        return rule.selectortag().empty() || selectors.contains(QString::fromStdString(rule.selectortag()));
    }
};

QString text(const std::string& value) { return QString::fromStdString(value); }

template <typename List>
bool containsText(const List& list, const QString& key) {
    return std::any_of(list.begin(), list.end(), [&](const auto& value) { return QString::number(value) == key; });
}

void addOnce(QList<StoredUser>& users, StoredUser user) {
    if (!users.contains(user)) users.append(std::move(user));
}

// Drops the ids whose text `exists` rejects; whether any went.
template <typename Ids, typename Keep>
bool keepOnly(Ids& ids, Keep keep) {
    const int before = ids.size();
    for (int i = ids.size() - 1; i >= 0; --i)
        if (!keep(ids.Get(i))) ids.erase(ids.begin() + i);
    return ids.size() != before;
}

} // namespace

QList<StoredUser> storedUsersOf(db::Connection& connection, StoredKind kind, const QStringList& keys) {
    QList<StoredUser> users;
    QStringList nodeKeys = kind == StoredKind::node ? keys : QStringList{};
    if (kind == StoredKind::subscription) {
        for (const QString& key : keys) {
            db::Statement nodes = connection.prepare(QStringLiteral("SELECT id FROM outbound_handlers WHERE sub_id = ?"));
            nodes.bindInt(1, key.toLongLong());
            while (nodes.step()) nodeKeys << QString::number(nodes.columnInt(0));
        }
    }
    const QSet<QString> nodeSet(nodeKeys.begin(), nodeKeys.end());
    const QSet<QString> keySet(keys.begin(), keys.end());
    // Deleting a node the selection runs on leaves the connection without it.
    {
        db::Statement selected = connection.prepare(QStringLiteral("SELECT id FROM outbound_handlers WHERE selected = 1"));
        while (selected.step())
            if (nodeSet.contains(QString::number(selected.columnInt(0)))) {
                addOnce(users, {StoredUser::Kind::selection, QString::fromUtf8(names::kProxySelector)});
                break;
            }
    }
    for (const db::CustomRouteMode& mode : db::selectWhere<db::CustomRouteModesTable>(connection)) {
        for (const x::RuleConfig& rule : mode.routerConfig.rules()) {
            const auto node = nodeOfTag(rule.outboundtag());
            const bool sendsToNode = node && nodeSet.contains(QString::number(*node));
            const bool sendsToSelector = kind == StoredKind::selector && keySet.contains(text(rule.selectortag()));
            if (sendsToNode || sendsToSelector) addOnce(users, {StoredUser::Kind::rule, mode.name, text(rule.rulename())});
        }
        if (kind != StoredKind::dnsServer) continue;
        for (const x::DnsRuleConfig& rule : mode.dnsRules.rules())
            if (keySet.contains(text(rule.dnsservername())))
                addOnce(users, {StoredUser::Kind::dnsRule, mode.name, text(rule.rulename())});
    }
    for (const db::HandlerSelector& selector : db::selectWhere<db::HandlerSelectorsTable>(connection)) {
        const x::SelectorConfig& config = selector.config;
        const bool chain = std::any_of(nodeSet.begin(), nodeSet.end(),
                                       [&](const QString& id) { return containsText(config.landhandlers(), id); });
        if (chain) addOnce(users, {StoredUser::Kind::chain, selector.name});
        bool range = std::any_of(nodeSet.begin(), nodeSet.end(),
                                 [&](const QString& id) { return containsText(config.filter().handlerids(), id); });
        if (kind == StoredKind::group)
            range = std::any_of(config.filter().grouptags().begin(), config.filter().grouptags().end(),
                                [&](const std::string& group) { return keySet.contains(text(group)); });
        if (kind == StoredKind::subscription)
            range = range || std::any_of(keySet.begin(), keySet.end(),
                                         [&](const QString& id) { return containsText(config.filter().subids(), id); });
        if (range) addOnce(users, {StoredUser::Kind::range, selector.name});
    }
    return users;
}

QString deleteUsedQuestion(const QList<StoredUser>& users, const settings::AppLocalizations& texts) {
    QStringList lines;
    for (const StoredUser& user : users) {
        switch (user.kind) {
        case StoredUser::Kind::rule:
            lines << texts.text(QStringLiteral("• 路由模式“%1”的规则“%2”"), QStringLiteral("• rule \u201c%2\u201d of route mode \u201c%1\u201d"))
                         .arg(user.owner, user.name);
            break;
        case StoredUser::Kind::dnsRule:
            lines << texts.text(QStringLiteral("• 路由模式“%1”的DNS规则“%2”"),
                                QStringLiteral("• DNS rule \u201c%2\u201d of route mode \u201c%1\u201d"))
                         .arg(user.owner, user.name);
            break;
        case StoredUser::Kind::chain:
            lines << texts.text(QStringLiteral("• 选择器“%1”的落地节点"), QStringLiteral("• the landing nodes of selector \u201c%1\u201d"))
                         .arg(user.owner);
            break;
        case StoredUser::Kind::range:
            lines << texts.text(QStringLiteral("• 选择器“%1”的节点范围"), QStringLiteral("• the node range of selector \u201c%1\u201d"))
                         .arg(user.owner);
            break;
        case StoredUser::Kind::selection:
            lines << texts.text(QStringLiteral("• 选择器“%1”当前选中的节点"),
                                QStringLiteral("• the current selection of selector \u201c%1\u201d"))
                         .arg(displayNameOfBuiltIn(BuiltInName::set, user.owner, texts));
            break;
        }
    }
    return texts.text(QStringLiteral("以下各项使用了要删除的内容，删除后规则将一并删除，选择器中的对应项将被移除：\n%1\n仍要删除吗？"),
                      QStringLiteral("These use what is to be deleted; with the delete, the rules go too and the "
                                     "selectors lose it:\n%1\nDelete anyway?"))
        .arg(lines.join(u'\n'));
}

DroppedReferences dropDanglingReferences(db::Connection& connection) {
    DroppedReferences dropped;
    db::inTransaction(connection, [&](db::Connection& c) {
        const Existing existing(c);
        for (db::CustomRouteMode mode : db::selectWhere<db::CustomRouteModesTable>(c)) {
            auto& rules = *mode.routerConfig.mutable_rules();
            const auto ruleGone = [&](const x::RuleConfig& rule) { return !existing.ruleTargetExists(rule); };
            const bool rulesChanged = std::any_of(rules.begin(), rules.end(), ruleGone);
            rules.erase(std::remove_if(rules.begin(), rules.end(), ruleGone), rules.end());
            auto& dnsRules = *mode.dnsRules.mutable_rules();
            const auto dnsRuleGone = [&](const x::DnsRuleConfig& rule) {
                return !existing.dnsServers.contains(text(rule.dnsservername()));
            };
            const bool dnsChanged = std::any_of(dnsRules.begin(), dnsRules.end(), dnsRuleGone);
            dnsRules.erase(std::remove_if(dnsRules.begin(), dnsRules.end(), dnsRuleGone), dnsRules.end());
            if (!rulesChanged && !dnsChanged) continue;
            db::CustomRouteModesCompanion update{.routerConfig = mode.routerConfig, .dnsRules = mode.dnsRules};
            db::updateWhere<db::CustomRouteModesTable>(c, update, db::Condition::equals(QStringLiteral("id"), db::SqlValue(mode.id)));
            dropped.modes << mode.name;
        }
        for (db::HandlerSelector selector : db::selectWhere<db::HandlerSelectorsTable>(c)) {
            x::SelectorConfig& config = selector.config;
            const auto nodeExists = [&](std::uint32_t id) { return existing.nodes.contains(QString::number(id)); };
            bool changed = keepOnly(*config.mutable_landhandlers(), nodeExists);
            changed = keepOnly(*config.mutable_filter()->mutable_handlerids(), nodeExists) || changed;
            changed = keepOnly(*config.mutable_filter()->mutable_subids(),
                               [&](std::uint32_t id) { return existing.subscriptions.contains(QString::number(id)); }) ||
                      changed;
            changed = keepOnly(*config.mutable_filter()->mutable_grouptags(),
                               [&](const std::string& group) { return existing.groups.contains(text(group)); }) ||
                      changed;
            if (!changed) continue;
            db::HandlerSelectorsCompanion update{.config = config};
            db::updateWhere<db::HandlerSelectorsTable>(c, update, db::Condition::equals(QStringLiteral("name"), db::SqlValue(selector.name)));
            dropped.selectors << selector.name;
        }
    });
    return dropped;
}

bool customModeUsesSet(db::Connection& connection, const QString& modeName, const QString& set) {
    const QList<db::CustomRouteMode> modes =
        db::selectWhere<db::CustomRouteModesTable>(connection, db::Condition::equals(QStringLiteral("name"), db::SqlValue(modeName)));
    if (modes.isEmpty()) return false;
    QStringList named;
    for (const x::RuleConfig& rule : modes.front().routerConfig.rules())
        for (const auto* tags : {&rule.domaintags(), &rule.dstiptags(), &rule.srciptags(), &rule.apptags()})
            for (const std::string& tag : *tags) named << text(tag);
    for (const x::DnsRuleConfig& rule : modes.front().dnsRules.rules())
        for (const std::string& tag : rule.domaintags()) named << text(tag);
    QHash<QString, QStringList> members;
    for (const db::GreatDomainSet& great : db::selectWhere<db::GreatDomainSetsTable>(connection)) {
        QStringList inside;
        for (const auto* list : {&great.set.innames(), &great.set.exnames()})
            for (const std::string& member : *list) inside << text(member);
        members[great.name] += inside;
        if (great.oppositeName) members[*great.oppositeName] += inside;
    }
    for (const db::GreatIpSet& great : db::selectWhere<db::GreatIpSetsTable>(connection))
        for (const auto* list : {&great.greatIpSetConfig.innames(), &great.greatIpSetConfig.exnames()})
            for (const std::string& member : *list) members[great.name] << text(member);
    QSet<QString> seen;
    while (!named.isEmpty()) {
        const QString next = named.takeLast();
        if (next == set) return true;
        if (seen.contains(next)) continue;
        seen.insert(next);
        named += members.value(next);
    }
    return false;
}

QStringList danglingReferences(db::Connection& connection) {
    QStringList out;
    {
        db::Statement check = connection.prepare(QStringLiteral("PRAGMA foreign_key_check"));
        while (check.step())
            out << QStringLiteral("%1 row %2: names a missing row of %3").arg(check.columnText(0), check.columnText(1), check.columnText(2));
    }
    const Existing existing(connection);
    const auto missing = [&](const QString& where, const QString& what, const QString& name) {
        out << QStringLiteral("%1: %2 %3 is missing").arg(where, what, name);
    };
    for (const db::CustomRouteMode& mode : db::selectWhere<db::CustomRouteModesTable>(connection)) {
        for (const x::RuleConfig& rule : mode.routerConfig.rules()) {
            const QString where = QStringLiteral("mode %1, rule %2").arg(mode.name, text(rule.rulename()));
            if (!existing.ruleTargetExists(rule))
                missing(where, QStringLiteral("target"), text(rule.outboundtag().empty() ? rule.selectortag() : rule.outboundtag()));
            for (const std::string& set : rule.domaintags())
                if (!existing.domainSets.contains(text(set))) missing(where, QStringLiteral("domain set"), text(set));
            for (const auto* tags : {&rule.dstiptags(), &rule.srciptags()})
                for (const std::string& set : *tags)
                    if (!existing.ipSets.contains(text(set))) missing(where, QStringLiteral("IP set"), text(set));
            for (const std::string& set : rule.apptags())
                if (!existing.appSets.contains(text(set))) missing(where, QStringLiteral("app set"), text(set));
        }
        for (const x::DnsRuleConfig& rule : mode.dnsRules.rules()) {
            const QString where = QStringLiteral("mode %1, DNS rule %2").arg(mode.name, text(rule.rulename()));
            if (!existing.dnsServers.contains(text(rule.dnsservername())))
                missing(where, QStringLiteral("DNS server"), text(rule.dnsservername()));
            for (const std::string& set : rule.domaintags())
                if (!existing.domainSets.contains(text(set))) missing(where, QStringLiteral("domain set"), text(set));
        }
    }
    for (const db::HandlerSelector& selector : db::selectWhere<db::HandlerSelectorsTable>(connection)) {
        const QString where = QStringLiteral("selector ") + selector.name;
        const x::SelectorConfig& config = selector.config;
        for (const std::uint32_t id : config.landhandlers())
            if (!existing.nodes.contains(QString::number(id))) missing(where, QStringLiteral("landing node"), QString::number(id));
        for (const std::uint32_t id : config.filter().handlerids())
            if (!existing.nodes.contains(QString::number(id))) missing(where, QStringLiteral("filter.handlerIds node"), QString::number(id));
        for (const std::uint32_t id : config.filter().subids())
            if (!existing.subscriptions.contains(QString::number(id)))
                missing(where, QStringLiteral("filter.subIds subscription"), QString::number(id));
        for (const std::string& group : config.filter().grouptags())
            if (!existing.groups.contains(text(group))) missing(where, QStringLiteral("filter.groupTags group"), text(group));
    }
    for (const db::GreatDomainSet& set : db::selectWhere<db::GreatDomainSetsTable>(connection))
        for (const auto* members : {&set.set.innames(), &set.set.exnames()})
            for (const std::string& member : *members)
                if (!existing.domainSets.contains(text(member)))
                    missing(QStringLiteral("large domain set ") + set.name, QStringLiteral("member"), text(member));
    for (const db::GreatIpSet& set : db::selectWhere<db::GreatIpSetsTable>(connection))
        for (const auto* members : {&set.greatIpSetConfig.innames(), &set.greatIpSetConfig.exnames()})
            for (const std::string& member : *members)
                if (!existing.ipSets.contains(text(member)))
                    missing(QStringLiteral("large IP set ") + set.name, QStringLiteral("member"), text(member));
    return out;
}

} // namespace core
