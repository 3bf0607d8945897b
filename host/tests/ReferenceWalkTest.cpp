/*
 * Walks the delete of a stored row that other rows still name, once for each DeleteCase. SetUp
 * fills the database with rows that refer to one another, and the test body picks a branch by the
 * case's name, gathers the question or refusal the user would read, then runs the delete. It ends
 * by polling the database until core::danglingReferences finds nothing. Deletes may finish later
 * on the event loop, so results are waited for rather than read once.
 */
#include "ClientStackFixture.h"

#include "CoreRoutingPorts.h"
#include "DnsServerActions.h"
#include "MessageHost.h"
#include "NodeListController.h"
#include "NodeListEvents.h"
#include "OutboundRepository.h"
#include "RouteModeActions.h"
#include "SelectorList.h"
#include "SetActions.h"
#include "StoredReferences.h"

#include "AppDatabase.h"
#include "AppLocalizations.h"
#include "Companions.h"
#include "Condition.h"
#include "Rows.h"
#include "TableOps.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <google/protobuf/text_format.h>

#include <functional>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;
using engine::testing::runTask;

// One kind of stored row, how its view asks before the delete and how it deletes.
struct DeleteCase {
    // Both the key that picks the branch in the test body and, with its spaces replaced, the
    // test's name. A changed text here must be changed in that branch too, or no delete runs for
    // the case.
    const char* name;
    core::StoredKind kind;  // the question's lookup; unused for sets and modes
    // The users the question must name, each a text the question holds.
    QStringList users;
    // Whether the delete takes the manual selection's last node, which the user is then told.
    bool takesSelection = false;
};

// Everything that can use another stored row is in place: a custom mode whose rules send to a
// node and to a selector and name a set, a DNS rule asking a DNS server of the user's, a selector
// whose chain holds a node and whose range names a node, a group and a subscription. Deleting any
// of them through the holder its view uses is asked first, naming the users; afterwards nothing
// stored names a missing row.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

// Holds the seeded ids that the cases delete by: m_chained sits in the selector's chain, m_ranged
// in its range and in the group, m_fed came with the subscription and is the selected node. The
// helpers read the database through runTask, so each returns a finished result.
class ReferenceWalk : public ClientStackTest, public ::testing::WithParamInterface<DeleteCase> {
protected:
    void SetUp() override {
        ClientStackTest::SetUp();
        // A fatal assertion leaves just the function it stands in, so a failed base SetUp would
        // otherwise go on to seed through services that may not be there.
        if (HasFatalFailure()) return;
        seed();
    }

    void seed() {
        x::HandlerConfig node;
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
            R"(tag: "Tokyo" address: "127.0.0.1" ports { from: 1081 to: 1081 }
               protocol { [type.googleapis.com/x.proxy.SocksClientConfig] { } })",
            node.mutable_outbound()));
        db::OutboundRepository& nodes = services->nodeRepository();
        // The same configuration is stored twice on purpose: the two rows differ by id, so a
        // reference to one cannot be taken for a reference to the other.
        m_chained = runTask(nodes.addHandlerToDefaultGroup(db::newOutboundHandler(node))).id;
        m_ranged = runTask(nodes.addHandlerToDefaultGroup(db::newOutboundHandler(node))).id;
        runTask(nodes.addHandlerGroup(QStringLiteral("Asia")));
        runTask(nodes.addHandlerIdsToGroup(QStringLiteral("Asia"), {m_ranged}));
        // The whole row is kept, not just its id: the subscription case builds its delete event
        // from it.
        m_subscription = runTask(nodes.insertSubscription(
            db::SubscriptionsCompanion::insert(QStringLiteral("Feed"), QStringLiteral("https://127.0.0.1/feed"), 0, 0)));
        db::OutboundHandlersCompanion fed = db::OutboundHandlersCompanion::insert(node);
        fed.subId = std::optional<std::int64_t>(m_subscription.id);
        fed.selected = true;  // the node the manual selection runs on
        // Written as one function on the connection because the later rows need m_fed, which is
        // known after the first insert. runTask waits for it, so m_fed is set before any test body
        // reads it.
        const auto seedRows = [this, fed](db::Connection& c) {
            m_fed = db::insertInto<db::OutboundHandlersTable>(c, fed);
            x::SelectorConfig selector;
            selector.set_tag("Tour");
            // The chain names its node by id inside the stored message, where ids are 32 bits
            // wide, hence the casts from the 64-bit row ids.
            selector.add_landhandlers(static_cast<std::uint32_t>(m_chained));
            auto* filter = selector.mutable_filter();
            filter->add_handlerids(static_cast<std::uint32_t>(m_ranged));
            filter->add_grouptags("Asia");
            filter->add_subids(static_cast<std::uint32_t>(m_subscription.id));
            db::insertInto<db::HandlerSelectorsTable>(c, db::HandlerSelectorsCompanion::insert("Tour", selector));
            // The node, group and subscription named in the filter are stored again as relation
            // rows, so the selector's range stands in two places that have to agree after a
            // delete.
            db::insertInto<db::SelectorHandlerRelationsTable>(c, db::SelectorHandlerRelationsCompanion::insert("Tour", m_ranged));
            db::insertInto<db::SelectorHandlerGroupRelationsTable>(c, db::SelectorHandlerGroupRelationsCompanion::insert("Tour", "Asia"));
            db::insertInto<db::SelectorSubscriptionRelationsTable>(
                c, db::SelectorSubscriptionRelationsCompanion::insert("Tour", m_subscription.id));
            db::insertInto<db::AtomicDomainSetsTable>(c, db::AtomicDomainSetsCompanion::insert("Sites"));
            x::DnsServerConfig dns;
            dns.set_name("Home DNS");
            dns.mutable_plaindnsserver()->add_addresses("192.0.2.53");
            db::insertInto<db::DnsServersTable>(c, db::DnsServersCompanion::insert("Home DNS", dns));
            x::RouterConfig router;
            x::RuleConfig& toNode = *router.add_rules();
            toNode.set_rulename("to the fed node");
            // A rule names a node by its row id written as decimal text: for a row with id 3 the
            // tag is "3", not the node's own tag "Tokyo".
            toNode.set_outboundtag(std::to_string(m_fed));
            x::RuleConfig& toSelector = *router.add_rules();
            toSelector.set_rulename("to the tour");
            toSelector.set_selectortag("Tour");
            // One rule names both the selector and the set, so the selector case and the set case
            // expect the same users, "Trips" and "to the tour".
            toSelector.add_domaintags("Sites");
            x::DnsRules dnsRules;
            auto* dnsRule = dnsRules.add_rules();
            dnsRule->set_rulename("ask home");
            dnsRule->set_dnsservername("Home DNS");
            db::CustomRouteModesCompanion mode = db::CustomRouteModesCompanion::insert("Trips", router);
            mode.dnsRules = dnsRules;
            db::insertInto<db::CustomRouteModesTable>(c, mode);
        };
        runTask(services->database().run(seedRows));
        // The starting state must be whole. A reference already broken by the seed would later be
        // blamed on the delete under test.
        ASSERT_EQ(dangling(), QStringList());
    }

    QStringList dangling() {
        return runTask(services->database().run([](db::Connection& c) { return core::danglingReferences(c); }));
    }
    settings::AppLocalizations texts() { return *services->messages().localizations(); }
    // The question the node page, the selectors page or the DNS servers page asks.
    QString question(core::StoredKind kind, QStringList keys) {
        // The keys are copied into the function, which runs on the database's connection and not
        // in this call.
        const auto users = [kind, keys](db::Connection& c) { return core::storedUsersOf(c, kind, keys); };
        return core::deleteUsedQuestion(runTask(services->database().run(users)), texts());
    }
    bool nodeIsGone(std::int64_t id) {
        const auto read = [id](db::Connection& c) {
            return db::selectWhere<db::OutboundHandlersTable>(c, db::Condition::equals(QStringLiteral("id"), db::SqlValue(id)));
        };
        return runTask(services->database().run(read)).isEmpty();
    }

    std::int64_t m_chained = 0;
    std::int64_t m_ranged = 0;
    std::int64_t m_fed = 0;
    db::Subscription m_subscription;
};

TEST_P(ReferenceWalk, ADeleteAsksNamingTheUsersAndLeavesNothingNamingWhatIsGone) {
    const DeleteCase& c = GetParam();
    const QString kind = QString::fromLatin1(c.name);
    nodes::SelectorList selectors(nodes::SelectorListServices{nodes::SelectorStore(services->database()),
                                                              services->coreController(), services->messages()});
    routing::DnsServerActions dnsServers(services->database(), services->messages());
    routing::SetActions sets(services->database(), services->messages());
    routing::ConnectionRouteModeNotices notices(services->connectionController());
    routing::RouteModeActions modes(services->database(), notices, services->messages());

    // Stays empty for the route mode, whose case lists no users, so the loop over them checks
    // nothing there.
    QString asked;
    std::function<void()> remove;
    if (kind == "chain node") {
        asked = question(c.kind, {QString::number(m_chained)});
        remove = [&] { services->nodeList().add(nodes::DeleteNodes{{m_chained}}); };
    } else if (kind == "range node") {
        asked = question(c.kind, {QString::number(m_ranged)});
        remove = [&] { services->nodeList().add(nodes::DeleteNodes{{m_ranged}}); };
    } else if (kind == "selected node") {
        asked = question(c.kind, {QString::number(m_fed)});
        remove = [&] { services->nodeList().add(nodes::DeleteNodes{{m_fed}}); };
    } else if (kind == "group") {
        asked = question(c.kind, {QStringLiteral("Asia")});
        remove = [&] { services->nodeList().add(nodes::DeleteNodeGroup{db::OutboundHandlerGroup{QStringLiteral("Asia")}}); };
    } else if (kind == "subscription") {
        asked = question(c.kind, {QString::number(m_subscription.id)});
        remove = [&] { services->nodeList().add(nodes::DeleteSubscriptionNodes{db::SubscriptionInfo(m_subscription)}); };
    } else if (kind == "selector") {
        asked = question(c.kind, {QStringLiteral("Tour")});
        remove = [&] {
            // The list is filled from the database before it is told to delete "Tour"; it was
            // built in this test and has loaded nothing yet.
            runTask(selectors.load());
            runTask(selectors.deleteSelector(QStringLiteral("Tour")));
        };
    } else if (kind == "DNS server") {
        asked = runTask(dnsServers.deleteQuestion(QStringLiteral("Home DNS"), texts()));
        remove = [&] { EXPECT_TRUE(runTask(dnsServers.remove(QStringLiteral("Home DNS")))); };
    } else if (kind == "set") {
        // A set a rule names is not deleted; the refusal names the rule.
        const qsizetype before = shownTexts.size();
        // Leaves `remove` unset: the set and the rule naming it both stay, and the final check
        // then shows that the refusal broke no reference.
        EXPECT_FALSE(runTask(sets.deleteSet(routing::SetKind::smallDomain, QStringLiteral("Sites"))));
        ASSERT_TRUE(processEventsUntil([&] { return shownTexts.size() > before; }, 5s));
        asked = shownTexts.last();
    } else if (kind == "route mode") {
        const QList<db::CustomRouteMode> stored = runTask(modes.loadAll());
        ASSERT_FALSE(stored.isEmpty());
        // The row is copied into the function because `stored` ends with this branch, while the
        // function runs further down.
        remove = [&modes, row = stored.front()] { EXPECT_TRUE(runTask(modes.remove(row))); };
    }
    for (const QString& user : c.users) {
        EXPECT_TRUE(asked.contains(user)) << kind.toStdString() << ": " << asked.toStdString();
    }
    // Taken after the question was gathered, so that a text shown earlier, such as the refusal of
    // the set, cannot pass for the warning the delete must show.
    const qsizetype shownBefore = shownTexts.size();
    if (remove) remove();
    if (c.takesSelection) {
        const QString warning = texts().text(QStringLiteral("无选中节点"), QStringLiteral("No selected node"));
        // Searches everything shown since the delete began, as other messages may come before or
        // after the warning.
        EXPECT_TRUE(processEventsUntil([&] { return shownTexts.mid(shownBefore).contains(warning); }, 10s))
            << kind.toStdString() << ": " << shownTexts.mid(shownBefore).join('|').toStdString();
    }
    EXPECT_TRUE(processEventsUntil([&] { return dangling().isEmpty(); }, 10s)) << dangling().join('\n').toStdString();
    // Matches "chain node", "range node" and "selected node", but not "route mode". No broken
    // reference is also what the seed starts with, so for nodes the row itself must be seen to go.
    if (kind.endsWith("node")) {
        const std::int64_t gone = kind == "chain node" ? m_chained : kind == "range node" ? m_ranged : m_fed;
        EXPECT_TRUE(processEventsUntil([&] { return nodeIsGone(gone); }, 10s));
    }
}

// Expected users follow from the seed. The fed node is named by a rule of "Trips" and is the
// running selection, so its case lists both and sets takesSelection. Deleting the subscription
// takes that node along and also touches the range of "Tour", so its list is the longest. The set
// and route mode cases carry StoredKind::node just to fill the field.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ReferenceWalk,
    ::testing::Values(DeleteCase{"chain node", core::StoredKind::node, {"Tour"}},
                      DeleteCase{"range node", core::StoredKind::node, {"Tour"}},
                      DeleteCase{"selected node", core::StoredKind::node, {"Trips", "to the fed node", "selection of selector \u201cProxy\u201d"}, true},
                      DeleteCase{"group", core::StoredKind::group, {"Tour"}},
                      DeleteCase{"subscription", core::StoredKind::subscription, {"Trips", "to the fed node", "Tour", "selection of selector \u201cProxy\u201d"}, true},
                      DeleteCase{"selector", core::StoredKind::selector, {"Trips", "to the tour"}},
                      DeleteCase{"DNS server", core::StoredKind::dnsServer, {"Trips", "ask home"}},
                      DeleteCase{"set", core::StoredKind::node, {"Trips", "to the tour"}},
                      DeleteCase{"route mode", core::StoredKind::node, {}}),
    [](const auto& info) {
        // Google Test refuses spaces in the names of parameterised tests, so "DNS server" becomes
        // "DNS_server".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace host
