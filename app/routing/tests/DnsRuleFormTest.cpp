/*
 * Tests the form model behind a DNS rule: which servers it offers, what it saves and when its
 * errors appear. Most tests build a form, optionally from an existing rule, feed it the stored
 * servers through serversLoaded, change it, and compare the built rule as one line of protobuf
 * text. The errors come from buildDnsRule, so a test has to build before it reads them.
 */
#include "AppLocalizations.h"
#include "DnsRuleForm.h"
#include "TestMessages.h"

#include <gtest/gtest.h>

namespace routing {
namespace {

using testing::parsed;

using testing::kEn;
using testing::kZh;

// The configuration is written as protobuf text and parsed, so a row can be given on one line.
db::DnsServer stored(qint64 id, const char* name, const char* config) {
    return db::DnsServer{id, QString::fromUtf8(name), parsed<x::DnsServerConfig>(config)};
}

// The second entry is a fake server made by the user. It differs from the built-in "Fake DNS
// Server" by name, and the save cases below rely on that.
const QList<db::DnsServer> kStored{stored(4, "我的DoH", R"(dohDnsServer { url: "https://dns.example/dns-query" })"),
                                   stored(5, "我的Fake", R"(fakeDnsServer { poolConfigs { cidr: "10.0.0.0/8" } })")};

QStringList serverNames(const DnsRuleFormModel& form) {
    QStringList names;
    for (const auto& server : form.servers()) names << server.name;
    return names;
}

// The built-in servers are there before anything has loaded; loading appends the stored ones and
// keeps their order.
TEST(DnsRuleForm, OffersTheBuiltInServersThenTheStoredOnes) {
    DnsRuleFormModel form;
    EXPECT_EQ(serverNames(form), (QStringList{"Fake DNS Server", "Default Proxy DNS Server", "Default Direct DNS Server"}));
    form.serversLoaded(kStored);
    EXPECT_EQ(serverNames(form), (QStringList{"Fake DNS Server", "Default Proxy DNS Server", "Default Direct DNS Server",
                                              "我的DoH", "我的Fake"}));
}

TEST(DnsRuleForm, OpensWithTheServerTheRuleNames) {
    struct Case {
        const char* server;
        std::optional<QString> beforeLoad;
        std::optional<QString> afterLoad;
    };
    // A built-in name is found at once. A stored name gives no choice until its row has loaded, so
    // the form must keep the rule's name meanwhile. A name with no row stays without a choice.
    const Case cases[] = {{"Default Direct DNS Server", "Default Direct DNS Server", "Default Direct DNS Server"},
                          {"我的DoH", std::nullopt, "我的DoH"},
                          {"已删除", std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        x::DnsRuleConfig rule;
        rule.set_rulename("r");
        rule.set_dnsservername(c.server);
        DnsRuleFormModel form(rule);
        EXPECT_EQ(form.chosenServer(), c.beforeLoad);
        form.serversLoaded(kStored);
        EXPECT_EQ(form.chosenServer(), c.afterLoad);
    }
}

// One save: what the form opens on, what is typed and chosen, and the expected result. An empty
// saved value means that the build must refuse.
struct DnsSaveCase {
    const char* name;
    const char* edited;  // the rule the form opened on, or none
    QString nameText;
    std::optional<QString> server;
    std::optional<std::string> saved;
    bool nameError = false;
    bool serverError = false;
};

// fakeEnabled follows the chosen server both ways, so a rule moved off the fake server stops
// answering with fake addresses.
TEST(DnsRuleForm, SaveChecksTheNameThenTheServerAndSetsFakeEnabledExactly) {
    // A false fakeEnabled is not printed, so its absence from the expected text is the check that
    // it was cleared. The flag goes with the built-in server's name: "我的Fake" has a fake
    // configuration and still leaves it unset. In "empty_name_only" the server is missing too, but
    // just the name error is expected, as the name is checked first.
    const DnsSaveCase cases[] = {
        {"fake_server_sets_it", nullptr, "f", "Fake DNS Server",
         R"(dnsServerName: "Fake DNS Server" fakeEnabled: true ruleName: "f" )"},
        {"moved_off_the_fake_server_clears_it",
         R"(ruleName: "f" dnsServerName: "Fake DNS Server" fakeEnabled: true domainTags: "甲")", "f",
         "Default Proxy DNS Server", R"(dnsServerName: "Default Proxy DNS Server" domainTags: "甲" ruleName: "f" )"},
        {"a_stored_fake_server_does_not_set_it", nullptr, "s", "我的Fake", R"(dnsServerName: "我的Fake" ruleName: "s" )"},
        {"no_condition_saves", nullptr, "全部", "Default Direct DNS Server",
         R"(dnsServerName: "Default Direct DNS Server" ruleName: "全部" )"},
        {"empty_name_only", nullptr, "", std::nullopt, std::nullopt, true, false},
        {"no_server", nullptr, "n", std::nullopt, std::nullopt, false, true},
        {"deleted_server_is_no_server", R"(ruleName: "n" dnsServerName: "已删除")", "n", std::nullopt, std::nullopt,
         false, true},
    };
    for (const DnsSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        DnsRuleFormModel form(c.edited ? std::optional(parsed<x::DnsRuleConfig>(c.edited)) : std::nullopt);
        form.serversLoaded(kStored);
        form.setNameText(c.nameText);
        // Without a choice here the form keeps what the edited rule named, which is how the
        // deleted server reaches the check.
        if (c.server) form.chooseServer(*c.server);
        const auto rule = form.buildDnsRule();
        EXPECT_EQ(rule ? std::optional(testing::oneLine(*rule)) : std::nullopt, c.saved);
        EXPECT_EQ(form.nameError(kEn).has_value(), c.nameError);
        EXPECT_EQ(form.serverError(kEn).has_value(), c.serverError);
    }
}

TEST(DnsRuleForm, ErrorTextsInBothLanguagesAndChoosingClearsTheServerError) {
    DnsRuleFormModel form;
    EXPECT_FALSE(form.buildDnsRule());
    EXPECT_EQ(form.nameError(kZh), "请输入规则名称");
    EXPECT_EQ(form.nameError(kEn), "Please enter rule name");
    form.setNameText("n");
    // The name now passes, so this second build clears the name error and gets as far as the
    // server check.
    EXPECT_FALSE(form.buildDnsRule());
    EXPECT_FALSE(form.nameError(kEn));
    EXPECT_EQ(form.serverError(kZh), "请选择一个DNS服务器");
    EXPECT_EQ(form.serverError(kEn), "Select at least one dns server");
    // Choosing a server removes the error right away, with no further build.
    form.chooseServer("Fake DNS Server");
    EXPECT_FALSE(form.serverError(kEn));
}

// The edited rule itself stays as it was: the form works on a copy.
TEST(DnsRuleForm, WorksOnACopy) {
    const auto edited = parsed<x::DnsRuleConfig>(R"(ruleName: "r" dnsServerName: "Fake DNS Server" fakeEnabled: true)");
    DnsRuleFormModel form(edited);
    form.toggleType(x::DnsType_A);
    form.chooseServer("Default Proxy DNS Server");
    // The build is part of the check: it fills in the server and the fake flag, and those writes
    // must not reach the edited rule either.
    ASSERT_TRUE(form.buildDnsRule());
    EXPECT_EQ(testing::oneLine(edited), R"(dnsServerName: "Fake DNS Server" fakeEnabled: true ruleName: "r" )");
}

// The count is of kinds of condition, not of ticked entries: AAAA and A together count as one, and
// a domain tag adds the second.
TEST(DnsTypeCondition, TogglesKeepTheOrderOfTicksAndCountTheConditions) {
    DnsRuleFormModel form;
    EXPECT_EQ(form.enabledConditionCount(), 0);
    form.toggleType(x::DnsType_AAAA);
    EXPECT_EQ(form.enabledConditionCount(), 1);
    EXPECT_TRUE(form.isDnsTypeEnabled());
    form.setTypeIncluded(x::DnsType_A, true);
    form.setTypeIncluded(x::DnsType_A, true);  // already ticked
    // AAAA comes first because it was ticked first, and ticking A twice has added it once.
    EXPECT_EQ(testing::oneLine(form.rule()), "includedTypes: DnsType_AAAA includedTypes: DnsType_A ");
    EXPECT_TRUE(form.isTypeIncluded(x::DnsType_A));

    form.rule().add_domaintags("黑名单代理");
    // The tag was added directly to the rule, past the form's own methods, so the form has to be
    // told to look at its conditions again.
    form.refreshEnabledConditions();
    EXPECT_TRUE(form.isDomainEnabled());
    EXPECT_EQ(form.enabledConditionCount(), 2);

    // Removing both types, one by a toggle and one by an explicit false, switches the type
    // condition off and leaves the domain condition counted.
    form.toggleType(x::DnsType_AAAA);
    form.setTypeIncluded(x::DnsType_A, false);
    EXPECT_FALSE(form.isDnsTypeEnabled());
    EXPECT_EQ(form.enabledConditionCount(), 1);
}

} // namespace
} // namespace routing
