#include "ConfigFixture.h"

#include "StoredReferences.h"

#include "BuiltInNames.h"

#include "AppDatabase.h"
#include "AppLocalizations.h"
#include "Companions.h"
#include "Condition.h"
#include "Rows.h"
#include "TableOps.h"

#include "RunTask.h"

namespace core::testing {
namespace {

using engine::testing::runTask;

x::RuleConfig ruleTo(const char* name, std::string outbound, std::string selector = {}) {
    x::RuleConfig rule;
    rule.set_rulename(name);
    rule.set_outboundtag(std::move(outbound));
    rule.set_selectortag(std::move(selector));
    return rule;
}

// Two of each: nodes, a group, a subscription with a node of its own, selectors, a DNS server,
// and two custom modes whose rules, DNS rules, chains and ranges name them, at both ends and in
// the middle.
class StoredReferencesTest : public ConfigFixture {
protected:
    StoredReferencesTest() {
        const auto seed = [this](db::Connection& c) {
            x::HandlerConfig node;
            node.mutable_outbound()->set_tag("n");
            for (int i = 0; i < 3; ++i) m_nodes.push_back(db::insertInto<db::OutboundHandlersTable>(c, db::OutboundHandlersCompanion::insert(node)));
            m_sub = db::insertInto<db::SubscriptionsTable>(c, db::SubscriptionsCompanion::insert("s", "https://127.0.0.1/s", 0, 0));
            db::OutboundHandlersCompanion subNode = db::OutboundHandlersCompanion::insert(node);
            subNode.subId = std::optional<std::int64_t>(m_sub);
            m_subNode = db::insertInto<db::OutboundHandlersTable>(c, subNode);
            for (const char* group : {"G1", "G2"})
                db::insertInto<db::OutboundHandlerGroupsTable>(c, db::OutboundHandlerGroupsCompanion::insert(group));
            x::SelectorConfig chain;
            chain.set_tag("Chain");
            chain.add_landhandlers(static_cast<std::uint32_t>(m_nodes[0]));
            chain.add_landhandlers(static_cast<std::uint32_t>(m_nodes[1]));
            db::insertInto<db::HandlerSelectorsTable>(c, db::HandlerSelectorsCompanion::insert("Chain", chain));
            x::SelectorConfig range;
            range.set_tag("Range");
            range.mutable_filter()->add_grouptags("G1");
            range.mutable_filter()->add_grouptags("G2");
            range.mutable_filter()->add_handlerids(static_cast<std::uint32_t>(m_nodes[2]));
            range.mutable_filter()->add_subids(static_cast<std::uint32_t>(m_sub));
            db::insertInto<db::HandlerSelectorsTable>(c, db::HandlerSelectorsCompanion::insert("Range", range));
            x::DnsServerConfig dns;
            dns.set_name("D1");
            dns.mutable_plaindnsserver()->add_addresses("192.0.2.53");
            db::insertInto<db::DnsServersTable>(c, db::DnsServersCompanion::insert("D1", dns));
            x::RouterConfig work;
            *work.add_rules() = ruleTo("to first", std::to_string(m_nodes[0]));
            *work.add_rules() = ruleTo("direct", "direct");
            *work.add_rules() = ruleTo("to range", "", "Range");
            db::CustomRouteModesCompanion workMode = db::CustomRouteModesCompanion::insert("Work", work);
            x::DnsRules dnsRules;
            auto* dnsRule = dnsRules.add_rules();
            dnsRule->set_rulename("ask D1");
            dnsRule->set_dnsservername("D1");
            dnsRules.add_rules()->set_dnsservername(names::kDefaultProxyDnsServer);
            workMode.dnsRules = dnsRules;
            db::insertInto<db::CustomRouteModesTable>(c, workMode);
            x::RouterConfig games;
            *games.add_rules() = ruleTo("to sub node", "+" + std::to_string(m_subNode));
            *games.add_rules() = ruleTo("to first too", std::to_string(m_nodes[0]));
            db::insertInto<db::CustomRouteModesTable>(c, db::CustomRouteModesCompanion::insert("Games", games));
        };
        runTask(database().run(seed));
    }

    QList<StoredUser> usersOf(StoredKind kind, QStringList keys) {
        return runTask(database().run([kind, keys](db::Connection& c) { return storedUsersOf(c, kind, keys); }));
    }
    void remove(const QString& sql) {
        runTask(database().run([sql](db::Connection& c) { c.prepare(sql).run(); }));
    }
    QStringList dangling() { return runTask(database().run([](db::Connection& c) { return danglingReferences(c); })); }
    DroppedReferences drop() { return runTask(database().run([](db::Connection& c) { return dropDanglingReferences(c); })); }
    QString id(std::int64_t value) const { return QString::number(value); }

    std::vector<std::int64_t> m_nodes;
    std::int64_t m_sub = 0;
    std::int64_t m_subNode = 0;
};

TEST_F(StoredReferencesTest, EachKindNamesItsUsersInStoredOrder) {
    using K = StoredUser::Kind;
    EXPECT_EQ(usersOf(StoredKind::node, {id(m_nodes[0])}),
              (QList<StoredUser>{{K::rule, "Work", "to first"}, {K::rule, "Games", "to first too"}, {K::chain, "Chain"}}));
    EXPECT_EQ(usersOf(StoredKind::node, {id(m_nodes[2])}), (QList<StoredUser>{{K::range, "Range"}}));
    EXPECT_EQ(usersOf(StoredKind::group, {"G2"}), (QList<StoredUser>{{K::range, "Range"}}));
    EXPECT_EQ(usersOf(StoredKind::subscription, {id(m_sub)}),
              (QList<StoredUser>{{K::rule, "Games", "to sub node"}, {K::range, "Range"}}));
    EXPECT_EQ(usersOf(StoredKind::selector, {"Range"}), (QList<StoredUser>{{K::rule, "Work", "to range"}}));
    EXPECT_EQ(usersOf(StoredKind::dnsServer, {"D1"}), (QList<StoredUser>{{K::dnsRule, "Work", "ask D1"}}));
    EXPECT_TRUE(usersOf(StoredKind::group, {"G3"}).isEmpty());
    EXPECT_TRUE(usersOf(StoredKind::selector, {"Chain"}).isEmpty());

    for (const auto language : {settings::Language::en, settings::Language::zh}) {
        const QString question =
            deleteUsedQuestion(usersOf(StoredKind::node, {id(m_nodes[0])}), settings::AppLocalizations(language));
        for (const char* name : {"Work", "to first", "Games", "to first too", "Chain"})
            EXPECT_TRUE(question.contains(QString::fromUtf8(name))) << question.toStdString();
    }
}

// Whatever is deleted, the sweep after it leaves nothing naming a missing row and keeps every
// reference to what remains.
TEST_F(StoredReferencesTest, AfterEachDeleteTheSweepLeavesNoReferenceToAMissingRow) {
    ASSERT_EQ(dangling(), QStringList());
    remove(QStringLiteral("DELETE FROM outbound_handlers WHERE id = %1").arg(m_nodes[0]));
    EXPECT_FALSE(dangling().isEmpty());
    DroppedReferences dropped = drop();
    EXPECT_EQ(dropped.modes, (QStringList{"Work", "Games"}));
    EXPECT_EQ(dropped.selectors, QStringList{"Chain"});
    EXPECT_EQ(dangling(), QStringList());

    remove(QStringLiteral("DELETE FROM outbound_handler_groups WHERE name = 'G1'"));
    remove(QStringLiteral("DELETE FROM subscriptions WHERE id = %1").arg(m_sub));
    remove(QStringLiteral("DELETE FROM outbound_handlers WHERE sub_id = %1").arg(m_sub));
    remove(QStringLiteral("DELETE FROM handler_selectors WHERE name = 'Range'"));
    remove(QStringLiteral("DELETE FROM dns_servers WHERE name = 'D1'"));
    EXPECT_EQ(dangling(), (QStringList{"mode Work, rule to range: target Range is missing",
                                       "mode Work, DNS rule ask D1: DNS server D1 is missing",
                                       QStringLiteral("mode Games, rule to sub node: target +%1 is missing").arg(m_subNode)}));
    drop();
    EXPECT_EQ(dangling(), QStringList());

    const auto rows = [](db::Connection& c) { return db::selectWhere<db::CustomRouteModesTable>(c); };
    const QList<db::CustomRouteMode> modes = runTask(database().run(rows));
    ASSERT_EQ(modes.size(), 2);
    ASSERT_EQ(modes[0].routerConfig.rules_size(), 1);
    EXPECT_EQ(modes[0].routerConfig.rules(0).rulename(), "direct");
    ASSERT_EQ(modes[0].dnsRules.rules_size(), 1);
    EXPECT_EQ(modes[0].dnsRules.rules(0).dnsservername(), names::kDefaultProxyDnsServer);
    EXPECT_EQ(modes[1].routerConfig.rules_size(), 0);
    const auto chain = [](db::Connection& c) {
        return db::selectWhere<db::HandlerSelectorsTable>(c, db::Condition::equals(QStringLiteral("name"), db::SqlValue(QStringLiteral("Chain"))));
    };
    const QList<db::HandlerSelector> selectors = runTask(database().run(chain));
    ASSERT_EQ(selectors.size(), 1);
    ASSERT_EQ(selectors[0].config.landhandlers_size(), 1);
    EXPECT_EQ(selectors[0].config.landhandlers(0), static_cast<std::uint32_t>(m_nodes[1]));
}

// A group the range keeps naming after its row went, as older versions left it, is found and
// dropped like one deleted now.
TEST_F(StoredReferencesTest, TheRangeLosesAGroupThatIsGone) {
    remove(QStringLiteral("DELETE FROM outbound_handler_groups WHERE name = 'G1'"));
    EXPECT_EQ(dangling(), QStringList{"selector Range: filter.groupTags group G1 is missing"});
    EXPECT_EQ(drop().selectors, QStringList{"Range"});
    EXPECT_TRUE(usersOf(StoredKind::group, {"G2"}).size() == 1);
}

} // namespace
} // namespace core::testing
