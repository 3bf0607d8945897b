/*
 * Checks the dialogs that a tap on a log row opens. Each test pushes records as the core would,
 * waits for their rows, taps one and reads the dialog's widgets by object name or shown title. The
 * kind of record decides the dialog: an entry without a problem offers quick rules, a failed one
 * shows its details, a rejection shows what was rejected. Rows are counted from kStatusRows, since
 * connecting writes the status rows first.
 */
#include "LogPageFixture.h"

#include "ConnectionLogList.h"
#include "DetailItems.h"
#include "LogDialogs.h"

#include "AppDatabase.h"
#include "Manager.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QLabel>
#include <QToolButton>

namespace logs::testing {
namespace {

using engine::testing::processEventsUntil;

// Returns the first item with this title, or null. Titles are compared as shown, so the tests rely
// on the page's English texts.
DetailItem* itemTitled(QDialog& dialog, const QString& title) {
    for (DetailItem* item : dialog.findChildren<DetailItem*>())
        if (item->title() == title) return item;
    return nullptr;
}

// An empty result can mean a dialog without a title label as well as one with an empty title.
QString titleOf(QDialog& dialog) {
    const auto* title = dialog.findChild<QLabel*>(QStringLiteral("dialogTitle"));
    return title ? title->text() : QString();
}

class LogDialogsTest : public LogPageTest {
protected:
    void SetUp() override {
        // The base sets up what the page and the connection need, so it has to run first.
        LogPageTest::SetUp();
        showPage();
        connect();
    }
    // The sniffed domain and the application path give the dialog more parts to offer than the
    // address alone.
    x::userlogger::UserLogMessage routeWithApp(std::uint32_t sid, const QString& dst, const QString& tag) {
        auto record = routeRecord(sid, dst, tag);
        record.mutable_routemessage()->set_sniffdomain("video.example.com");
        record.mutable_routemessage()->set_appid("C:\\Apps\\player.exe");
        return record;
    }
    // Reads the database itself, so a rule counts only once it is stored, whatever the dialog
    // shows.
    int storedDomains() {
        return static_cast<int>(engine::testing::runTask(db::AppDatabaseManagers(m_stack->database()).geoDomains().fetchAll()).size());
    }
};

TEST_F(LogDialogsTest, AnEntryWithoutAProblemOffersItsPartsAsRules) {
    // This destination can become neither a domain rule nor an IP rule, while the sniffed domain
    // can.
    push(routeWithApp(1, QStringLiteral("not an address"), QStringLiteral("direct")));
    settle(kStatusRows + 1);
    QDialog* dialog = tapRow(kStatusRows);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("quickRuleDialog"));
    EXPECT_EQ(titleOf(*dialog), QStringLiteral("Add to Proxy?"));
    EXPECT_EQ(dialog->findChild<DetailPair*>(QStringLiteral("detailNode")), nullptr) << "a direct entry has no node";
    for (const char* title : {"Address", "Sniff Domain", "App", "App Keyword"})
        EXPECT_TRUE(itemTitled(*dialog, QString::fromLatin1(title))) << title;

    DetailItem* address = itemTitled(*dialog, QStringLiteral("Address"));
    // The address is clicked first, so waiting for the second addition gives the first its time as
    // well. One stored domain then shows that only the sniffed one was added.
    address->addButton()->click();
    DetailItem* sniffed = itemTitled(*dialog, QStringLiteral("Sniff Domain"));
    sniffed->addButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return sniffed->isDone(); }));
    EXPECT_FALSE(sniffed->addButton()->isEnabled());
    EXPECT_EQ(storedDomains(), 1);
    EXPECT_FALSE(address->isDone()) << "an address that is neither a domain nor an IP adds nothing";
    EXPECT_TRUE(address->addButton()->isEnabled());
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for more additions";
}

TEST_F(LogDialogsTest, AVeryLongDestinationIsCutInTheRowAndWholeInTheDialog) {
    // 102,400 letters and the 12 characters of the ending. The row measures no more than 256 of
    // them, so what it keeps stays below 300, while the dialog gets all 102,412.
    const QString dst = QString(100 * 1024, QLatin1Char('a')) + QStringLiteral(".example.com");
    push(routeRecord(1, dst, QStringLiteral("direct")));
    settle(kStatusRows + 1);
    EXPECT_LT(m_page->list()->rowLayout(kStatusRows)->text.size(), 300);
    QDialog* dialog = tapRow(kStatusRows);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(itemTitled(*dialog, QStringLiteral("Address"))->value(), dst);
}

TEST_F(LogDialogsTest, AProblemOpensItsDetailsWithRulesUnlessTheCoreCannotMoveIt) {
    push(routeRecord(1, QStringLiteral("a.example.com"), QStringLiteral("12")));
    push(routeRecord(2, QStringLiteral("b.example.com"), QStringLiteral("12")));
    // Both sessions fail, but with different errors: the first is one that another route would not
    // cure, so its dialog offers no rules, the second an ordinary timeout.
    push(sessionEndRecord(1, QStringLiteral("XTLS rejected QUIC traffic"), 5, 7));
    push(sessionEndRecord(2, QStringLiteral("i/o timeout"), 100, 0));
    // The second error is pushed last, so once it has arrived the first is there too. The session
    // ends add no entries of their own; they complete the two that exist.
    ASSERT_TRUE(processEventsUntil([this] {
        const auto entries = itemsOf<ConnectionLogEntry>();
        return entries.size() == 2 && !entries[1].errorText.isEmpty();
    }));
    m_page->renderNow();

    // The cast gives null for another kind of dialog, so the assertion checks the kind as well.
    auto* unmovable = dynamic_cast<LogEntryDetails*>(tapRow(kStatusRows));
    ASSERT_TRUE(unmovable);
    EXPECT_FALSE(unmovable->offersRules());
    EXPECT_TRUE(titleOf(*unmovable).isEmpty());
    EXPECT_TRUE(unmovable->findChild<QLabel*>(QStringLiteral("problemMark")));
    EXPECT_EQ(unmovable->findChild<QLabel*>(QStringLiteral("detailError"))->text(), QStringLiteral("XTLS rejected QUIC traffic"));
    EXPECT_EQ(unmovable->findChild<QLabel*>(QStringLiteral("trafficUp"))->text(), QStringLiteral("5"));
    EXPECT_EQ(itemTitled(*unmovable, QStringLiteral("Address"))->addButton(), nullptr);
    // The first dialog is closed and given time to go, so that the next tap is answered by a new
    // one.
    unmovable->close();
    engine::testing::processEventsFor(std::chrono::milliseconds(20));

    auto* movable = dynamic_cast<LogEntryDetails*>(tapRow(kStatusRows + 1));
    ASSERT_TRUE(movable);
    // The offer is the other way round from the entry's own route: this one went through a node,
    // so it offers Direct, where a direct entry offers Proxy.
    EXPECT_EQ(titleOf(*movable), QStringLiteral("Add to Direct?"));
    EXPECT_NE(itemTitled(*movable, QStringLiteral("Address"))->addButton(), nullptr);
}

TEST_F(LogDialogsTest, AChainsNodeItemNamesEveryNode) {
    const std::int64_t first = storeNode(QStringLiteral("hk"));
    const std::int64_t second = storeNode(QStringLiteral("jp"));
    // The ids come from the database, so the tag is put together here, such as "1-2" for ids 1 and
    // 2.
    push(routeRecord(1, QStringLiteral("a.example.com"), QStringLiteral("%1-%2").arg(first).arg(second)));
    settle(kStatusRows + 1);
    QDialog* dialog = tapRow(kStatusRows);
    ASSERT_TRUE(dialog);
    auto* node = dialog->findChild<DetailPair*>(QStringLiteral("detailNode"));
    ASSERT_TRUE(node);
    // The names may arrive after the dialog has opened, so the value is awaited. On a timeout the
    // message shows what stood there instead.
    EXPECT_TRUE(processEventsUntil([node] { return node->value() == QString::fromUtf8("hk \u2192 jp"); })) << node->value().toStdString();
    // The proxy selector's stored name "代理" reads in the language shown.
    QStringList selectors;
    // Collecting every match also catches a selector shown twice, as the list must equal a single
    // "Proxy".
    for (const DetailPair* pair : dialog->findChildren<DetailPair*>())
        if (pair->title() == QStringLiteral("Selector")) selectors << pair->value();
    EXPECT_EQ(selectors, QStringList{QStringLiteral("Proxy")});
}

TEST_F(LogDialogsTest, ARejectRowOpensWhyAndWhatWasRejected) {
    auto record = rejectRecord(QStringLiteral("9.9.9.9"), QStringLiteral("ads.example.com"));
    record.mutable_rejectmessage()->set_appid("C:\\Apps\\tracker.exe");
    push(record);
    settle(kStatusRows + 1);
    QDialog* dialog = tapRow(kStatusRows);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("rejectDetails"));
    EXPECT_EQ(titleOf(*dialog), QStringLiteral("Reject"));
    // The rejected IP and the domain it belongs to are separate items, so neither stands in for
    // the other.
    EXPECT_EQ(itemTitled(*dialog, QStringLiteral("Address"))->value(), QStringLiteral("9.9.9.9"));
    EXPECT_EQ(itemTitled(*dialog, QStringLiteral("IP -> Domain"))->value(), QStringLiteral("ads.example.com"));
    // The keyword is the file name without its folder and ".exe".
    EXPECT_EQ(itemTitled(*dialog, QStringLiteral("App Keyword"))->value(), QStringLiteral("tracker"));
    // A rejection is only explained: none of its items has a button to add a rule.
    for (DetailItem* item : dialog->findChildren<DetailItem*>()) EXPECT_EQ(item->addButton(), nullptr);
}

} // namespace
} // namespace logs::testing
