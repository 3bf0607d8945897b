/*
 * Drives a started core through its gRPC control service and checks the outcome from both ends:
 * the status a call returns and the JSON state the library reports afterwards. SetUp starts a new
 * core for each test with a small known configuration, and the tests count from it: two inbounds,
 * one selector, one domain set holding one domain, one node and one rule. Calls go out through
 * m_stub, while live() fetches the state anew, so a check has to follow the call it is about. The
 * stream tests also push messages in through m_core and read them back on the client side.
 */
#include "CoreFixture.h"
#include "LiveState.h"

#include "TcpListener.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include <functional>

namespace devcore::tests {
namespace {

using ::testing::HasSubstr;
using grpc::StatusCode;
namespace cg = x::clientgrpc;

// The type is fixed here, so the seeded entry and the ones sent in requests differ by value alone.
x::common::geo::Domain domain(const std::string& value) {
    x::common::geo::Domain result;
    result.set_type(x::common::geo::Domain::RootDomain);
    result.set_value(value);
    return result;
}

// A core whose configuration has a selector, a domain set, a node and a fake DNS server.
class ControlServiceTest : public CoreFixture {
protected:
    // The order matters: the base class resets the library first, the certificate must exist
    // before the configuration that embeds it, and controlStub() reads both m_ports and
    // m_coreCertificate. If the start fails, the ASSERT makes gtest skip the test body, so no test
    // runs with a null m_stub.
    void SetUp() override {
        CoreFixture::SetUp();
        m_coreCertificate = m_core.generateTls();
        const auto ports = freePorts(3);
        // The same order, gRPC then HTTP then SOCKS, is used by CorePorts and by the parameters of
        // sysProxyConfig. Swapping two of them would still compile, but the stub would dial the
        // wrong listener.
        m_ports = CorePorts{ports[0], ports[1], ports[2]};
        auto config = sysProxyConfig(m_coreCertificate.certificate(), ports[0], ports[1], ports[2]);
        auto* selector = config.mutable_selectors()->add_selectors();
        selector->set_tag("代理");
        selector->mutable_filter()->set_selected(true);
        auto* set = config.mutable_geo()->add_atomicdomainsets();
        set->set_name("user-proxy");
        *set->add_domains() = domain("example.com");
        // This tag is the outbound that the strict-reference test counts as known and the handler
        // whose speed is set later.
        auto* node = config.mutable_outbound()->add_outboundhandlers();
        node->set_tag("12");
        // The rule refers to both the selector and the domain set above. The strict-reference test
        // depends on that: taking the set away leaves this rule with a name that no longer
        // resolves.
        auto* rule = config.mutable_router()->add_rules();
        rule->set_selectortag("代理");
        rule->add_domaintags("user-proxy");
        auto* fake = config.mutable_dns()->add_dnsservers();
        fake->set_name("Fake DNS Server");
        fake->mutable_fakednsserver()->set_enabled(true);
        config.mutable_log()->set_userlog(true);
        ASSERT_EQ(m_core.start(config), "");
        m_stub = controlStub();
    }

    // Returns a copy of the state at the time of the call. A stored result does not follow later
    // changes, so tests call this again after a request.
    nlohmann::json live() { return m_core.state()["core"]["live"]; }

    std::unique_ptr<cg::ClientService::Stub> m_stub;
};

TEST_F(ControlServiceTest, StartsFromTheConfiguration) {
    const auto state = live();
    EXPECT_EQ(state["selectors"][0]["tag"], "代理");
    EXPECT_EQ(state["fakeDns"], true);
    EXPECT_EQ(state["userLog"], true);
    // This flag comes from the periodic update that sysProxyConfig turns on; the two above are set
    // in SetUp.
    EXPECT_EQ(state["autoSubscriptionUpdate"], true);
}

TEST_F(ControlServiceTest, InboundsAreAddedAndRemovedByTag) {
    const auto port = freePorts(1).front();
    cg::AddInboundRequest add;
    add.mutable_handlerconfig()->set_tag("proxyShare");
    add.mutable_handlerconfig()->set_address("127.0.0.1");
    add.mutable_handlerconfig()->set_port(port);
    cg::AddInboundResponse added;
    // gRPC allows a ClientContext to serve one call only, hence a new one for each request. The
    // temporary lives until the end of the full expression, which is long enough for a blocking
    // unary call.
    ASSERT_TRUE(m_stub->AddInbound(callContext().get(), add, &added).ok());
    EXPECT_THROW(TcpListener("127.0.0.1", port), std::runtime_error) << "the port is held";
    // The http and socks inbounds from sysProxyConfig plus the one just added make three.
    EXPECT_EQ(live()["inbounds"].size(), 3u);

    // Repeating the request collides on both tag and port. ALREADY_EXISTS shows that the tag
    // decides the answer, not the failed bind.
    EXPECT_EQ(m_stub->AddInbound(callContext().get(), add, &added).error_code(),
              StatusCode::ALREADY_EXISTS);
    // With a new tag and the old port, only the bind can fail, and the error text must name the
    // address that was refused.
    cg::AddInboundRequest clash = add;
    clash.mutable_handlerconfig()->set_tag("other");
    const auto clashed = m_stub->AddInbound(callContext().get(), clash, &added);
    EXPECT_EQ(clashed.error_code(), StatusCode::UNAVAILABLE);
    EXPECT_THAT(clashed.error_message(), HasSubstr("listen tcp 127.0.0.1:" + std::to_string(port)));

    cg::RemoveInboundRequest remove;
    remove.set_tag("proxyShare");
    cg::RemoveInboundResponse removed;
    ASSERT_TRUE(m_stub->RemoveInbound(callContext().get(), remove, &removed).ok());
    EXPECT_NO_THROW(TcpListener("127.0.0.1", port)) << "the port is free again";
    // Removal is not idempotent: the same request fails once the tag is gone.
    EXPECT_EQ(m_stub->RemoveInbound(callContext().get(), remove, &removed).error_code(),
              StatusCode::NOT_FOUND);
}

TEST_F(ControlServiceTest, SelectorsChangeByTag) {
    cg::Receipt receipt;
    cg::UpdateSelectorBalancerRequest balancer;
    balancer.set_tag("代理");
    balancer.set_balancestrategy(x::SelectorConfig::MEMORY);
    ASSERT_TRUE(m_stub->UpdateSelectorBalancer(callContext().get(), balancer, &receipt).ok());
    cg::UpdateSelectorFilterRequest filter;
    filter.set_tag("代理");
    filter.mutable_filter()->add_handlerids(12);
    ASSERT_TRUE(m_stub->UpdateSelectorFilter(callContext().get(), filter, &receipt).ok());
    // Taken after both updates, so it also shows that changing the filter left the balance
    // strategy alone.
    auto selector = live()["selectors"][0];
    EXPECT_EQ(selector["balanceStrategy"], "MEMORY");
    // The filter is replaced as a whole: the selected flag from SetUp is gone and only the handler
    // ID remains.
    EXPECT_EQ(selector["filter"], (nlohmann::json{{"handlerIds", {12}}}));

    balancer.set_tag("missing");
    filter.set_tag("missing");
    EXPECT_EQ(m_stub->UpdateSelectorBalancer(callContext().get(), balancer, &receipt).error_code(),
              StatusCode::NOT_FOUND);
    EXPECT_EQ(m_stub->UpdateSelectorFilter(callContext().get(), filter, &receipt).error_code(),
              StatusCode::NOT_FOUND);

    cg::ChangeSelectorResponse changed;
    cg::ChangeSelectorRequest add;
    // One request mixes a new tag with a known one. The new one is added and the known one
    // overwritten, so the count goes from 1 to 2, not 3, and the known selector keeps index 0.
    add.add_selectorstoadd()->set_tag("auto");
    auto* edited = add.add_selectorstoadd();
    edited->set_tag("代理");
    edited->set_strategy(x::SelectorConfig::LEAST_PING);
    ASSERT_TRUE(m_stub->ChangeSelector(callContext().get(), add, &changed).ok());
    EXPECT_EQ(live()["selectors"].size(), 2u);
    EXPECT_EQ(live()["selectors"][0]["strategy"], "LEAST_PING") << "replaced in place";

    cg::ChangeSelectorRequest remove;
    remove.set_selectortoremove("auto");
    ASSERT_TRUE(m_stub->ChangeSelector(callContext().get(), remove, &changed).ok());
    EXPECT_EQ(m_stub->ChangeSelector(callContext().get(), remove, &changed).error_code(),
              StatusCode::NOT_FOUND);
    cg::ChangeSelectorRequest clear;
    clear.set_deleteall(true);
    ASSERT_TRUE(m_stub->ChangeSelector(callContext().get(), clear, &changed).ok());
    EXPECT_TRUE(live()["selectors"].empty());
}

TEST_F(ControlServiceTest, GeoDomainsChangeOnlyInKnownSmallSets) {
    cg::Receipt receipt;
    cg::GeoDomainRequest request;
    request.set_domainsetname("user-proxy");
    *request.mutable_domain() = domain("example.org");
    // Reads the state on each call, so the same expression gives the count before and after a
    // request. It goes 1, 2, 2, 1, 1 through the four calls below.
    const auto domains = [&] { return live()["geo"]["atomicDomainSets"][0]["domains"].size(); };
    ASSERT_TRUE(m_stub->AddGeoDomain(callContext().get(), request, &receipt).ok());
    EXPECT_EQ(domains(), 2u);
    ASSERT_TRUE(m_stub->AddGeoDomain(callContext().get(), request, &receipt).ok());
    EXPECT_EQ(domains(), 2u) << "adding a present domain changes nothing";
    ASSERT_TRUE(m_stub->RemoveGeoDomain(callContext().get(), request, &receipt).ok());
    EXPECT_EQ(domains(), 1u);
    // Removing an absent domain succeeds and changes nothing, unlike removing an absent inbound or
    // selector.
    ASSERT_TRUE(m_stub->RemoveGeoDomain(callContext().get(), request, &receipt).ok());
    EXPECT_EQ(domains(), 1u);

    // Only the set name changes here, so the missing set alone accounts for the error.
    request.set_domainsetname("no-such-set");
    EXPECT_EQ(m_stub->AddGeoDomain(callContext().get(), request, &receipt).error_code(),
              StatusCode::NOT_FOUND);
    EXPECT_EQ(m_stub->RemoveGeoDomain(callContext().get(), request, &receipt).error_code(),
              StatusCode::NOT_FOUND);
}

TEST_F(ControlServiceTest, RoutingModeAndGeoAreReplaced) {
    // Read before the first request so that the final check is relative. The routing change
    // carries a geo configuration and UpdateGeo carries another, which gives the expected increase
    // of 2.
    const std::int64_t geoChanges = m_core.geoChanges();
    cg::ChangeRoutingModeRequest mode;
    auto* rule = mode.mutable_routerconfig()->add_rules();
    rule->set_outboundtag("direct");
    rule->set_matchall(true);
    mode.mutable_geoconfig()->add_appsets()->set_name("games");
    cg::ChangeRoutingModeResponse changed;
    ASSERT_TRUE(m_stub->ChangeRoutingMode(callContext().get(), mode, &changed).ok());
    EXPECT_EQ(live()["router"]["rules"][0]["outboundTag"], "direct");
    EXPECT_EQ(live()["geo"]["appSets"][0]["name"], "games");

    cg::UpdateGeoRequest geo;
    geo.mutable_geo()->add_atomicipsets()->set_name("lan");
    cg::UpdateGeoResponse updated;
    ASSERT_TRUE(m_stub->UpdateGeo(callContext().get(), geo, &updated).ok());
    // Comparing the whole object proves replacement rather than merging: the app set "games" from
    // the previous request must have disappeared.
    EXPECT_EQ(live()["geo"], (nlohmann::json{{"atomicIpSets", {{{"name", "lan"}}}}}));
    EXPECT_EQ(live()["router"]["rules"].size(), 1u) << "UpdateGeo keeps the rules";
    // The digest asked for alone is the state's, for the geo now held.
    EXPECT_EQ(m_core.geoDigest(), live()["geoDigest"].get<std::string>());
    // The same digest computed from the message that was sent must match, which ties the reported
    // value to the content of the request.
    EXPECT_EQ(m_core.geoDigest(), devcore::geoDigest(geo.geo()));
    EXPECT_EQ(m_core.geoChanges(), geoChanges + 2);
}

TEST_F(ControlServiceTest, StrictReferencesRefuseRulesThatNameUnknownThings) {
    ASSERT_EQ(m_core.configure({{"strictReferences", true}}), "");
    struct Case {
        const char* name;
        std::function<void(x::RuleConfig&)> rule;
        const char* errorPart;
    };
    // Each case holds exactly one unresolved name, so the error text can be traced to that kind of
    // reference.
    for (const Case& c :
         {Case{"node", [](x::RuleConfig& r) { r.set_outboundtag("99"); }, "unknown outbound 99"},
          Case{"selector", [](x::RuleConfig& r) { r.set_selectortag("gone"); }, "unknown selector gone"},
          Case{"domain set", [](x::RuleConfig& r) { r.add_domaintags("none"); }, "unknown domain set none"},
          Case{"ip set", [](x::RuleConfig& r) { r.add_dstiptags("none"); }, "unknown IP set none"},
          Case{"app set", [](x::RuleConfig& r) { r.add_apptags("none"); }, "unknown app set none"}}) {
        SCOPED_TRACE(c.name);
        // Assigning through mutable_geoconfig() marks the field as present, so the request carries
        // an explicit empty geo configuration and not an absent one.
        cg::ChangeRoutingModeRequest mode;
        *mode.mutable_geoconfig() = x::GeoConfig();
        c.rule(*mode.mutable_routerconfig()->add_rules());
        cg::ChangeRoutingModeResponse changed;
        const auto status = m_stub->ChangeRoutingMode(callContext().get(), mode, &changed);
        EXPECT_EQ(status.error_code(), StatusCode::INVALID_ARGUMENT);
        EXPECT_THAT(status.error_message(), HasSubstr(c.errorPart));
    }
    // Five refused requests must leave the router untouched, so a refusal may not apply part of a
    // request.
    EXPECT_EQ(live()["router"]["rules"][0]["selectorTag"], "代理") << "the old rules stay";

    cg::UpdateGeoRequest geo;  // drops the set that the current rule names
    cg::UpdateGeoResponse updated;
    EXPECT_EQ(m_stub->UpdateGeo(callContext().get(), geo, &updated).error_code(),
              StatusCode::INVALID_ARGUMENT);
    // Both names resolve here: the outbound is the node from SetUp, and the domain set travels in
    // the same request as the rule that uses it. Strict checking must let such a request through.
    cg::ChangeRoutingModeRequest sound;
    auto* rule = sound.mutable_routerconfig()->add_rules();
    rule->set_outboundtag("12");
    rule->add_domaintags("user-proxy");
    sound.mutable_geoconfig()->add_atomicdomainsets()->set_name("user-proxy");
    cg::ChangeRoutingModeResponse changed;
    EXPECT_TRUE(m_stub->ChangeRoutingMode(callContext().get(), sound, &changed).ok());
}

TEST_F(ControlServiceTest, SwitchesAndNumbersAreRecorded) {
    struct Case {
        const char* name;
        std::function<grpc::Status()> call;
        const char* field;
        nlohmann::json expected;
    };
    auto& stub = *m_stub;
    // The rows run in order against one core, and each looks only at its own field. Expected
    // values differ from what the configuration sets, for example 60 against an interval of 300,
    // so a call that did nothing would be noticed.
    const std::vector<Case> cases = {
        {"fake dns",
         [&] {
             cg::SwitchFakeDnsRequest r;
             r.set_enable(false);
             cg::SwitchFakeDnsResponse a;
             return stub.SwitchFakeDns(callContext().get(), r, &a);
         },
         "fakeDns", false},
        {"log app id",
         [&] {
             cg::ToggleLogAppIdRequest r;
             r.set_enable(true);
             cg::ToggleLogAppIdResponse a;
             return stub.ToggleLogAppId(callContext().get(), r, &a);
         },
         "logAppId", true},
        {"user log",
         [&] {
             // The request is left empty on purpose: an unset bool reads as false, which switches
             // off the log that SetUp turned on. The automatic update row below works the same
             // way.
             cg::ToggleUserLogRequest r;
             cg::ToggleUserLogResponse a;
             return stub.ToggleUserLog(callContext().get(), r, &a);
         },
         "userLog", false},
        {"auto update",
         [&] {
             cg::SetAutoSubscriptionUpdateRequest r;
             cg::Receipt a;
             return stub.SetAutoSubscriptionUpdate(callContext().get(), r, &a);
         },
         "autoSubscriptionUpdate", false},
        {"interval",
         [&] {
             cg::SetSubscriptionIntervalRequest r;
             r.set_interval(60);
             cg::SetSubscriptionIntervalResponse a;
             return stub.SetSubscriptionInterval(callContext().get(), r, &a);
         },
         "subscriptionInterval", 60},
        {"speed",
         [&] {
             cg::SetOutboundHandlerSpeedRequest r;
             r.set_tag("12");
             // The state keeps speeds by handler tag, so the expected value is the object {"12":
             // 2048}.
             r.set_speed(2048);
             cg::SetOutboundHandlerSpeedResponse a;
             return stub.SetOutboundHandlerSpeed(callContext().get(), r, &a);
         },
         "handlerSpeeds", {{"12", 2048}}},
        {"handler change",
         [&] {
             // This field is a counter, and one notification on a new core makes it 1.
             cg::HandlerChangeNotifyResponse a;
             return stub.NotifyHandlerChange(callContext().get(), {}, &a);
         },
         "handlerChanges", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.call().ok());
        EXPECT_EQ(live()[c.field], c.expected);
    }
}

TEST_F(ControlServiceTest, StreamsSendWhatIsPushedUntilTheCoreStops) {
    // The contexts are named variables, not temporaries, because a context has to outlive its
    // stream. Being declared first, each is destroyed after the stream that uses it.
    auto communicateContext = callContext();
    auto communicate = m_stub->Communicate(communicateContext.get(), {});
    auto userLogContext = callContext();
    auto userLog = m_stub->UserLogStream(userLogContext.get(), {});
    // Opening a stream on the client does not mean the server has registered it yet. Without this
    // wait a push could come too early and return the "no open" error.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] {
        const auto streams = m_core.state()["core"]["streams"];
        return streams["communicate"] == 1 && streams["userLog"] == 1;
    }));

    cg::CommunicateMessage notice;
    notice.mutable_handlerbeingused()->set_tag4("12");
    notice.mutable_handlerbeingused()->set_tag6("direct");
    ASSERT_EQ(m_core.pushCommunicate(notice), "");
    x::userlogger::UserLogMessage record;
    record.mutable_routemessage()->set_dst("example.com:443");
    record.mutable_routemessage()->set_sid(7);
    ASSERT_EQ(m_core.pushUserLog(record), "");

    cg::CommunicateMessage receivedNotice;
    ASSERT_TRUE(communicate->Read(&receivedNotice));
    // Protobuf messages have no equality operator, so the serialized bytes are compared.
    EXPECT_EQ(receivedNotice.SerializeAsString(), notice.SerializeAsString());
    x::userlogger::UserLogMessage receivedRecord;
    ASSERT_TRUE(userLog->Read(&receivedRecord));
    EXPECT_EQ(receivedRecord.SerializeAsString(), record.SerializeAsString());

    // Stopping with both streams open must end them in an orderly way: Read returns false because
    // nothing more will come, and Finish then reports OK instead of a cancelled or broken call.
    ASSERT_EQ(m_core.stop(), "");
    EXPECT_FALSE(communicate->Read(&receivedNotice));
    EXPECT_TRUE(communicate->Finish().ok());
    EXPECT_FALSE(userLog->Read(&receivedRecord));
    EXPECT_TRUE(userLog->Finish().ok());
}

TEST_F(ControlServiceTest, PushingWithoutAStreamOrWithBadBytesIsAnError) {
    cg::CommunicateMessage notice;
    notice.mutable_handlererror()->set_tag("3");
    EXPECT_EQ(m_core.pushCommunicate(notice), "no open Communicate stream");
    x::userlogger::UserLogMessage record;
    EXPECT_EQ(m_core.pushUserLog(record), "no open UserLogStream");
    x::tls::Certificate garbage;  // its field 1 reads as a truncated handlerError
    garbage.set_certificate(std::string("\x08\xff", 2));
    // No stream is open here either, yet the error is about the message, so the content is checked
    // before the stream is looked for.
    EXPECT_EQ(m_core.pushCommunicate(garbage), "invalid CommunicateMessage");
    ASSERT_EQ(m_core.stop(), "");
    // The same notice that failed for want of a stream now fails because of the stopped core,
    // which is therefore checked first.
    EXPECT_EQ(m_core.pushCommunicate(notice), "core not running");
}

} // namespace
} // namespace devcore::tests
