/*
 * Makes changes to a connected client, one after another in several route modes, and compares the
 * development core with the store after each. The fixture seeds a store and builds the state
 * holders; judge() then runs a change, waits for the core to settle and compares digests of its
 * live sections with a freshly built configuration. Misses are collected instead of ending the
 * test, so one run reports them together. The changes share one store and run in list order, so
 * later ones build on what earlier ones left behind.
 */
#include "ClientStackFixture.h"

#include "BuiltInNames.h"
#include "ConnectionController.h"
#include "ConnectionEvents.h"
#include "CoreController.h"
#include "CoreRoutingPorts.h"
#include "DevcoreControls.h"
#include "DnsServerActions.h"
#include "EntryActions.h"
#include "MessageHost.h"
#include "NodeListController.h"
#include "NodeListEvents.h"
#include "OutboundRepository.h"
#include "ProxyShareForm.h"
#include "QuickRules.h"
#include "RouteModeActions.h"
#include "RunConfigBuilder.h"
#include "SelectorList.h"
#include "SetActions.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"

#include "AppDatabase.h"
#include "Companions.h"
#include "Condition.h"
#include "Rows.h"
#include "TableOps.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>

#include <functional>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;
using engine::testing::runTask;

const QString kMode = QStringLiteral("Walk");
const QString kSites = QStringLiteral("WalkSites");
const QString kNets = QStringLiteral("WalkNets");
const QString kApps = QStringLiteral("WalkApps");
// The seeded rules do not name this set; it is there to be renamed back and forth.
const QString kSpare = QStringLiteral("Spare");
const QString kSelector = QStringLiteral("WalkSel");
const QString kDns = QStringLiteral("WalkDns");
const QString kProxySelector = QString::fromUtf8(core::kProxySelectorTag);

// As the development core digests a section.
QString digestOf(const google::protobuf::MessageLite& message) {
    // The inner block matters: the streams hand back their unused buffer space when they are
    // destroyed, so the string has its true length only after the closing brace.
    std::string bytes;
    {
        google::protobuf::io::StringOutputStream output(&bytes);
        google::protobuf::io::CodedOutputStream coded(&output);
        // Map fields have no fixed order on the wire. Without this, equal messages could give
        // different bytes and so different digests.
        coded.SetSerializationDeterministic(true);
        message.SerializeToCodedStream(&coded);
    }
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex());
}

x::DnsServerConfig plainDns(const QString& name, const QString& address) {
    x::DnsServerConfig server;
    server.set_name(name.toStdString());
    server.mutable_plaindnsserver()->add_addresses(address.toStdString());
    return server;
}

x::common::geo::CIDR singleAddress(unsigned char last) {
    x::common::geo::CIDR cidr;
    const unsigned char bytes[4] = {192, 0, 2, last};
    // The length is passed because the second byte is zero; read as a C string, the address would
    // end after 192.
    cidr.set_ip(bytes, 4);
    cidr.set_prefix(32);
    return cidr;
}

// One change a user can make while connected, as its view hands it to its state holder.
struct LiveChange {
    QString name;
    // May return before the change has taken effect: some changes wait for a task, others only
    // post an event. judge() does the waiting for both kinds.
    std::function<void()> make;
};

// Connected in each route mode, every kind of change the program can make while connected is
// made through the state holder its view uses; afterwards the core is still connected and what
// it holds is what a fresh build from the store gives. A change that does not reach the core says
// so: one restarted for it is told, and one kept for the next connection is told and holds after
// a reconnect.
class LiveChangeWalk : public ClientStackTest {
protected:
    void SetUp() override {
        ClientStackTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before its services are used.
        if (HasFatalFailure()) return;
        m_controls = std::make_unique<core::testing::DevcoreControls>(QStringLiteral(DEVCORE_LIBRARY_PATH));
        m_geo = std::make_unique<routing::CoreGeoDomains>(services->coreController());
        m_notices = std::make_unique<routing::ConnectionRouteModeNotices>(services->connectionController());
        m_entries = std::make_unique<routing::EntryActions>(services->database(), *m_geo, services->messages());
        m_sets = std::make_unique<routing::SetActions>(services->database(), services->messages());
        m_dns = std::make_unique<routing::DnsServerActions>(services->database(), services->messages());
        m_modes = std::make_unique<routing::RouteModeActions>(services->database(), *m_notices, services->messages());
        m_quickRules = std::make_unique<logs::QuickRules>(services->database(), services->coreController(), services->settings(),
                                                          services->messages());
        seed();
    }
    // Takes the helpers down in the reverse order of their making, before the base class ends the
    // services they were built from. m_entries was given *m_geo and m_modes *m_notices, so each
    // goes before the object it was given.
    void TearDown() override {
        m_selectors.reset();
        m_quickRules.reset();
        m_modes.reset();
        m_dns.reset();
        m_sets.reset();
        m_entries.reset();
        m_notices.reset();
        m_geo.reset();
        m_controls.reset();
        ClientStackTest::TearDown();
    }

    // A node, a custom mode whose rules name a small domain set, an IP set and an app set and
    // send to a selector of its own, and a DNS rule to a DNS server of the user's.
    void seed() {
        x::HandlerConfig node;
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
            R"(tag: "Tokyo" address: "127.0.0.1" ports { from: 1081 to: 1081 }
               protocol { [type.googleapis.com/x.proxy.SocksClientConfig] { } })",
            node.mutable_outbound()));
        runTask(services->nodeRepository().addHandlerToDefaultGroup(db::newOutboundHandler(node)));
        // The order of these rules is relied on later: "route mode edited" adds its address to the
        // rule at index 1, which is "nets".
        x::RouterConfig router;
        x::RuleConfig& sites = *router.add_rules();
        sites.set_rulename("sites");
        sites.add_domaintags(kSites.toStdString());
        sites.set_selectortag(kSelector.toStdString());
        x::RuleConfig& nets = *router.add_rules();
        nets.set_rulename("nets");
        nets.add_dstiptags(kNets.toStdString());
        nets.set_outboundtag("direct");
        x::RuleConfig& apps = *router.add_rules();
        apps.set_rulename("apps");
        apps.add_apptags(kApps.toStdString());
        apps.set_selectortag(kProxySelector.toStdString());
        x::DnsRules dnsRules;
        x::DnsRuleConfig& dnsRule = *dnsRules.add_rules();
        dnsRule.set_dnsservername(kDns.toStdString());
        dnsRule.add_domaintags(kSites.toStdString());
        x::SelectorConfig selector;
        selector.set_tag(kSelector.toStdString());
        // Starts with every node in range, so the first "range" change narrows this selector and
        // the next one widens it again.
        selector.mutable_filter()->set_all(true);
        // Captures copies of the messages, so the callback does not depend on the locals of seed()
        // while the database runs it.
        const auto write = [=](db::Connection& c) {
            db::insertInto<db::AtomicDomainSetsTable>(c, db::AtomicDomainSetsCompanion::insert(kSites));
            db::insertInto<db::AtomicDomainSetsTable>(c, db::AtomicDomainSetsCompanion::insert(kSpare));
            db::insertInto<db::AtomicIpSetsTable>(c, db::AtomicIpSetsCompanion::insert(kNets));
            db::insertInto<db::AppSetsTable>(c, db::AppSetsCompanion::insert(kApps));
            db::insertInto<db::DnsServersTable>(c, db::DnsServersCompanion::insert(kDns, plainDns(kDns, "192.0.2.53")));
            db::insertInto<db::HandlerSelectorsTable>(c, db::HandlerSelectorsCompanion::insert(kSelector, selector));
            db::CustomRouteModesCompanion mode = db::CustomRouteModesCompanion::insert(kMode, router);
            mode.dnsRules = dnsRules;
            db::insertInto<db::CustomRouteModesTable>(c, mode);
        };
        runTask(services->database().run(write));
        // Made and loaded only after the selector's row is stored, because later changes look it
        // up here by its tag and use the result without a check.
        m_selectors = std::make_unique<nodes::SelectorList>(nodes::SelectorListServices{
            nodes::SelectorStore(services->database()), services->coreController(), services->messages()});
        runTask(m_selectors->load());
    }

    db::CustomRouteMode storedMode() {
        const auto read = [](db::Connection& c) {
            return db::selectWhere<db::CustomRouteModesTable>(c, db::Condition::equals(QStringLiteral("name"), kMode));
        };
        const QList<db::CustomRouteMode> rows = runTask(services->database().run(read));
        // With no matching row this gives a default-built mode rather than an out-of-range access.
        return rows.value(0);
    }

    // Reads the whole table anew at each call, so a change sees what the changes before it stored.
    // No order is asked for; callers that take the first row take whichever comes first.
    template <typename Table>
    QList<typename Table::Row> rowsOf() {
        return runTask(services->database().run([](db::Connection& c) { return db::selectWhere<Table>(c); }));
    }

    // Where the core and a fresh build of the store differ, by section.
    QStringList differences() {
        // An empty result means that core and store agree. A failed build or a core that does not
        // run is returned as a difference too, so neither can pass for agreement.
        x::YxConfig built;
        try {
            built = runTask(services->runConfigBuilder().buildRunConfig(std::nullopt));
        } catch (const std::exception& e) {
            return {QStringLiteral("the store no longer builds: ") + QString::fromUtf8(e.what())};
        }
        // Missing keys give an undefined JSON value and in the end an empty object, so the test
        // below also covers a state without a "core" or "live" part.
        const QJsonObject live = m_controls->state()[QStringLiteral("core")][QStringLiteral("live")].toObject();
        if (live.isEmpty()) return {QStringLiteral("no core runs")};
        QStringList out;
        const auto compare = [&](const char* section, const google::protobuf::MessageLite& message) {
            // A section the core does not report reads as an empty string, which never equals a
            // SHA-256 digest in hex, so it counts as different.
            if (live[QString::fromLatin1(section)].toString() != digestOf(message)) out << QString::fromLatin1(section);
        };
        compare("routerDigest", built.router());
        compare("geoDigest", built.geo());
        compare("selectorsDigest", built.selectors());
        // Must directly follow the comparison of the selectors: out.last() is their entry only
        // until another section is added. Digests alone would not show what differs, so both
        // contents are appended.
        if (out.contains(QStringLiteral("selectorsDigest")))
            out.last() += QStringLiteral(" (core ") +
                          QString::fromUtf8(QJsonDocument(live[QStringLiteral("selectors")].toArray()).toJson(QJsonDocument::Compact)) +
                          QStringLiteral(", built ") + QString::fromStdString(built.selectors().ShortDebugString()) + u')';
        compare("dnsDigest", built.dns());
        QString builtShare;
        for (const auto& inbound : built.inboundmanager().handlers())
            if (inbound.tag() == core::kProxyShareTag)
                builtShare = QStringLiteral("%1:%2").arg(QString::fromStdString(inbound.address())).arg(inbound.port());
        QString liveShare;
        for (const QJsonValue inbound : live[QStringLiteral("inbounds")].toArray())
            if (inbound[QStringLiteral("tag")].toString() == QString::fromLatin1(core::kProxyShareTag))
                liveShare = QStringLiteral("%1:%2").arg(inbound[QStringLiteral("address")].toString())
                                .arg(inbound[QStringLiteral("port")].toInt());
        if (builtShare != liveShare) out << QStringLiteral("proxyShare inbound %1, built %2").arg(liveShare, builtShare);
        return out;
    }

    // How often the core has been started so far. judge() compares the count before and after a
    // change to notice a restart that the connection status alone would no longer show.
    int starts() const { return m_controls->count(QStringLiteral("Start")); }

    // Makes the change and judges its end: reached the core, or restarted and told, or told it
    // waits. Misses go to m_misses, waiting changes to m_waiting.
    void judge(const QString& where, const LiveChange& change) {
        // Each change's message shows at once, not behind the last one's.
        services->snackBars().clear();
        // Taken before the change runs, so that only messages shown after this point count as
        // telling about it; mid(told) picks out just those.
        const qsizetype told = shownTexts.size();
        const int startsBefore = starts();
        change.make();
        const QString name = where + QStringLiteral(": ") + change.name;
        // Settled: connected again and equal to the store, or a message said what happened. A
        // build is dear, so the store is compared only now and then while the change runs.
        QElapsedTimer sinceCompared;
        // The result is not used: after a timeout the checks below find out what is wrong and
        // record it with more detail than a plain "timed out".
        processEventsUntil([&] {
            // Being idle and connected is needed but not enough, since a change that was only
            // posted leaves the core looking just like that until it is handled. Hence the message
            // or the comparison below.
            if (services->coreController().isBusy() || status() != core::XStatus::connected) return false;
            if (shownTexts.size() > told) return true;
            // The timer is invalid until its first start, so the first comparison is made at once
            // and later ones at least 200 ms apart.
            if (sinceCompared.isValid() && sinceCompared.elapsed() < 200) return false;
            sinceCompared.start();
            return differences().isEmpty();
        }, 5s);
        // A lost connection is recorded and then made again, so that the next change does not
        // start disconnected and fail for this one's reason.
        if (status() != core::XStatus::connected) {
            m_misses << name + QStringLiteral(": not connected afterwards (") + shownTexts.mid(told).join(QStringLiteral(" | ")) + u')';
            services->connectionController().add(core::ConnectRequested{});
            processEventsUntil([&] { return status() == core::XStatus::connected; }, 20s);
            return;
        }
        // Compared afresh, because the wait may have ended with a message or a timeout, neither of
        // which says that core and store agree.
        const QStringList differ = differences();
        const bool isTold = shownTexts.size() > told;
        // A silent restart is a miss even when the contents agree. There is no return here, so a
        // change that also leaves a difference is recorded for both.
        if (starts() != startsBefore && !isTold) m_misses << name + QStringLiteral(": the core restarted and nothing said so");
        if (differ.isEmpty()) return;
        // Any message shown since the change began counts as having told the user; its wording is
        // not examined. The difference is then accepted for now and has to be gone after the
        // reconnect at the end of the test.
        if (isTold) {
            m_waiting << name + QStringLiteral(" (") + differ.join(QStringLiteral(", ")) + u')';
            return;
        }
        m_misses << name + QStringLiteral(": the core holds other ") + differ.join(QStringLiteral(", ")) + QStringLiteral(" and nothing said so");
        // A fresh start, so that the next change is judged on its own.
        services->connectionController().add(core::DisconnectRequested{});
        // Waits for the disconnect before asking to connect, so that the second request does not
        // meet a connection that is still up.
        processEventsUntil([&] { return status() == core::XStatus::disconnected; }, 20s);
        services->connectionController().add(core::ConnectRequested{});
        processEventsUntil([&] { return status() == core::XStatus::connected; }, 20s);
    }

    // Only posts the event; the new mode is in force some time after this returns, which is why it
    // is run through judge() like the other changes.
    void choose(const core::RouteModeChoice& mode) {
        services->connectionController().add(core::RoutingModeChanged{mode});
    }

    QList<LiveChange> changes();

    std::unique_ptr<core::testing::DevcoreControls> m_controls;
    std::unique_ptr<routing::CoreGeoDomains> m_geo;
    std::unique_ptr<routing::ConnectionRouteModeNotices> m_notices;
    std::unique_ptr<routing::EntryActions> m_entries;
    std::unique_ptr<routing::SetActions> m_sets;
    std::unique_ptr<routing::DnsServerActions> m_dns;
    std::unique_ptr<routing::RouteModeActions> m_modes;
    std::unique_ptr<logs::QuickRules> m_quickRules;
    std::unique_ptr<nodes::SelectorList> m_selectors;
    QStringList m_misses;
    // An entry here is no failure in itself. The list is printed only if the last comparison of
    // the test finds a difference, to show where it may have come from.
    QStringList m_waiting;
    // Counts the calls of changes(). It keeps added names and addresses distinct from round to
    // round, and its parity switches some settings between two values.
    int m_round = 0;
};

// Builds the changes for one round without running them. The lambdas run after this function has
// returned, so they hold copies of the names, tag and round, and they read the store and settings
// only when run. The order of the returned list counts: an entry is added to a set before one is
// removed from it, and the share is switched on before it is switched off.
QList<LiveChange> LiveChangeWalk::changes() {
    const QString proxySet = QString::fromUtf8(core::names::kCustomProxySet);
    const QString proxyApps = QString::fromUtf8(core::names::kProxyAppSet);
    const int round = ++m_round;
    const QString tag = QString::number(round);
    const auto domainAdd = [this, tag](QString set) {
        return LiveChange{QStringLiteral("domain added to ") + set, [this, set, tag] {
            runTask(m_entries->addDomain(set, x::common::geo::Domain::Full, QStringLiteral("walk%1.example").arg(tag)));
        }};
    };
    // Deletes the first entry found for the set, which need not be the one added just before. The
    // set must hold at least one entry by then.
    const auto domainRemove = [this](QString set) {
        return LiveChange{QStringLiteral("domain removed from ") + set, [this, set] {
            for (const db::GeoDomain& entry : rowsOf<db::GeoDomainsTable>())
                if (entry.domainSetName == set) {
                    runTask(m_entries->deleteDomain(entry));
                    return;
                }
            // Without this, a removal that found nothing to remove would leave core and store
            // equal and pass unnoticed.
            ADD_FAILURE() << "no entry in " << set.toStdString();
        }};
    };
    const auto quickRule = [this, tag] {
        return LiveChange{QStringLiteral("quick rule from the log"), [this, tag] {
            runTask(m_quickRules->addDomainRule(QStringLiteral("quick%1.example").arg(tag), logs::RuleSide::proxy));
        }};
    };
    const auto cidrAdd = [this, round](QString set) {
        return LiveChange{QStringLiteral("IP range added to ") + set, [this, set, round] {
            runTask(m_entries->addCidrs(set, {singleAddress(static_cast<unsigned char>(round))}));
        }};
    };
    const auto cidrRemove = [this](QString set) {
        return LiveChange{QStringLiteral("IP range removed from ") + set, [this, set] {
            for (const db::Cidr& entry : rowsOf<db::CidrsTable>())
                if (entry.ipSetName == set) {
                    runTask(m_entries->deleteCidr(entry.id));
                    return;
                }
            ADD_FAILURE() << "no range in " << set.toStdString();
        }};
    };
    const auto appAdd = [this, tag](QString set) {
        return LiveChange{QStringLiteral("app added to ") + set, [this, set, tag] {
            runTask(m_entries->addApp(set, x::AppId::Keyword, QStringLiteral("walk%1").arg(tag)));
        }};
    };
    const auto strategy = [this](QString selector, x::SelectorConfig::SelectingStrategy to) {
        return LiveChange{QStringLiteral("strategy of ") + selector, [this, selector, to] {
            runTask(m_selectors->find(selector)->setStrategy(to));
        }};
    };
    // Turns "all nodes" into a named node and back. From the seeded state, the first run calls
    // setAll(false) and then saves the first stored node as the selector's own; the next run finds
    // "all" off and only calls setAll(true).
    const auto range = [this](QString selector) {
        return LiveChange{QStringLiteral("range of ") + selector, [this, selector] {
            const std::int64_t node = rowsOf<db::OutboundHandlersTable>().value(0).id;
            auto edits = m_selectors->find(selector);
            // Read before setAll() changes it, because the old value also decides whether a node
            // has to be named afterwards.
            const bool all = edits->config().filter().all();
            runTask(edits->setAll(!all));
            if (all) runTask(edits->saveSelectorHandlers(node, true));
        }};
    };
    // Works as a switch on what the selector holds now: with a landing node present the first one
    // is removed, otherwise the first stored node is added.
    const auto chain = [this](QString selector) {
        return LiveChange{QStringLiteral("chain of ") + selector, [this, selector] {
            auto edits = m_selectors->find(selector);
            if (edits->config().landhandlers_size() > 0) runTask(edits->removeLandHandler(edits->config().landhandlers(0)));
            else runTask(edits->addLandHandler(rowsOf<db::OutboundHandlersTable>().value(0).id));
        }};
    };
    return {
        domainAdd(proxySet),
        domainRemove(proxySet),
        domainAdd(kSites),
        domainRemove(kSites),
        quickRule(),
        cidrAdd(proxySet),
        cidrRemove(proxySet),
        cidrAdd(kNets),
        appAdd(proxyApps),
        appAdd(kApps),
        {QStringLiteral("set renamed"),
         [this] {
             const routing::DomainSetLists lists = runTask(m_sets->loadDomainSets());
             // The present name is read from the store instead of being worked out from the round.
             // If "Spare" is there it becomes "Spare2"; if not, "Spare2" becomes "Spare" again.
             const bool isSpare = std::any_of(lists.small.begin(), lists.small.end(), [](const auto& s) { return s.name == kSpare; });
             db::AtomicDomainSet renamed;
             renamed.name = isSpare ? kSpare + u'2' : kSpare;
             EXPECT_TRUE(runTask(m_sets->saveSmallDomainSet(lists, isSpare ? kSpare : kSpare + u'2', renamed)));
         }},
        {QStringLiteral("set added and deleted"),
         [this] {
             const routing::DomainSetLists lists = runTask(m_sets->loadDomainSets());
             db::AtomicDomainSet added;
             added.name = QStringLiteral("Passing");
             // No old name is passed, unlike in the renaming above, as this set is new. Deleting
             // it next leaves the store as it was and frees the name for the following round.
             EXPECT_TRUE(runTask(m_sets->saveSmallDomainSet(lists, std::nullopt, added)));
             EXPECT_TRUE(runTask(m_sets->deleteSet(routing::SetKind::smallDomain, added.name)));
         }},
        {QStringLiteral("DNS server edited"),
         [this, round] {
             // A failed ASSERT here leaves only this lambda; judge() still goes on to compare core
             // and store.
             const QList<db::DnsServer> stored = runTask(m_dns->loadStored());
             ASSERT_FALSE(stored.isEmpty());
             EXPECT_TRUE(runTask(m_dns->edit(stored.front().id, plainDns(kDns, QStringLiteral("192.0.2.%1").arg(round)), stored)));
         }},
        {QStringLiteral("DNS rule edited"),
         [this] {
             // The Walk mode is edited in every round but chosen only in the last one. Before
             // that, this edits a mode that is not in use, and core and store must still agree or
             // a message be shown.
             db::CustomRouteMode mode = storedMode();
             auto* rule = mode.dnsRules.mutable_rules(0);
             rule->set_fakeenabled(!rule->fakeenabled());
             EXPECT_TRUE(runTask(m_modes->save(mode)));
         }},
        {QStringLiteral("route mode edited"),
         [this, tag] {
             db::CustomRouteMode mode = storedMode();
             mode.routerConfig.mutable_rules(1)->add_dstcidrs(QStringLiteral("198.51.100.%1/32").arg(tag).toStdString());
             EXPECT_TRUE(runTask(m_modes->save(mode)));
         }},
        // The proxy selector is edited on the home page's card, through the connection's holder.
        {QStringLiteral("selection of 代理 automatic or manual"),
         [this] {
             // Read when the change runs, so it flips whatever is set at that moment.
             const bool manual = services->settings().proxySelectorMode() == settings::ProxySelectorMode::manual;
             services->connectionController().add(core::ProxySelectorModeChanged{
                 manual ? settings::ProxySelectorMode::auto_ : settings::ProxySelectorMode::manual});
         }},
        {QStringLiteral("balance of 代理"),
         [this, round] {
             // Odd rounds ask for MEMORY and even ones for RANDOM, so from the second round on the
             // value differs from the one asked for before.
             services->connectionController().add(
                 core::BalanceStrategyChanged{round % 2 ? x::SelectorConfig::MEMORY : x::SelectorConfig::RANDOM});
         }},
        {QStringLiteral("chain of 代理"),
         [this, round] {
             QList<qint64> chain;
             // Odd rounds send a chain of one node, even rounds an empty one, so both setting and
             // clearing the chain are covered.
             if (round % 2) chain << rowsOf<db::OutboundHandlersTable>().value(0).id;
             services->connectionController().add(core::LandHandlersChanged{chain});
         }},
        strategy(kSelector, round % 2 ? x::SelectorConfig::LEAST_PING : x::SelectorConfig::ALL),
        range(kSelector),
        chain(kSelector),
        {QStringLiteral("proxy share on, then on another port"),
         [this] {
             // The first pass switches the share on, the second moves it to another port while it
             // is already running.
             for (int i = 0; i < 2; ++i) {
                 QTcpServer probe;
                 // No port is given, so the system picks a free one. The probe is closed again
                 // below because the core has to listen on that port itself.
                 ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
                 const QString port = QString::number(probe.serverPort());
                 probe.close();
                 EXPECT_FALSE(core::saveProxyShareSettings({true, QStringLiteral("127.0.0.1"), port, {}}, services->settings(),
                                                           services->coreController(), *services->messages().localizations()));
                 const QString expected = QStringLiteral("127.0.0.1:") + port;
                 // Waits until the core lists the new inbound. Otherwise the second save could
                 // overtake the first, and switching on and moving the port would be tried as a
                 // single step. A timeout is not reported here; a lasting difference is left for
                 // judge() to find.
                 processEventsUntil([&] {
                     const QJsonObject live = m_controls->state()[QStringLiteral("core")][QStringLiteral("live")].toObject();
                     for (const QJsonValue inbound : live[QStringLiteral("inbounds")].toArray())
                         if (QStringLiteral("%1:%2").arg(inbound[QStringLiteral("address")].toString()).arg(inbound[QStringLiteral("port")].toInt()) == expected)
                             return true;
                     return false;
                 }, 5s);
             }
         }},
        {QStringLiteral("proxy share off"),
         [this] {
             EXPECT_FALSE(core::saveProxyShareSettings({false, QStringLiteral("127.0.0.1"), QStringLiteral("1080"), {}},
                                                       services->settings(), services->coreController(),
                                                       *services->messages().localizations()));
         }},
        {QStringLiteral("fake DNS switched"),
         [this] { services->connectionController().add(core::FakeDnsChanged{!services->settings().fakeDns()}); }},
        // As the sniffing switch of the settings page does: the core takes it only at a start.
        {QStringLiteral("sniffing switched"),
         [this] {
             services->settings().setEnableSniffingTun(!services->settings().enableSniffingTun());
             // This raises the count of starts, so judge() expects a message here even though core
             // and store agree afterwards.
             runTask(services->coreController().restartCore());
         }},
        {QStringLiteral("node edited"),
         [this, tag] {
             db::OutboundHandler row = rowsOf<db::OutboundHandlersTable>().value(0);
             // Only the tag changes, to "Tokyo 1", then "Tokyo 2". The row keeps its id, by which
             // the chain and range changes refer to the node.
             row.config.mutable_outbound()->set_tag(QStringLiteral("Tokyo %1").arg(tag).toStdString());
             services->nodeList().add(nodes::UpdateNode{row});
         }},
    };
}

TEST_F(LiveChangeWalk, EveryChangeWhileConnectedReachesTheCoreOrSaysWhy) {
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; }, 20s)) << shownTexts.join(" | ").toStdString();
    // The custom mode comes last, so by then its rules already carry the edits of the earlier
    // rounds.
    const QList<std::pair<QString, core::RouteModeChoice>> modes{
        {QStringLiteral("black list"), settings::DefaultRouteMode::black},
        {QStringLiteral("white list"), settings::DefaultRouteMode::white},
        {QStringLiteral("proxy all"), settings::DefaultRouteMode::proxyAll},
        {QStringLiteral("custom mode"), routing::toCoreRouteMode(storedMode())},
    };
    for (const auto& [where, mode] : modes) {
        // Choosing the mode is judged as a change of its own before the others run in it. The
        // capture "mode = mode" makes a copy, as a structured binding cannot be captured by name
        // in C++17.
        judge(where, {QStringLiteral("route mode chosen"), [&, mode = mode] { choose(mode); }});
        for (const LiveChange& change : changes()) judge(where, change);
    }
    // An EXPECT, so that the reconnect below is still checked when there are misses.
    EXPECT_TRUE(m_misses.isEmpty()) << m_misses.join(u'\n').toStdString();

    // What was kept for the next connection holds once it comes.
    services->connectionController().add(core::DisconnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }, 20s));
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; }, 20s));
    // Polled, because the status can turn to connected before the last sections agree. The text
    // after it is built only on failure and compares once more to name the sections.
    EXPECT_TRUE(processEventsUntil([&] { return differences().isEmpty(); }, 10s))
        << differences().join(", ").toStdString() << "\nwaiting: " << m_waiting.join(u'\n').toStdString();
}

} // namespace
} // namespace host
