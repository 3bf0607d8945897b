/*
 * Feeds copied text through the import path and checks whether it ends as subscriptions, as stored
 * nodes or as a refusal. The two tables check the pure text functions alone: what link is kept and
 * what text counts as a subscription. The fixture tests queue the user's answers in
 * feedback.answers, call import, then read what was recorded: prompts, messages and results in
 * feedback, links in subscriptions.added, and the number of decode calls. Where nodes are stored,
 * the database is read back too. Answers have to be queued before import, since the prompts take
 * them while it runs.
 */
#include "ImportFixture.h"
#include "FailureText.h"
#include "SubscriptionLink.h"

#include "AppLocalizations.h"
#include "RunTask.h"
#include "TestSupport.h"
#include "HandlerUsability.h"
#include "UsabilityPool.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nodes::testing {
namespace {

// Links the development core decodes, and one it does not.
const QString kSocksA = QStringLiteral("socks://Ym9iOnB3@proxy.example:1081#a");
const QString kTrojanB = QStringLiteral("trojan://secret@t.example:443#b");
// Port 70000 is above 65535, the highest a TCP port can be, so the link looks right but cannot be
// decoded.
const QString kBadPort = QStringLiteral("trojan://secret@t.example:70000#bad");

// The name becomes part of the test's name, where GoogleTest takes just letters, digits and
// underscores.
struct LinkCase {
    const char* name;
    QString text;
    // No value means the text is refused; otherwise this is the exact link to be stored.
    std::optional<QString> stored;
};

class SubscriptionLinkCheck : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SubscriptionLinkCheck, StoresOnlyOneTrimmedHttpLineWithAHost) {
    EXPECT_EQ(cleanSubscriptionLink(GetParam().text), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    All, SubscriptionLinkCheck,
    ::testing::Values(
        LinkCase{"https", "https://sub.example/s?token=1", QString("https://sub.example/s?token=1")},
        LinkCase{"http_with_port", "http://10.0.0.1:8080/s", QString("http://10.0.0.1:8080/s")},
        LinkCase{"trailing_crlf", "https://sub.example/s\r\n", QString("https://sub.example/s")},
        LinkCase{"surrounding_spaces", "  \thttps://sub.example/s  ", QString("https://sub.example/s")},
        LinkCase{"first_line_only", "https://sub.example/a\nhttps://other.example/b", QString("https://sub.example/a")},
        LinkCase{"byte_order_mark", QString(QChar(0xFEFF)) + "https://sub.example/s", QString("https://sub.example/s")},
        LinkCase{"upper_case_scheme", "HTTPS://sub.example/s", QString("HTTPS://sub.example/s")},
        LinkCase{"empty", "", std::nullopt},
        LinkCase{"blank", " \r\n ", std::nullopt},
        LinkCase{"no_host", "http://", std::nullopt},
        LinkCase{"empty_host", "https:///path", std::nullopt},
        LinkCase{"file", "file:///etc/passwd", std::nullopt},
        LinkCase{"ftp", "ftp://sub.example/s", std::nullopt},
        LinkCase{"no_scheme", "sub.example/s", std::nullopt},
        LinkCase{"http_prefix_only", "httpsub.example", std::nullopt},
        LinkCase{"space_in_host", "http://a b.example/", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// White space and a byte order mark before the address are skipped, but the case of "http" counts.
// Text that answers false here goes to the node decoder instead.
TEST(ClipboardRouting, OnlyAnExactHttpBeginningIsASubscription) {
    struct Case {
        QString text;
        bool isSubscription;
    };
    const Case cases[] = {
        {"http://sub.example", true},
        {"https://sub.example", true},
        {"  https://sub.example", true},
        {QString(QChar(0xFEFF)) + "http://sub.example", true},
        {"HTTP://sub.example", false},
        {"Http://sub.example", false},
        {"vmess://abc", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The cases share one expectation, so the trace is what tells which text failed.
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isSubscriptionText(c.text), c.isSubscription);
    }
}

class NodeImportTest : public ImportFixture {};

TEST_F(NodeImportTest, SubscriptionWithoutRemarkTakesTheFirstFreeSubNameAndTheTrimmedLink) {
    // The gap matters: with 1, 2 and 10 taken the first free number is 3. Counting the rows would
    // give 4 and going on from the highest would give 11.
    for (const char* name : {"Sub 1", "Sub 2", "Sub 10"})
        engine::testing::runTask(m_repository->insertSubscription(
            db::SubscriptionsCompanion::insert(name, QStringLiteral("https://s.example/") + name, 0, 0)));
    feedback.answers = {std::nullopt};  // the remark prompt cancelled
    import(QStringLiteral("  https://sub.example/list?t=1\r\n"));
    EXPECT_EQ(feedback.prompts, QStringList{"Add a remark?"});
    ASSERT_EQ(subscriptions.added.size(), 1u);
    EXPECT_EQ(subscriptions.added[0].first, "Sub 3");
    EXPECT_EQ(subscriptions.added[0].second, "https://sub.example/list?t=1");
    // A subscription address is stored as it is; the core is not asked to decode it.
    EXPECT_EQ(decodeCalls(), 0);
}

TEST_F(NodeImportTest, SubscriptionTakesTheRemarkAndAnEmptyRemarkCountsAsCancelled) {
    feedback.answers = {QString("Work")};
    import(QStringLiteral("https://a.example/s"));
    // The answers are replaced before the second import, so this prompt gets an empty text rather
    // than a cancel.
    feedback.answers = {QString()};
    import(QStringLiteral("https://b.example/s"));
    ASSERT_EQ(subscriptions.added.size(), 2u);
    EXPECT_EQ(subscriptions.added[0], std::make_pair(QString("Work"), QString("https://a.example/s")));
    // The first import was named "Work", so no "Sub" number is taken yet.
    EXPECT_EQ(subscriptions.added[1].first, "Sub 1");
}

// Several addresses copied at once are each added, none dropped without a word; a line that is
// no address is counted in the result.
TEST_F(NodeImportTest, SeveralSubscriptionLinksAreEachAddedAndSkippedLinesCounted) {
    // With "Sub 1" taken, the three links get 2, 3 and 4: the names given earlier in the same
    // import have to count as taken too.
    engine::testing::runTask(m_repository->insertSubscription(
        db::SubscriptionsCompanion::insert("Sub 1", QStringLiteral("https://s.example/1"), 0, 0)));
    import(QStringLiteral("https://a.example/s\r\n\nhttps://b.example/s?t=2\nhttp://\nhttps://c.example/s\n"));
    EXPECT_TRUE(feedback.prompts.isEmpty()) << "no remark asked for each";
    const std::vector<std::pair<QString, QString>> expected = {{"Sub 2", "https://a.example/s"},
                                                               {"Sub 3", "https://b.example/s?t=2"},
                                                               {"Sub 4", "https://c.example/s"}};
    EXPECT_EQ(subscriptions.added, expected);
    EXPECT_EQ(feedback.messages,
              QStringList{"Added 3 subscriptions; 1 line is no subscription address and was skipped"});
    // With nothing skipped the second half of the sentence is left out altogether.
    EXPECT_EQ(subscriptionsAddedText(settings::AppLocalizations(settings::Language::zh), 2, 0), "已添加 2 个订阅");
    EXPECT_EQ(subscriptionsAddedText(settings::AppLocalizations(settings::Language::zh), 2, 3), "已添加 2 个订阅；3 行不是订阅地址，已跳过");
    EXPECT_EQ(decodeCalls(), 0);
}

TEST_F(NodeImportTest, HttpTextThatIsNoUrlIsRefusedBeforeAnyPrompt) {
    // All three begin with lower-case "http", so they are treated as meant for a subscription and
    // get the address message, not a decode result. The first has no host, the second no "://",
    // the third a space where the host belongs.
    for (const QString& text : {QStringLiteral("http://"), QStringLiteral("httpfoo bar"), QStringLiteral("http:// x")}) {
        SCOPED_TRACE(text.toStdString());
        // Cleared in each round, so that the comparison below sees the message of this text alone.
        feedback.messages.clear();
        import(text);
        EXPECT_EQ(feedback.messages, QStringList{invalidSubscriptionAddressText(kEnglish)});
    }
    EXPECT_TRUE(feedback.prompts.isEmpty());
    EXPECT_TRUE(subscriptions.added.empty());
    EXPECT_EQ(decodeCalls(), 0);
}

TEST_F(NodeImportTest, UpperCaseHttpGoesToTheDecoderNotToSubscriptions) {
    import(QStringLiteral("HTTP://sub.example/list"));
    EXPECT_TRUE(subscriptions.added.empty());
    EXPECT_EQ(decodeCalls(), 1);
    // The arguments are the stored and the failed count: no node stored, one line failed.
    EXPECT_EQ(feedback.results, QStringList{kEnglish.nodesImportResult(0, 1)});
    EXPECT_EQ(feedback.failedLines, QStringList{"HTTP://sub.example/list"});
}

TEST_F(NodeImportTest, ThreeLinksWithOneMalformedStoreTwoAndListTheFailedLine) {
    // The three lines end in different ways. The failed line must come back equal to kBadPort,
    // without the carriage return that followed it.
    feedback.answers = {QString("imports")};
    import(kSocksA + "\n" + kBadPort + "\r\n" + kTrojanB + "\n");
    EXPECT_EQ(feedback.prompts, QStringList{"Add to Group"});
    EXPECT_EQ(namesInGroup("imports"), (QStringList{"a", "b"}));
    EXPECT_EQ(feedback.results, QStringList{kEnglish.nodesImportResult(2, 1)});
    EXPECT_EQ(feedback.actions, QStringList{"Failed nodes"});
    EXPECT_EQ(feedback.failedLines, QStringList{kBadPort});
    EXPECT_GE(feedback.dismissals, 1);  // the progress message goes first
}

TEST_F(NodeImportTest, AnImportWithoutFailedLinesOffersNoFailedNodes) {
    feedback.answers = {QString("imports")};
    import(kSocksA + "\n" + kTrojanB);
    EXPECT_EQ(feedback.results, QStringList{kEnglish.nodesImportResult(2, 0)});
    // One empty entry, not an empty list: the result was shown once and carried no action.
    EXPECT_EQ(feedback.actions, QStringList{QString()});
}

TEST_F(NodeImportTest, NamesAreStoredWithoutBidirectionalMarks) {
    feedback.answers = {QString("imports")};
    import(QStringLiteral("trojan://secret@t.example:443#%E2%80%AEtxt.exe\n"
                          "socks://Ym9iOnB3@proxy.example:1081#a%E2%81%A6b%E2%81%A9"));
    // %E2%80%AE is U+202E, the right-to-left override, which could make "txt.exe" read as another
    // file type. %E2%81%A6 and %E2%81%A9 are the isolate marks U+2066 and U+2069. The visible
    // letters stay in their order.
    EXPECT_EQ(namesInGroup("imports"), (QStringList{"txt.exe", "ab"}));
    // Cleaned before the write, not only when read back.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT count(*) FROM outbound_handlers WHERE instr(config, x'e280ae') > 0 "
                                      "OR instr(config, x'e281a6') > 0")),
              0);
}

TEST_F(NodeImportTest, CancelledOrEmptyGroupPromptPutsTheNodesInDefault) {
    feedback.answers = {std::nullopt};
    import(kSocksA);
    feedback.answers = {QString()};
    import(kTrojanB);
    EXPECT_EQ(namesInGroup("default"), (QStringList{"a", "b"}));
    // Just "default" exists: the empty answer made no group with an empty name.
    EXPECT_EQ(groupCount(), 1);
}

TEST_F(NodeImportTest, NothingDecodedAsksNothingAndMakesNoGroup) {
    // Compared with the count before, so the test does not depend on which groups a new database
    // has.
    const std::int64_t groupsBefore = groupCount();
    import(kBadPort + "\nnot a link");
    EXPECT_TRUE(feedback.prompts.isEmpty());
    EXPECT_EQ(groupCount(), groupsBefore);
    EXPECT_TRUE(storedNodes().isEmpty());
    // Both lines count as failed, the bad port and the text that is no link.
    EXPECT_EQ(feedback.results, QStringList{kEnglish.nodesImportResult(0, 2)});
}

TEST_F(NodeImportTest, DecodeFailureShowsTheTenSecondMessageInEitherLanguageAndAddsNothing) {
    // From here on the core answers every decode with this error, so both rounds below fail in the
    // same way.
    m_stack->devcore().configure(QStringLiteral(R"({"decode": {"error": {"code": "INTERNAL", "message": "core down"}}})"));
    for (const auto language : {settings::Language::en, settings::Language::zh}) {
        feedback.language = language;
        feedback.messages.clear();
        feedback.durations.clear();
        import(kSocksA);
        const settings::AppLocalizations texts(language);
        // The core's own reason stays below the advice.
        EXPECT_EQ(feedback.messages,
                  QStringList{importFailedText(texts) + u'\n' + settings::failureDetailLabel(texts) + "core down"});
        // One duration in the list also shows that one message was given in this round.
        EXPECT_EQ(feedback.durations, std::vector{kImportFailureDuration});
    }
    EXPECT_TRUE(feedback.prompts.isEmpty());
    EXPECT_TRUE(feedback.results.isEmpty());
    EXPECT_TRUE(storedNodes().isEmpty());
}

// The second node is refused after the first was written: the import stores all or nothing.
TEST_F(NodeImportTest, FailedWriteShowsTheNodeListsErrorAndNoResult) {
    // The condition is false while the table is empty and true once it has a row. So the first
    // insert passes and the second aborts, which leaves something to roll back.
    execSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON outbound_handlers "
                           "WHEN (SELECT count(*) FROM outbound_handlers) >= 1 "
                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    import(kSocksA + "\n" + kTrojanB);
    EXPECT_TRUE(feedback.results.isEmpty()) << feedback.results.join(" | ").toStdString();
    // The write fails inside the node list, so its message arrives through the stack's messages
    // and not through the import's feedback.
    EXPECT_FALSE(m_stack->messages.shown.isEmpty()) << "the node list tells why the nodes were not stored";
    EXPECT_TRUE(storedNodes().isEmpty());
    EXPECT_EQ(queryInt(QStringLiteral("SELECT count(*) FROM outbound_handlers")), 0);
    // The links to the group are written along with the nodes and have to be rolled back with
    // them.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT count(*) FROM outbound_handler_group_relations")), 0);
}

TEST_F(NodeImportTest, TextAbove16MiBIsRefusedBeforeAnyCall) {
    // Counted in UTF-8: 6 million three-byte characters are 18 MB.
    import(QString(6 * 1000 * 1000, QChar(0x8282)));
    // 16 MiB are 16,777,216 bytes. The text has 6,000,000 characters, or 12,000,000 bytes in
    // UTF-16, and passes the limit only when measured as UTF-8.
    EXPECT_EQ(feedback.messages, QStringList{importTooLargeText(kEnglish)});
    EXPECT_EQ(decodeCalls(), 0);
    EXPECT_TRUE(feedback.prompts.isEmpty());
}

TEST_F(NodeImportTest, TenThousandLinksInOneAnswerAreAllStored) {
    QStringList lines;
    // The number goes into the password, the server name and the node name, so no two links are
    // equal.
    for (int i = 0; i < 10000; ++i)
        // Nothing listens at 127.0.0.1:1, so the country lookups that follow end at once.
        lines << QStringLiteral("trojan://password-%1-abcdefghijklmnopqrstuvwxyz@127.0.0.1:1"
                                "?sni=node%1.example.com&type=ws&path=%2Fws#node%1")
                     .arg(i);
    import(lines.join('\n'));
    EXPECT_EQ(feedback.results, QStringList{kEnglish.nodesImportResult(10000, 0)});
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM outbound_handlers")), 10000);
    // The country lookups of the new nodes go on after the import, each after a recheck whose
    // result is stored in batches: all of it ends before the rechecks go with the fixture. Under
    // AddressSanitizer on two busy cores the 10,000 rechecks take about a minute.
    const QList<db::OutboundHandler> stored = storedNodes();
    EXPECT_TRUE(engine::testing::processEventsUntil(
        [&] {
            // Sleeping work wakes by the fake clock, which stands still unless it is advanced, so
            // each look moves it on by 100 ms.
            m_fakeClock.advance(std::chrono::milliseconds(100));
            const bool rechecking = std::any_of(stored.begin(), stored.end(),
                                                [&](const auto& row) { return m_rechecks->isRechecking(row.id); });
            // All of these have to hold in the same look, because a lookup can pass from a recheck
            // to a sleep or to the pool between two looks.
            return !rechecking && m_fakeClock.sleeperCount() == 0 && m_pool->inFlight() == 0 && m_pool->waiting() == 0;
        },
        std::chrono::seconds(300)));
}

} // namespace
} // namespace nodes::testing
