/*
 * Checks that the TLS and REALITY forms put accepted input into the protobuf message they were
 * opened on and leave the stored value alone when input is refused. Each test fills a message,
 * opens a form on it, sets field text and calls validate(), then reads that same message: there is
 * no build step, so by the time validate() returns the accepted values are in place. Form and test
 * share the message, which therefore has to outlive the form. Errors are compared as a map from
 * field name to message text in the language given to validate().
 */
#include "FormFixtures.h"
#include "RealitySecurityForm.h"
#include "TlsSecurityForm.h"

#include "x/tls/tls.pb.h"
#include "x/transport/security/reality/reality.pb.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace nodes::testing {
namespace {

std::vector<std::string> listOf(const google::protobuf::RepeatedPtrField<std::string>& field) {
    return {field.begin(), field.end()};
}

// An entry without inline certificate data is listed by its file path with "path:" in front, so
// the two kinds cannot be mistaken for each other: certificateFilepath "/etc/ca.pem" becomes
// "path:/etc/ca.pem". The key of an entry is left out and has to be checked separately.
std::vector<std::string> rootCasOf(const x::tls::TlsConfig& tls) {
    std::vector<std::string> entries;
    for (const auto& ca : tls.rootcas())
        entries.push_back(ca.certificate().empty() ? "path:" + ca.certificatefilepath() : ca.certificate());
    return entries;
}

struct NextProtocolCase {
    const char* name;
    QString text;
    bool accepted;
    std::vector<std::string> written;   // what the message holds afterwards

    // GoogleTest finds this by argument-dependent lookup and prints the case name in failure
    // output in place of the raw fields.
    friend void PrintTo(const NextProtocolCase& value, std::ostream* out) { *out << value.name; }
};

class NextProtocolField : public ::testing::TestWithParam<NextProtocolCase> {};

TEST_P(NextProtocolField, TakesOnlyExactNamesAndLeavesTheStoredListOnRefusal) {
    x::tls::TlsConfig tls;
    tls.add_nextprotocol("h3");
    TlsSecurityForm form(tls, true);
    EXPECT_EQ(form.nextProtocol(), QStringLiteral("h3"));
    form.setNextProtocol(GetParam().text);
    const auto messages = messagesOf(form.validate(english()));
    // value() returns an empty string for an absent key, so an accepted text is one that has no
    // message under this field.
    EXPECT_EQ(messages.value(QStringLiteral("nextProtocol")), GetParam().accepted ? QString() : QStringLiteral("Invalid"));
    EXPECT_EQ(listOf(tls.nextprotocol()), GetParam().written);
}

// Names must match exactly, with no trimming or case folding: "http/1.1, h2" fails on " h2". The
// typed order is kept. A refusal covers the whole list, so "h2," leaves {"h3"} although its first
// name is good.
INSTANTIATE_TEST_SUITE_P(
    All, NextProtocolField,
    ::testing::Values(NextProtocolCase{"two", "http/1.1,h2", true, {"http/1.1", "h2"}},
                      NextProtocolCase{"all_three", "h3,h2,http/1.1", true, {"h3", "h2", "http/1.1"}},
                      NextProtocolCase{"empty_clears", "", true, {}},
                      NextProtocolCase{"space_after_comma", "http/1.1, h2", false, {"h3"}},
                      NextProtocolCase{"upper_case", "H2", false, {"h3"}},
                      NextProtocolCase{"trailing_comma", "h2,", false, {"h3"}},
                      NextProtocolCase{"unknown", "spdy/3", false, {"h3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With false as the second constructor argument the field takes no part in validation: its text is
// neither reported nor written.
TEST(TlsSecurityForm, WithoutTheNextProtocolFieldTheStoredListStays) {
    x::tls::TlsConfig tls;
    tls.add_nextprotocol("h3");
    TlsSecurityForm form(tls, false);
    form.setNextProtocol(QStringLiteral("not checked"));
    EXPECT_TRUE(form.validate(english()).isEmpty());
    EXPECT_EQ(listOf(tls.nextprotocol()), std::vector<std::string>{"h3"});
}

// Two digits make one byte, so the ten digits of "ABCDEF0123" become five bytes. "abc" fails for
// its odd length, "zz" for its digits and "ab cd" for the space.
TEST(TlsSecurityForm, Sha256IsHexadecimalStoredAsBytesAndShownInLowerCase) {
    const std::pair<QString, bool> cases[] = {
        {"ABCDEF0123", true}, {"abcdef0123", true}, {"abc", false}, {"zz", false}, {"ab cd", false}};
    for (const auto& [text, accepted] : cases) {
        SCOPED_TRACE(text.toStdString());
        x::tls::TlsConfig tls;
        tls.add_pinnedpeercertificatechainsha256("old");
        TlsSecurityForm form(tls, true);
        form.setSha256(text);
        EXPECT_EQ(messagesOf(form.validate(english())).value(QStringLiteral("sha256")),
                  accepted ? QString() : QStringLiteral("Invalid"));
        const std::string expected = accepted ? std::string("\xab\xcd\xef\x01\x23") : std::string("old");
        EXPECT_EQ(listOf(tls.pinnedpeercertificatechainsha256()), std::vector<std::string>{expected});
        if (accepted) {
            // A second form on the same message has only the stored bytes to go by, so this shows
            // the conversion back to text and not an echo of what was typed.
            EXPECT_EQ(TlsSecurityForm(tls, true).sha256(), QStringLiteral("abcdef0123"));
        }
    }
}

// The root CA field belongs to the first entry with inline data, here index 1, because the entry
// at index 0 holds only a path.
TEST(TlsSecurityForm, TheFieldsEditTheFirstPinAndCertificateAndKeepTheRest) {
    x::tls::TlsConfig tls;
    ASSERT_TRUE(parseText(R"(
        rootCas { certificateFilepath: "/etc/ca.pem" }
        rootCas { certificate: "PEM A" key: "K" }
        rootCas { certificate: "PEM B" }
        pinnedPeerCertificateChainSha256: "\x01\x02"
        pinnedPeerCertificateChainSha256: "\x03\x04"
    )", tls));
    TlsSecurityForm form(tls, true);
    EXPECT_EQ(form.rootCa(), QStringLiteral("PEM A"));
    EXPECT_EQ(form.sha256(), QStringLiteral("0102"));

    form.setRootCa(QStringLiteral("PEM C"));
    form.setSha256(QStringLiteral("0a0b"));
    ASSERT_TRUE(form.validate(english()).isEmpty());
    EXPECT_EQ(rootCasOf(tls), (std::vector<std::string>{"path:/etc/ca.pem", "PEM C", "PEM B"}));
    // The key survives because the certificate is replaced inside its entry and the entry itself
    // is not recreated.
    EXPECT_EQ(tls.rootcas(1).key(), "K");
    EXPECT_EQ(listOf(tls.pinnedpeercertificatechainsha256()), (std::vector<std::string>{"\x0a\x0b", "\x03\x04"}));

    // Emptied fields remove what they showed, once, however often the form is validated.
    form.setRootCa(QString());
    form.setSha256(QString());
    ASSERT_TRUE(form.validate(english()).isEmpty());
    // A second pass that looked again for the first certificate would take "PEM B" for the emptied
    // one and remove it too.
    ASSERT_TRUE(form.validate(english()).isEmpty());
    EXPECT_EQ(rootCasOf(tls), (std::vector<std::string>{"path:/etc/ca.pem", "PEM B"}));
    EXPECT_EQ(listOf(tls.pinnedpeercertificatechainsha256()), std::vector<std::string>{"\x03\x04"});

    // Once its entry has been removed the field no longer stands for a stored one, so new text is
    // appended and "PEM B" stays.
    form.setRootCa(QStringLiteral("PEM D"));
    ASSERT_TRUE(form.validate(english()).isEmpty());
    EXPECT_EQ(rootCasOf(tls), (std::vector<std::string>{"path:/etc/ca.pem", "PEM B", "PEM D"}));
}

TEST(TlsSecurityForm, ABinaryRootCaIsKeptUntilClearedOrReplaced) {
    // The explicit length is needed because of the zero byte at index 6; without it the string
    // would end after six bytes.
    const std::string der("\x30\x82\x01\x0a\xff\xfe\x00\x01", 8);
    const auto storedWithDer = [&] {
        x::tls::TlsConfig tls;
        tls.add_rootcas()->set_certificate(der);
        return tls;
    };
    x::tls::TlsConfig tls = storedWithDer();
    TlsSecurityForm form(tls, true);
    EXPECT_TRUE(form.isRootCaBinary());
    EXPECT_EQ(form.rootCa(), QString());
    EXPECT_FALSE(form.rootCaNote(english()).isEmpty());
    EXPECT_NE(form.rootCaNote(chinese()), form.rootCaNote(english()));
    // The root CA field shows empty text here, and validating after an unrelated edit must not
    // write that emptiness over the stored bytes.
    form.setServerName(QStringLiteral("other.example"));
    ASSERT_TRUE(form.validate(english()).isEmpty());
    EXPECT_EQ(rootCasOf(tls), std::vector<std::string>{der});

    form.setRootCa(QStringLiteral("PEM"));
    EXPECT_FALSE(form.isRootCaBinary());
    ASSERT_TRUE(form.validate(english()).isEmpty());
    EXPECT_EQ(rootCasOf(tls), std::vector<std::string>{"PEM"});

    x::tls::TlsConfig cleared = storedWithDer();
    TlsSecurityForm clearing(cleared, true);
    // The field already showed empty text, so it is the call to the setter, not a change in the
    // text, that counts as clearing.
    clearing.setRootCa(QString());
    ASSERT_TRUE(clearing.validate(english()).isEmpty());
    EXPECT_EQ(cleared.rootcas_size(), 0);

    x::tls::TlsConfig text;
    text.add_rootcas()->set_certificate("-----BEGIN CERTIFICATE-----");
    EXPECT_FALSE(TlsSecurityForm(text, true).isRootCaBinary());
    EXPECT_EQ(TlsSecurityForm(text, true).rootCaNote(english()), QString());
}

// An empty spiderX passes, while other text needs a leading slash. The fields are written
// independently: with "pk" and "index" the key becomes "pk" and spiderX stays "/stored".
TEST(RealitySecurityForm, PublicKeyIsRequiredAndSpiderXIsAPath) {
    struct Case {
        QString publicKey;
        QString spiderX;
        QMap<QString, QString> english;
    };
    const Case cases[] = {
        {"pk", "", {}},
        {"pk", "/index", {}},
        {"pk", "index", {{"spiderX", "Invalid"}}},
        {"", "/", {{"publicKey", "Empty"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.publicKey + QLatin1Char('|') + c.spiderX).toStdString());
        x::transport::security::reality::RealityConfig reality;
        reality.set_pbk("stored");
        reality.set_spiderx("/stored");
        RealitySecurityForm form(reality);
        form.setPublicKey(c.publicKey);
        form.setSpiderX(c.spiderX);
        EXPECT_EQ(messagesOf(form.validate(english())), c.english);
        EXPECT_EQ(reality.pbk(), c.english.contains("publicKey") ? "stored" : c.publicKey.toStdString());
        EXPECT_EQ(reality.spiderx(), c.english.contains("spiderX") ? "/stored" : c.spiderX.toStdString());
    }
    x::transport::security::reality::RealityConfig reality;
    RealitySecurityForm form(reality);
    EXPECT_EQ(messagesOf(form.validate(chinese())).value(QStringLiteral("publicKey")), QStringLiteral("空"));
}

} // namespace
} // namespace nodes::testing
