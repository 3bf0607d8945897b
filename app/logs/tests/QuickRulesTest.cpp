/*
 * Adds quick rules for apps, domains and addresses and checks three effects: the rows in a real
 * database, the requests that reach the development core, and the messages shown to the user.
 * Calls go through rules() and the results are read back through the table managers, so what is
 * compared has made the trip through storage. Tests that need a running core call connect() first;
 * the others work on the database alone. Requests to the core may arrive after the rule call has
 * returned, so they are waited for, and their absence is watched over a span of time.
 */
#include "LogStack.h"

#include "AppDatabase.h"
#include "CapturedLog.h"
#include "Companions.h"
#include "CoreController.h"
#include "Manager.h"
#include "SettingsStore.h"
#include "RunTask.h"
#include "TestSupport.h"

namespace logs::testing {
namespace {

using engine::testing::holdsFor;
using engine::testing::processEventsUntil;
using engine::testing::runTask;

// Quick rules over a real database, with the core controller of the development-core stack.
class QuickRulesTest : public LogStackTest {
protected:
    // The base class sets up its part first; startLog() then comes before any use of m_log in
    // rules().
    void SetUp() override {
        LogStackTest::SetUp();
        startLog();
    }
    QuickRules& rules() { return m_log->quickRules(); }
    db::AppDatabaseManagers tables() { return db::AppDatabaseManagers(m_stack->database()); }
    QList<db::App> apps() { return runTask(db::AppsManager(m_stack->database()).fetchAll()); }
    QList<db::GeoDomain> domains() { return runTask(tables().geoDomains().fetchAll()); }
    QList<db::Cidr> cidrs() { return runTask(tables().cidrs().fetchAll()); }
};

// One direction of the side choice: how the log entry was routed, and the app set and address set
// its rules must then land in. Domains and address ranges share the second name.
struct SideCase {
    const char* name;
    bool entryIsDirect;
    const char* appSet;
    const char* addressSet;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures in place
// of the raw bytes of the struct.
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class QuickRuleSide : public QuickRulesTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(QuickRuleSide, EveryAdditionGoesToTheSideTheTagChooses) {
    // The chosen side is the opposite of the entry's: a direct entry yields rules for the proxy
    // sets, a proxied one rules for the direct sets.
    const RuleSide side = ruleSideFor(GetParam().entryIsDirect);
    const QString path = QStringLiteral("C:\\Apps\\tool.exe");
    EXPECT_TRUE(runTask(rules().addAppKeywordRule(QStringLiteral("tool"), side)));
    EXPECT_TRUE(runTask(rules().addExactAppRule(path, side)));
    EXPECT_TRUE(runTask(rules().addDomainRule(QStringLiteral("video.example.com"), side)));
    EXPECT_TRUE(runTask(rules().addAddressRule(QStringLiteral("1.2.3.4"), side)));

    const QList<db::App> stored = apps();
    ASSERT_EQ(stored.size(), 2);
    for (const db::App& app : stored) EXPECT_EQ(app.appSetName, QString::fromUtf8(GetParam().appSet));
    // The rows are expected in the order they were added, keyword first and exact path second.
    EXPECT_EQ(stored[0].appId.type(), x::AppId::Keyword);
    EXPECT_EQ(stored[0].appId.value(), "tool");
    EXPECT_FALSE(stored[0].icon.has_value());
    EXPECT_EQ(stored[1].appId.type(), x::AppId::Exact);
    EXPECT_EQ(QString::fromStdString(stored[1].appId.value()), path);
    // An exact app rule stores an icon that is present but empty, while the keyword rule above has
    // none at all.
    EXPECT_EQ(stored[1].icon, QByteArray(""));

    const QList<db::GeoDomain> storedDomains = domains();
    ASSERT_EQ(storedDomains.size(), 1);
    EXPECT_EQ(storedDomains[0].domainSetName, QString::fromUtf8(GetParam().addressSet));
    EXPECT_EQ(storedDomains[0].geoDomain.type(), x::common::geo::Domain::Full);
    EXPECT_EQ(storedDomains[0].geoDomain.value(), "video.example.com");
    const QList<db::Cidr> storedCidrs = cidrs();
    ASSERT_EQ(storedCidrs.size(), 1);
    EXPECT_EQ(storedCidrs[0].ipSetName, QString::fromUtf8(GetParam().addressSet));
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, QuickRuleSide,
                         ::testing::Values(SideCase{"direct_entry_to_proxy", true, "代理", "自定义代理"},
                                           SideCase{"proxied_entry_to_direct", false, "直连", "自定义直连"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickRulesTest, AnAddressIsOneAddressRangeAndNoCoreCall) {
    connect();
    const struct {
        const char* address;
        // Raw address bytes in network order. The explicit lengths are needed because the IPv6
        // values contain zero bytes, at which a plain C string would end.
        std::string bytes;
        unsigned prefix;
    } cases[] = {{"1.2.3.4", std::string("\x01\x02\x03\x04", 4), 32},
                 {"1.2.3.5:443", std::string("\x01\x02\x03\x05", 4), 32},
                 {"2001:db8::1", std::string("\x20\x01\x0d\xb8\0\0\0\0\0\0\0\0\0\0\0\x01", 16), 128},
                 {"[2001:db8::2]:8443", std::string("\x20\x01\x0d\xb8\0\0\0\0\0\0\0\0\0\0\0\x02", 16), 128},
                 {"[2001:db8::3]", std::string("\x20\x01\x0d\xb8\0\0\0\0\0\0\0\0\0\0\0\x03", 16), 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_TRUE(runTask(rules().addAddressRule(QString::fromLatin1(c.address), RuleSide::direct)));
        const db::Cidr stored = cidrs().last();
        EXPECT_EQ(stored.cidr.ip(), c.bytes);
        // A full-length prefix, 32 for IPv4 and 128 for IPv6, limits the range to the one address;
        // a port or brackets in the input leave no trace.
        EXPECT_EQ(stored.cidr.prefix(), c.prefix);
    }
    // A single look could come before a late request, so the count has to stay at zero for a
    // while.
    EXPECT_TRUE(holdsFor([this] { return devcore().count(QStringLiteral("AddGeoDomain")) == 0; }));
}

TEST_F(QuickRulesTest, ADomainIsStoredAndSentToTheConnectedCore) {
    connect();
    // The host is not an IP address, so the address rule ends up as a domain rule, stored and sent
    // without its port.
    EXPECT_TRUE(runTask(rules().addAddressRule(QStringLiteral("video.example.com:443"), RuleSide::proxy)));
    ASSERT_EQ(domains().size(), 1);
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("AddGeoDomain")) == 1; }));
    const QJsonObject sent = devcore().requests(QStringLiteral("AddGeoDomain")).front();
    EXPECT_EQ(sent[QStringLiteral("domainSetName")].toString(), QString::fromUtf8("自定义代理"));
    EXPECT_EQ(sent[QStringLiteral("domain")][QStringLiteral("value")].toString(), QStringLiteral("video.example.com"));
}

// Each stored rule says where it went; in a custom mode that does not reach the built-in sets it
// also says where it takes effect, and a connected core stays connected.
TEST_F(QuickRulesTest, AStoredRuleSaysWhereItWentAndWhereItTakesEffect) {
    connect();
    m_stack->messages.shown.clear();  // what the connect said
    EXPECT_TRUE(runTask(rules().addDomainRule(QStringLiteral("a.example.com"), RuleSide::proxy)));
    EXPECT_TRUE(runTask(rules().addAppKeywordRule(QStringLiteral("tool"), RuleSide::direct)));
    // The messages show English set names, while the rows and the request to the core carry the
    // stored Chinese ones.
    EXPECT_EQ(m_stack->messages.shown, (QStringList{QStringLiteral("Added to \u201cCustom Proxy\u201d"),
                                                    QStringLiteral("Added to \u201cDirect\u201d")}));

    x::RouterConfig router;
    router.add_rules()->set_outboundtag("direct");  // a mode that names no set
    runTask(tables().customRouteModes().managerCreate(db::CustomRouteModesCompanion::insert(QStringLiteral("Plain"), router)));
    // The setting selects the mode by name, so it has to match the name of the row created above.
    m_stack->settings().setRoutingMode(QStringLiteral("Plain"));
    m_stack->messages.shown.clear();
    EXPECT_TRUE(runTask(rules().addAddressRule(QStringLiteral("b.example.com:443"), RuleSide::proxy)));
    ASSERT_EQ(m_stack->messages.shown.size(), 1);
    EXPECT_EQ(m_stack->messages.shown.front(),
              QStringLiteral("Added to \u201cCustom Proxy\u201d. The current route mode does not use this set; the rule "
                             "takes effect in the route modes that do"));
    EXPECT_TRUE(holdsFor([this] { return m_stack->coreController().status() == core::YxStatus::connected; }));
}

TEST_F(QuickRulesTest, AddingWhatTheSetHoldsChangesNothingAndSucceeds) {
    // The second round repeats each addition and still has to report success. The counts after the
    // loop stay at those of one round: two apps (keyword and exact path), one domain and one
    // address range.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(runTask(rules().addAppKeywordRule(QStringLiteral("tool"), RuleSide::proxy)));
        EXPECT_TRUE(runTask(rules().addExactAppRule(QStringLiteral("C:\\tool.exe"), RuleSide::proxy)));
        EXPECT_TRUE(runTask(rules().addDomainRule(QStringLiteral("a.example.com"), RuleSide::proxy)));
        EXPECT_TRUE(runTask(rules().addAddressRule(QStringLiteral("10.0.0.1"), RuleSide::proxy)));
    }
    EXPECT_EQ(apps().size(), 2);
    EXPECT_EQ(domains().size(), 1);
    EXPECT_EQ(cidrs().size(), 1);
}

TEST_F(QuickRulesTest, AnAddressThatIsNeitherADomainNorAnIpAddsNothing) {
    // In turn: spaces, a port that is not a number, a port above 65535, text after the closing
    // bracket, and empty input. Each one must give false and leave both tables empty.
    for (const char* address : {"not an address", "1.2.3.4:http", "1.2.3.4:70000", "[2001:db8::1]x", ""}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(runTask(rules().addAddressRule(QString::fromLatin1(address), RuleSide::direct)));
    }
    EXPECT_TRUE(domains().isEmpty());
    EXPECT_TRUE(cidrs().isEmpty());
}

TEST_F(QuickRulesTest, ADatabaseFailureIsLoggedAsAnErrorAndAddsNothing) {
    // Dropping the table makes the next insert fail inside the database. The rule call has to turn
    // that into false and a log line, not let an exception reach the caller.
    engine::testing::runTask(m_stack->database().run([](db::Connection& c) { c.exec(QStringLiteral("DROP TABLE apps")); }));
    engine::testing::CapturedLog log;
    EXPECT_FALSE(runTask(rules().addAppKeywordRule(QStringLiteral("tool"), RuleSide::proxy)));
    EXPECT_TRUE(log.contains("error add app name error: ")) << log.text();
}

} // namespace
} // namespace logs::testing
