#include "CapturedLog.h"
#include "Base64UrlPadded.h"
#include "DeepLink.h"
#include "DeepLinkHandler.h"
#include "DeepLinkSource.h"
#include "DeepLinkTexts.h"
#include "FetchedAddress.h"
#include "UrlSchemeRegistration.h"

#include "AppError.h"
#include "AppLocalizations.h"
#include "RunTask.h"
#include "SharedPromise.h"
#include "TestSupport.h"
#include "linux/DesktopEntryUrlSchemeRegistrar.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

using engine::testing::CapturedLog;
using namespace shell;
using engine::testing::runTask;

namespace {

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

TEST(Base64UrlPadded, AddsMissingPaddingAndDecodesUtf8) {
    // 16 bytes give 22 characters without padding.
    const QByteArray sixteen = "https://a.b/c/de";
    ASSERT_EQ(base64Url(sixteen).size(), 22);
    EXPECT_EQ(decodeBase64UrlPadded(base64Url(sixteen)), QString::fromLatin1(sixteen));
    EXPECT_EQ(decodeBase64UrlPadded(base64Url("ab")), QStringLiteral("ab"));           // length 3
    EXPECT_EQ(decodeBase64UrlPadded(base64Url("https://例子.com/订阅")), QStringLiteral("https://例子.com/订阅"));
}

TEST(Base64UrlPadded, RefusesWhatIsNotUrlSafeBase64OfUtf8) {
    // The last two are Base64 of Latin-1 "\xe9t\xe9" and of "\xff\xef": not UTF-8.
    for (const char* bad : {"aGVsbG8xA", "a+b/", "a b=", "éé==", "6XTp", "_-8"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(decodeBase64UrlPadded(QString::fromUtf8(bad)), engine::AppError);
    }
}

struct LinkCase {
    const char* name;
    QString link;
    DeepLinkAction expected;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class DeepLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DeepLinks, AreReadAsSpecified) { EXPECT_EQ(parseDeepLink(GetParam().link), GetParam().expected); }

QString addLink(const QByteArray& url, const QString& query = {}) {
    return QStringLiteral("ombrix://add/sub://") + base64Url(url) + query;
}

const QString kSub = QStringLiteral("https://sub.example.com/s?token=abc");

// An https address of exactly that many characters.
QString longAddress(qsizetype length) {
    const QString start = QStringLiteral("https://h.example/");
    return start + QString(length - start.size(), QLatin1Char('a'));
}

// A sign-in return link of exactly that many characters.
QString paddedLink(qsizetype length) {
    const QString start = QStringLiteral("ombrix://login-callback/?code=");
    return start + QString(length - start.size(), QLatin1Char('c'));
}

INSTANTIATE_TEST_SUITE_P(
    All, DeepLinks,
    ::testing::Values(
        LinkCase{"add_with_remarks", addLink(kSub.toUtf8(), QStringLiteral("?remarks=My+Sub%20%E4%B8%80")),
                 AddSubscriptionLink{QStringLiteral("My Sub 一"), kSub}},
        LinkCase{"add_without_remarks", addLink(kSub.toUtf8()), AddSubscriptionLink{QString(), kSub}},
        LinkCase{"add_non_ascii_address", addLink("https://例子.com/订阅"),
                 AddSubscriptionLink{QString(), QStringLiteral("https://例子.com/订阅")}},
        LinkCase{"add_last_remarks_wins", addLink(kSub.toUtf8(), QStringLiteral("?remarks=a&remarks=b")),
                 AddSubscriptionLink{QStringLiteral("b"), kSub}},
        LinkCase{"add_without_sub_prefix", QStringLiteral("ombrix://add/") + base64Url(kSub.toUtf8()),
                 IgnoredLink{QStringLiteral("add link without /sub://"), LinkRefusal::unknownRequest}},
        LinkCase{"add_file_address", addLink("file:///etc/passwd"),
                 IgnoredLink{QStringLiteral("subscription address is not http or https"), LinkRefusal::addressNotWeb}},
        LinkCase{"add_two_lines", addLink("https://a.example/x\nhttps://b.example/y"),
                 IgnoredLink{QStringLiteral("subscription address is not a single address"), LinkRefusal::addressNotSingle}},
        LinkCase{"add_nul_after_decoding", addLink(QByteArray("https://a.example/x\0y", 22)),
                 IgnoredLink{QStringLiteral("subscription address is not a single address"), LinkRefusal::addressNotSingle}},
        LinkCase{"add_without_host", addLink("https:///path"),
                 IgnoredLink{QStringLiteral("subscription address is not http or https"), LinkRefusal::addressNotWeb}},
        LinkCase{"add_name_without_controls",
                 addLink(kSub.toUtf8(), QStringLiteral("?remarks=%1B%5B31mRed%07%0A")),
                 AddSubscriptionLink{QStringLiteral("[31mRed"), kSub}},
        LinkCase{"add_name_without_bidi_marks",
                 addLink(kSub.toUtf8(), QStringLiteral("?remarks=%E2%80%AEgpj.exe%E2%81%A6A%E2%80%8E")),
                 AddSubscriptionLink{QStringLiteral("gpj.exeA"), kSub}},
        LinkCase{"add_long_name_cut_before_a_space",
                 addLink(kSub.toUtf8(), QStringLiteral("?remarks=") + QString(255, QLatin1Char('a')) +
                                            QStringLiteral("+b")),
                 AddSubscriptionLink{QString(255, QLatin1Char('a')), kSub}},
        LinkCase{"add_long_name_cut_before_a_pair",
                 addLink(kSub.toUtf8(), QStringLiteral("?remarks=") + QString(255, QLatin1Char('a')) +
                                            QStringLiteral("%F0%9F%98%80")),
                 AddSubscriptionLink{QString(255, QLatin1Char('a')), kSub}},
        LinkCase{"add_address_with_bidi_override", addLink("https://h.example/\xe2\x80\xaetxt.exe"),
                 IgnoredLink{QStringLiteral("subscription address is not a single address"), LinkRefusal::addressNotSingle}},
        LinkCase{"install_config", QStringLiteral("ombrix://install-config?url=http%3A%2F%2Fh.example%2Fs&name=N"),
                 AddSubscriptionLink{QStringLiteral("N"), QStringLiteral("http://h.example/s")}},
        LinkCase{"install_config_encoded_twice",
                 QStringLiteral("ombrix://install-config/?url=https%253A%252F%252Fh.example%252Fs%253Fk%253D1"
                                "&name=%25E4%25B8%2580"),
                 AddSubscriptionLink{QStringLiteral("一"), QStringLiteral("https://h.example/s?k=1")}},
        LinkCase{"install_config_address_with_bidi_isolate",
                 QStringLiteral("ombrix://install-config?url=https%3A%2F%2Fh.example%2F%E2%81%A7s"),
                 IgnoredLink{QStringLiteral("subscription address is not a single address"), LinkRefusal::addressNotSingle}},
        LinkCase{"install_config_without_url", QStringLiteral("ombrix://install-config?name=N"),
                 IgnoredLink{QStringLiteral("install-config link without url"), LinkRefusal::addressMissing}},
        LinkCase{"install_config_javascript",
                 QStringLiteral("ombrix://install-config?url=javascript%3Aalert(1)"),
                 IgnoredLink{QStringLiteral("subscription address is not http or https"), LinkRefusal::addressNotWeb}},
        LinkCase{"install_config_address_too_long",
                 QStringLiteral("ombrix://install-config?url=https://h.example/") + QString(9000, QLatin1Char('a')),
                 IgnoredLink{QStringLiteral("subscription address too long"), LinkRefusal::addressTooLong}},
        // The limits themselves: exactly 8 KiB of address passes, one character more does not.
        LinkCase{"add_address_of_exactly_8_kib", addLink(longAddress(kMaxSubscriptionUrlLength).toUtf8()),
                 AddSubscriptionLink{QString(), longAddress(kMaxSubscriptionUrlLength)}},
        LinkCase{"add_address_one_past_8_kib", addLink(longAddress(kMaxSubscriptionUrlLength + 1).toUtf8()),
                 IgnoredLink{QStringLiteral("subscription address too long"), LinkRefusal::addressTooLong}},
        LinkCase{"install_config_address_of_exactly_8_kib",
                 QStringLiteral("ombrix://install-config?url=") + longAddress(kMaxSubscriptionUrlLength),
                 AddSubscriptionLink{QString(), longAddress(kMaxSubscriptionUrlLength)}},
        LinkCase{"install_config_address_one_past_8_kib",
                 QStringLiteral("ombrix://install-config?url=") + longAddress(kMaxSubscriptionUrlLength + 1),
                 IgnoredLink{QStringLiteral("subscription address too long"), LinkRefusal::addressTooLong}},
        LinkCase{"whole_link_of_exactly_16_kib", paddedLink(kMaxLinkLength), LoginCallbackLink{paddedLink(kMaxLinkLength)}},
        LinkCase{"whole_link_one_past_16_kib", paddedLink(kMaxLinkLength + 1), IgnoredLink{QStringLiteral("link too long"), LinkRefusal::linkTooLong}},
        LinkCase{"login_callback", QStringLiteral("ombrix://login-callback/?code=SECRET"),
                 LoginCallbackLink{QStringLiteral("ombrix://login-callback/?code=SECRET")}},
        LinkCase{"other_host", QStringLiteral("ombrix://open?x=1"), IgnoredLink{QStringLiteral("unknown link host"), LinkRefusal::unknownRequest}},
        LinkCase{"other_scheme", QStringLiteral("https://add/sub://aGk"), IgnoredLink{QStringLiteral("not an ombrix link")}},
        LinkCase{"scheme_with_a_query", QStringLiteral("ombrix:add?x=1&y=ombrix://add/sub://aGk"),
                 IgnoredLink{QStringLiteral("not an ombrix link")}},
        LinkCase{"whole_link_too_long", QStringLiteral("ombrix://add/sub://") + QString(20000, QLatin1Char('A')),
                 IgnoredLink{QStringLiteral("link too long"), LinkRefusal::linkTooLong}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeepLink, TheSchemeAndHostAreReadWithoutRegardToCase) {
    const QString payload = QStringLiteral("/sub://") + base64Url(kSub.toUtf8()) + QStringLiteral("?remarks=R");
    const QString install = QStringLiteral("?url=http%3A%2F%2Fh.example%2Fs&name=N");
    const std::pair<QString, DeepLinkAction> cases[] = {
        {QStringLiteral("OMBRIX://add") + payload, AddSubscriptionLink{QStringLiteral("R"), kSub}},
        {QStringLiteral("Ombrix://Add") + payload, AddSubscriptionLink{QStringLiteral("R"), kSub}},
        {QStringLiteral("Ombrix://install-config") + install,
         AddSubscriptionLink{QStringLiteral("N"), QStringLiteral("http://h.example/s")}},
        {QStringLiteral("oMbRiX://INSTALL-CONFIG") + install,
         AddSubscriptionLink{QStringLiteral("N"), QStringLiteral("http://h.example/s")}},
        {QStringLiteral("OMBRIX://Login-Callback/?code=c"), LoginCallbackLink{QStringLiteral("OMBRIX://Login-Callback/?code=c")}},
        {QStringLiteral("OMBRIXX://add") + payload, IgnoredLink{QStringLiteral("not an ombrix link")}},
    };
    for (const auto& [link, expected] : cases) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_EQ(parseDeepLink(link), expected);
    }
}

TEST(DeepLink, UndecodablePayloadsFailTheLink) {
    for (const QString& link : {QStringLiteral("ombrix://add/sub://aGVsbG8xA"),  // length 1 modulo 4
                                QStringLiteral("ombrix://install-config?url=https%3A%2F%2Fh%ZZ"),
                                QStringLiteral("ombrix://install-config?url=%25C3%2528"),  // not UTF-8 on the second decode
                                addLink("https://h.example/caf\xe9")}) {                    // Base64 of Latin-1
        SCOPED_TRACE(link.toStdString());
        EXPECT_THROW(parseDeepLink(link), engine::AppError);
    }
}

TEST(DeepLink, LogFormKeepsOnlySchemeAndHost) {
    EXPECT_EQ(describeLinkForLog(QStringLiteral("ombrix://login-callback/?code=SECRET")),
              QStringLiteral("ombrix://login-callback"));
    EXPECT_EQ(describeLinkForLog(QStringLiteral("ombrix://ADD/sub://x?remarks=y")), QStringLiteral("ombrix://add"));
    // Without "//" after its scheme, the first "://" comes after the query.
    EXPECT_EQ(describeLinkForLog(QStringLiteral("ombrix:login-callback?code=SECRET&next=https://h.example/")),
              QStringLiteral("(not a link)"));
    EXPECT_EQ(describeLinkForLog(QStringLiteral("ombrix:/x#code=SECRET://")), QStringLiteral("(not a link)"));
}

struct FakeShell final : SubscriptionLinkTarget, SubscriptionLinkConfirmation, SignInCallbackTarget, DeepLinkNotices {
    void linkRefused(LinkRefusal why) override { refusals.push_back(why); }
    std::vector<LinkRefusal> refusals;
    void addSubscription(const QString& name, const QString& url) override { added << name + QLatin1Char('|') + url; }
    QCoro::Task<bool> confirmAddSubscription(const QString& name, const QString& url) override {
        asked << name + QLatin1Char('|') + url;
        if (gate) co_return co_await gate->wait();
        co_return answer;
    }
    bool isSignInPending() const override { return signInPending; }
    void completeSignIn(const QString& link) override { callbacks << link; }

    QStringList added, asked, callbacks;
    bool answer = true;
    bool signInPending = false;
    engine::SharedPromise<bool>* gate = nullptr;
};

class DeepLinkHandlerTest : public ::testing::Test {
protected:
    FakeShell shell;
    DeepLinkHandler handler{shell, shell, shell, shell};
};

TEST_F(DeepLinkHandlerTest, ASubscriptionIsAddedOnlyAfterConfirmation) {
    runTask(handler.handleDeepLink(addLink(kSub.toUtf8(), QStringLiteral("?remarks=Work"))));
    EXPECT_EQ(shell.asked, QStringList{QStringLiteral("Work|") + kSub});
    EXPECT_EQ(shell.added, QStringList{QStringLiteral("Work|") + kSub});

    shell.answer = false;
    runTask(handler.handleDeepLink(QStringLiteral("ombrix://install-config?url=https%3A%2F%2Fother.example%2F")));
    EXPECT_EQ(shell.asked.size(), 2);
    EXPECT_EQ(shell.added.size(), 1);
}

TEST_F(DeepLinkHandlerTest, RefusedAndBrokenLinksAskNothingAndSayWhy) {
    runTask(handler.handleDeepLink(addLink("ftp://files.example/sub")));
    runTask(handler.handleDeepLink(QStringLiteral("ombrix://add/sub://aGVsbG8xA")));
    runTask(handler.handleDeepLink(QStringLiteral("ombrix://add/other")));
    runTask(handler.handleDeepLink(addLink("file:///etc/passwd")));
    runTask(handler.handleDeepLink(QStringLiteral("ombrix://install-config?url=https%3A%2F%2Fh.example%2F%0Ax")));
    runTask(handler.handleDeepLink(QStringLiteral("https://not.ours.example/")));
    EXPECT_TRUE(shell.asked.isEmpty());
    EXPECT_TRUE(shell.added.isEmpty());
    EXPECT_EQ(shell.refusals, (std::vector<LinkRefusal>{LinkRefusal::addressNotWeb, LinkRefusal::undecodable,
                                                         LinkRefusal::unknownRequest, LinkRefusal::addressNotWeb,
                                                         LinkRefusal::addressNotSingle}))
        << "a link that is not ours says nothing";
}

TEST(DeepLinkTexts, EachRefusalSaysWhyInBothLanguages) {
    const settings::AppLocalizations en(settings::Language::en), zh(settings::Language::zh);
    QStringList seen;
    for (const auto why : {LinkRefusal::unknownRequest, LinkRefusal::addressMissing, LinkRefusal::addressNotSingle, LinkRefusal::addressNotWeb,
                           LinkRefusal::addressTooLong, LinkRefusal::linkTooLong, LinkRefusal::undecodable}) {
        const QString english = linkRefusedText(why, en), chinese = linkRefusedText(why, zh);
        EXPECT_FALSE(seen.contains(english)) << english.toStdString();
        EXPECT_TRUE(english.startsWith("The link was not used")) << english.toStdString();
        EXPECT_TRUE(chinese.startsWith("未使用此链接")) << chinese.toStdString();
        seen << english;
    }
}

TEST_F(DeepLinkHandlerTest, LoginCallbackCountsOnlyWhileASignInIsPendingAndItsCodeIsNeverLogged) {
    CapturedLog log;
    const QString link = QStringLiteral("ombrix://login-callback/?code=oauth-code-4711");
    runTask(handler.handleDeepLink(link));
    EXPECT_TRUE(shell.callbacks.isEmpty());
    shell.signInPending = true;
    runTask(handler.handleDeepLink(link));
    EXPECT_EQ(shell.callbacks, QStringList{link});
    EXPECT_EQ(log.text().find("oauth-code-4711"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("ombrix://login-callback"), std::string::npos) << log.text();
}

TEST(DeepLinkSource, LinksWaitForTheListenerAndAreHandledOneAtATime) {
    DeepLinkSource source;
    source.push(QStringLiteral("first"));
    source.push(QStringLiteral("second"));
    EXPECT_EQ(source.pendingCount(), 2u);

    QStringList started;
    engine::SharedPromise<> firstDone;
    auto sub = source.listen([&](QString link) -> QCoro::Task<> {
        started << link;
        if (link == QLatin1String("first")) co_await firstDone.wait();
    });
    EXPECT_EQ(started, QStringList{"first"});  // the second waits for the first
    source.push(QStringLiteral("third"));
    firstDone.setValue();
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return started.size() == 3; }));
    EXPECT_EQ(started, (QStringList{"first", "second", "third"}));

    sub.reset();
    source.push(QStringLiteral("later"));
    engine::testing::drainEvents();
    EXPECT_EQ(started.size(), 3);
    EXPECT_EQ(source.pendingCount(), 1u);
}

// Links handled by a shell whose confirmation stays open until the test answers.
class GatedDeepLinks : public ::testing::Test {
protected:
    GatedDeepLinks() { shell.gate = &answer; }

    FakeShell shell;
    engine::SharedPromise<bool> answer;
    DeepLinkHandler handler{shell, shell, shell, shell};
    DeepLinkSource source;
    engine::Subscription sub =
        source.listen([this](QString link) { return handler.handleDeepLink(std::move(link)); });
};

// A page that sends one link many times asks once: a link the same as one that waits or is being
// handled is dropped; a link that comes after it was handled counts again.
TEST_F(GatedDeepLinks, TheSameLinkWhileItWaitsOrIsHandledCountsOnce) {
    const QString link = addLink("https://one.example/");
    for (int i = 0; i < 200; ++i) source.push(link);
    source.push(addLink("https://two.example/"));
    source.push(link);
    EXPECT_EQ(source.pendingCount(), 1u);
    answer.setValue(true);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return shell.asked.size() == 2; }));
    engine::testing::drainEvents();
    EXPECT_EQ(shell.asked, (QStringList{"|https://one.example/", "|https://two.example/"}));
    source.push(link);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return shell.asked.size() == 3; }));
}

TEST_F(GatedDeepLinks, AConfirmationLeftOpenHoldsBackTheNextLink) {
    source.push(addLink("https://one.example/"));
    source.push(addLink("https://two.example/"));
    EXPECT_EQ(shell.asked.size(), 1);
    answer.setValue(true);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return shell.asked.size() == 2; }));
    EXPECT_EQ(shell.added.size(), 2);
}

// The desktop entry's own text is the platform module's to test; here, who registers.
TEST(UrlScheme, OnlyANonAdministratorRunRegistersTheScheme) {
    QTemporaryDir dir;
    platform::linux::DesktopEntryUrlSchemeRegistrar registrar(dir.filePath(QStringLiteral("data")),
                                                              dir.filePath(QStringLiteral("config")),
                                                              QStringLiteral("Ombrix"));
    EXPECT_FALSE(registerUrlScheme(registrar, QStringLiteral("/opt/ombrix/ombrix"), true));
    EXPECT_FALSE(QFile::exists(registrar.desktopFilePath(QStringLiteral("ombrix"))));
    EXPECT_TRUE(registerUrlScheme(registrar, QStringLiteral("/opt/ombrix/ombrix"), false));
    EXPECT_TRUE(QFile::exists(registrar.desktopFilePath(QStringLiteral("ombrix"))));
    EXPECT_TRUE(QFile::exists(registrar.mimeAppsPath()));
}

} // namespace

namespace {

TEST(FetchedAddress, SetsTheHostApartInBothFormsAndWhatStandsBeforeTheAt) {
    const struct {
        const char* name;
        QString url;
        shell::FetchedAddress expected;
    } cases[] = {
        {"plain", "https://sub.example.com/s?token=abc", {"sub.example.com", "sub.example.com", ""}},
        {"cyrillic look-alike", QString::fromUtf8("http://\xd1\x80\xd0\xb0\xd1\x83\xd1\x80\xd0\xb0l.example/sub"),
         {QString::fromUtf8("\xd1\x80\xd0\xb0\xd1\x83\xd1\x80\xd0\xb0l.example"), "xn--l-7sba6dbr.example", ""}},
        {"chinese", "https://例子.com/订阅", {"例子.com", "xn--fsqu00a.com", ""}},
        {"user info like an address", "http://127.0.0.1:18381@evil.example/sub", {"evil.example", "evil.example", "127.0.0.1:18381"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = shell::fetchedAddressOf(c.url);
        EXPECT_EQ(got.host, c.expected.host) << got.host.toStdString();
        EXPECT_EQ(got.asciiHost, c.expected.asciiHost) << got.asciiHost.toStdString();
        EXPECT_EQ(got.userInfo, c.expected.userInfo) << got.userInfo.toStdString();
    }
}

} // namespace
