/*
 * Exercises the text checks behind the domain and application editors: what is trimmed, what is
 * kept as typed, and what is refused with a message. The checks return an optional entry beside an
 * optional error, so the tests tell three outcomes apart: an entry, an error, or neither when the
 * text is blank. The helpers that append to a rule are then run on protobuf messages to see that
 * only passing entries get in. The tests share no state and can run in any order.
 */
#include "AppLocalizations.h"
#include "EntryChecks.h"
#include "RuleConditions.h"
#include "TestMessages.h"

#include <gtest/gtest.h>

namespace routing {
namespace {

using Domain = x::common::geo::Domain;

using testing::kEn;
using testing::kZh;

// With stored empty and refused false, a case stands for blank text: no entry and no message
// either.
struct DomainCase {
    const char* name;
    Domain::Type type;
    QString typed;
    std::optional<std::string> stored;  // the value added
    bool refused = false;               // "Invalid regular expression"
    // GoogleTest finds this function by argument lookup and prints the case's name in its output
    // instead of the raw bytes of the struct.
    friend void PrintTo(const DomainCase& c, std::ostream* out) { *out << c.name; }
};

// The parameterized cases run under the suite name All/DomainEntries, so the plain tests named
// DomainEntries further down form a suite of their own.
class DomainEntries : public ::testing::TestWithParam<DomainCase> {};

TEST_P(DomainEntries, AreTrimmedAndRegexesMustCompile) {
    const DomainCase& c = GetParam();
    const DomainEntryCheck check = checkDomainEntry(c.type, c.typed, kEn);
    // This has to stop the test on a mismatch, because the block below dereferences check.domain.
    ASSERT_EQ(check.domain.has_value(), c.stored.has_value());
    if (c.stored) {
        EXPECT_EQ(check.domain->value(), *c.stored);
        EXPECT_EQ(check.domain->type(), c.type);
    }
    // Compared in every case, so a blank text that produced a message, or an accepted one that
    // still carried an error, fails here.
    EXPECT_EQ(check.error, c.refused ? std::optional<QString>("Invalid regular expression") : std::nullopt);
}

// The same text "(ad" is refused as a regex and accepted as a plain keyword, which shows that only
// the regex type is compiled. The case names become part of the test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, DomainEntries,
    ::testing::Values(DomainCase{"root_domain_as_typed", Domain::RootDomain, "example.com", "example.com"},
                      DomainCase{"trimmed", Domain::Full, "  www.example.com\t", "www.example.com"},
                      // An empty keyword would match every domain: nothing is added, no message.
                      DomainCase{"empty_adds_nothing", Domain::Plain, "", std::nullopt},
                      DomainCase{"blank_adds_nothing", Domain::Plain, " \t ", std::nullopt},
                      DomainCase{"blank_regex_adds_nothing", Domain::Regex, "  ", std::nullopt},
                      DomainCase{"regex_compiles", Domain::Regex, R"(^ad\.)", R"(^ad\.)"},
                      DomainCase{"unbalanced_regex", Domain::Regex, "(ad", std::nullopt, true},
                      DomainCase{"backreference_is_not_linear", Domain::Regex, R"((a)\1)", std::nullopt, true},
                      DomainCase{"lookahead_is_not_linear", Domain::Regex, "(?=ad)", std::nullopt, true},
                      DomainCase{"non_regex_types_are_not_compiled", Domain::Plain, "(ad", "(ad"}),
    [](const auto& info) { return std::string(info.param.name); });

// No domain holds white space or an invisible character: such a text is a paste or a typing
// slip, refused with the reason rather than stored as one strange entry.
TEST(DomainEntries, WhiteSpaceAndControlCharactersInsideAreRefused) {
    // Characters that separate text, among them the no-break space and the line separator U+2028,
    // get the message about spaces. Invisible ones such as U+200B and U+202E get the one about
    // control characters. The NUL is appended as a QChar, because a plain literal would end at it.
    const struct {
        const char* name;
        QString typed;
        const char* error;
    } cases[] = {
        {"space", "bad domain.com", "An entry cannot contain spaces"},
        {"tab", "a\tb.com", "An entry cannot contain spaces"},
        {"line_feed", "a.com\nb.com", "An entry cannot contain spaces"},
        {"no_break_space", QString::fromUtf8("a\u00a0b.com"), "An entry cannot contain spaces"},
        {"nul", QString("a") + QChar(0) + "b.com", "An entry cannot contain control characters"},
        {"zero_width_space", QString::fromUtf8("a\u200bb.com"), "An entry cannot contain control characters"},
        {"direction_mark", QString::fromUtf8("a\u202eb.com"), "An entry cannot contain control characters"},
        {"line_separator", QString::fromUtf8("a\u2028b.com"), "An entry cannot contain spaces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Regex is in the list on purpose: these characters are refused whatever the type, even
        // where they would be valid in an expression.
        for (const Domain::Type type : {Domain::Plain, Domain::Regex, Domain::RootDomain, Domain::Full}) {
            const DomainEntryCheck check = checkDomainEntry(type, c.typed, kEn);
            EXPECT_FALSE(check.domain);
            EXPECT_EQ(check.error.value_or(QString()).toStdString(), c.error);
        }
    }
    EXPECT_EQ(checkDomainEntry(Domain::Full, "a b", kZh).error, QString::fromUtf8("条目中不能有空格"));
}

// Longer than a domain name can be: refused for every type that names domains; a regex is the
// core's to bound.
TEST(DomainEntries, EntriesLongerThanADomainNameAreRefused) {
    const QString label63(63, 'a');
    QString eighty;
    // Each label has 63 characters, the most a label may have, so only the total is too long: 80
    // times 64 plus 3 is 5123 characters.
    for (int i = 0; i < 80; ++i) eighty += label63 + '.';
    eighty += "com";
    // Three labels with their dots take 192 characters and the last label adds 61. One more
    // character makes 254, while the last label, then 62 long, stays within its own limit, so that
    // case tests the total alone.
    const QString longest = label63 + '.' + label63 + '.' + label63 + '.' + QString(61, 'b');  // 253
    const struct {
        const char* name;
        QString typed;
        bool refused;
    } cases[] = {
        {"80 labels of 63", eighty, true},
        {"254 characters", longest + 'c', true},
        {"a label of 64", QString(64, 'a') + ".com", true},
        {"253 characters", longest, false},
        {"labels of 63", label63 + ".com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Regex is left out because the limit does not hold for it, as the last line of this test
        // shows.
        for (const Domain::Type type : {Domain::Plain, Domain::RootDomain, Domain::Full}) {
            const DomainEntryCheck check = checkDomainEntry(type, c.typed, kEn);
            EXPECT_EQ(check.domain.has_value(), !c.refused);
            EXPECT_EQ(check.error.value_or(QString()).toStdString(), c.refused ? "Domain too long" : "");
        }
    }
    EXPECT_EQ(checkDomainEntry(Domain::Full, eighty, kZh).error, QString::fromUtf8("域名过长"));
    // 300 characters are well over the 253 allowed for a name, yet the expression passes.
    EXPECT_TRUE(checkDomainEntry(Domain::Regex, QString(300, 'a'), kEn).domain);
}

TEST(AppEntries, SpacesInsideAreKeptAndControlCharactersRefused) {
    // Paths with spaces are ordinary for applications, so the inner spaces must come back
    // unchanged.
    EXPECT_EQ(checkAppEntry(x::AppId::Exact, R"(C:\Program Files\Docker Desktop.exe)", kEn).app->value(),
              R"(C:\Program Files\Docker Desktop.exe)");
    EXPECT_EQ(checkAppEntry(x::AppId::Keyword, "chr\tome", kEn).error, "An entry cannot contain spaces");
    EXPECT_EQ(checkAppEntry(x::AppId::Keyword, QString::fromUtf8("chr\u200bome"), kEn).error,
              "An entry cannot contain control characters");
    // Blank text gives neither an entry nor an error, the same silent outcome as for domains.
    EXPECT_FALSE(checkAppEntry(x::AppId::Keyword, "  ", kEn).app);
    EXPECT_FALSE(checkAppEntry(x::AppId::Keyword, "  ", kEn).error);
}

TEST(DomainEntries, RegexMessageInBothLanguages) {
    EXPECT_EQ(checkDomainEntry(Domain::Regex, "[", kZh).error, "无效的正则表达式");
    EXPECT_EQ(checkDomainEntry(Domain::Regex, "[", kEn).error, "Invalid regular expression");
}

TEST(DomainCondition, AddsCheckedDomainsToTheRuleItIsGiven) {
    x::DnsRuleConfig dnsRule;
    // The text is trimmed before it is compiled and stored, so the outer spaces are gone when the
    // rule is read below.
    EXPECT_TRUE(addDomain(*dnsRule.mutable_domains(), Domain::Regex, R"( ^ad\. )", kEn).domain);
    EXPECT_FALSE(addDomain(*dnsRule.mutable_domains(), Domain::Plain, "", kEn).domain);
    EXPECT_EQ(addDomain(*dnsRule.mutable_domains(), Domain::Regex, "(", kEn).error, "Invalid regular expression");
    // Three calls were made and one passed. The blank and the broken expression must leave the
    // rule untouched.
    ASSERT_EQ(dnsRule.domains_size(), 1);
    EXPECT_EQ(dnsRule.domains(0).value(), R"(^ad\.)");
    EXPECT_EQ(dnsRule.domains(0).type(), Domain::Regex);
}

TEST(AppEntries, KeepTheTextAsTypedAndRefuseBlank) {
    // The trailing space is part of the value: appEntry judges whether the text is blank but does
    // not trim it, unlike the domain check.
    const auto prefix = appEntry(x::AppId::Prefix, R"(C:\Tools\ )");
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->type(), x::AppId::Prefix);
    EXPECT_EQ(prefix->value(), R"(C:\Tools\ )");
    // A blank keyword would match every application.
    EXPECT_FALSE(appEntry(x::AppId::Keyword, ""));
    EXPECT_FALSE(appEntry(x::AppId::Keyword, "  "));

    x::RuleConfig rule;
    EXPECT_FALSE(addAppId(rule, x::AppId::Keyword, " "));
    EXPECT_TRUE(addAppId(rule, x::AppId::Exact, "chrome.exe"));
    // The blank keyword added nothing, so the executable is the only entry and sits at index 0.
    ASSERT_EQ(rule.appids_size(), 1);
    EXPECT_EQ(rule.appids(0).value(), "chrome.exe");
}

} // namespace
} // namespace routing
