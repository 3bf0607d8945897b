#include "SettingsFixture.h"

#include "AboutVersionLine.h"
#include "CoreComponents.h"
#include "DebugLogSection.h"
#include "LicenceTexts.h"
#include "OpenSourceLicensesPage.h"
#include "ProductLinks.h"
#include "SettingTile.h"
#include "ToggleSwitch.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace shell {
namespace {

class InformationPagesTest : public testing::SettingsFixture {
protected:
    // Fails on a widget that is missing or hidden, then drains events so that the click's posted
    // work is done when it returns.
    void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton);
        engine::testing::drainEvents();
    }
    OpenSourceLicensesPage* notice() { return shown<OpenSourceLicensesPage>(); }
    // Finds the dialog whether or not it is visible, so a null result means that none exists under
    // the root.
    QDialog* licenceDialog() { return root->findChild<QDialog*>("licenseDialog"); }
};

TEST_F(InformationPagesTest, CopyPutsExactlyTheAddressOnTheClipboardAndSaysSoForTwoSeconds) {
    showRoot(1000, "/setting/contactUs");
    click(shown<QToolButton>("copyEmail"));
    // Comparing the whole list shows that there was exactly one copy and nothing around the
    // address.
    EXPECT_EQ(clipboard.texts, QStringList{productLinks().supportEmail});
    EXPECT_EQ(clipboard.text(), QStringLiteral("support@ombrix.app"));
    EXPECT_EQ(snackBarText(), "Copied to clipboard");
    ASSERT_TRUE(snackBars.current());
    EXPECT_EQ(snackBars.current()->duration, 2s);
}

// A link that nothing on the desktop takes says so, rather than failing unseen.
TEST_F(InformationPagesTest, LinksOpenTheirAddressesAndOneThatCannotOpenSaysSo) {
    const struct {
        const char* location;
        const char* button;
        QUrl expected;
    } cases[] = {
        {"/setting/contactUs", "xLink", productLinks().socialProfile},
        {"/setting/contactUs", "telegramLink", productLinks().chatGroup},
        {"/setting/openSourceSoftwareNotice", "sourceCodeButton", productLinks().sourceRepository},
        // There is no store here: rating opens the web site.
        {"/setting/account", "aboutRate", productLinks().website},
        {"/setting/account", "aboutWebsite", productLinks().website},
        {"/setting/privacy", "privacyPolicyButton", productLinks().privacyPolicy()},
    };
    // The refused round repeats all the cases with the same expected address: the launcher is
    // asked in both rounds, and only the snack bar differs.
    for (const bool refuse : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.button << (refuse ? " refused" : ""));
            showRoot(1000, c.location);
            // The recorder keeps what earlier cases opened, and the comparison below expects a
            // list of one.
            urls.opened.clear();
            urls.refuse = refuse;
            click(shown<QWidget>(c.button));
            EXPECT_EQ(urls.opened, QList<QUrl>{c.expected});
            // An empty text stands for no snack bar, which is what a link that opened must leave.
            EXPECT_EQ(snackBarText(), refuse ? QStringLiteral("Cannot open ") + c.expected.toDisplayString() +
                                                   QStringLiteral(": no browser or mail program takes it")
                                             : QString());
            // The queue outlives the root, so a message left here would show up in the next case.
            snackBars.hideCurrent();
        }
    }
    EXPECT_EQ(productLinks().website, QUrl("https://ombrix.app"));
}

TEST_F(InformationPagesTest, ALicenceIsAPageUpTo600WideAndADialogAbove) {
    // The two sides of the boundary: 600 still gets the page and 601 is the first width with the
    // dialog.
    for (const int width : {600, 601}) {
        SCOPED_TRACE(width);
        showRoot(width, "/setting/openSourceSoftwareNotice");
        ASSERT_NE(notice(), nullptr);
        click(notice()->componentTiles().front());
        if (width == 600) {
            EXPECT_EQ(licenceDialog(), nullptr);
            ui::Page* page = root->navigator().currentPage();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->objectName(), "licensePage");
            EXPECT_EQ(page->findChild<QLabel*>("branchTitle")->text(), "v2ray-core");
            EXPECT_TRUE(page->findChild<QLabel*>("licenseText")->text().contains("MIT License"));
            click(page->findChild<QWidget*>("backButton"));
            EXPECT_NE(notice(), nullptr);
        } else {
            QDialog* dialog = licenceDialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->size(), QSize(500, 600));
            EXPECT_EQ(dialog->findChild<QLabel*>("licenseTitle")->text(), "v2ray-core");
            // A QPointer turns null when its object is deleted, which tells a destroyed dialog
            // from one that is only hidden.
            QPointer<QDialog> closing(dialog);
            click(dialog->findChild<QWidget*>("dialogClose"));
            // Deferred deletions are not delivered by ordinary event processing outside a running
            // event loop, so they are sent explicitly. Without this the dialog could still exist
            // at the check below.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(closing.isNull());
        }
    }
}

TEST_F(InformationPagesTest, AMissingLicenceShowsTheFailure) {
    // A folder that does not exist inside the test's own temporary one, so reading any licence
    // file must fail.
    licenceRoot = dir.filePath(QStringLiteral("nowhere"));
    showRoot(1000, "/setting/openSourceSoftwareNotice");
    click(notice()->componentTiles().front());
    EXPECT_EQ(licenceDialog(), nullptr);
    EXPECT_TRUE(snackBarText().startsWith("Failed to load the license: ")) << snackBarText().toStdString();
    // The message is meant for the user: it names the file that was looked for but no exception
    // type.
    EXPECT_FALSE(snackBarText().contains("Exception"));
    EXPECT_TRUE(snackBarText().contains("assets/oss/v2ray"));
    // A failure stays for four seconds, twice as long as the copy confirmation.
    EXPECT_EQ(snackBars.current()->duration, 4s);
}

TEST_F(InformationPagesTest, EveryLicenceRowHasAText) {
    showRoot(1000, "/setting/openSourceSoftwareNotice");
    const QList<CoreComponent>& components = coreComponents();
    // The sizes are compared before the loop because the rows are matched to the components by
    // index.
    ASSERT_EQ(notice()->componentTiles().size(), static_cast<std::size_t>(components.size()));
    for (qsizetype i = 0; i < components.size(); ++i) {
        SCOPED_TRACE(components.at(i).name.toStdString());
        EXPECT_EQ(notice()->componentTiles().at(static_cast<std::size_t>(i))->title(), components.at(i).name);
        // Read from Qt's resources under ":/". More than 200 characters after trimming means a
        // real text and not an empty or stub file.
        EXPECT_GT(readLicenceAsset(QStringLiteral(":/"), components.at(i).licenceAsset).trimmed().size(), 200);
    }
    const QList<ApplicationPackage> packages = applicationPackages();
    ASSERT_FALSE(packages.isEmpty());
    ASSERT_EQ(notice()->packageTiles().size(), static_cast<std::size_t>(packages.size()));
    for (const ApplicationPackage& package : packages) {
        SCOPED_TRACE(package.name.toStdString());
        EXPECT_FALSE(package.licence.trimmed().isEmpty());
    }
    click(notice()->packageTiles().front());
    ASSERT_NE(licenceDialog(), nullptr);
    EXPECT_EQ(licenceDialog()->findChild<QLabel*>("licenseTitle")->text(), packages.front().name);
    // The dialog shows the text after reflowLicence(), so comparing it with the raw licence would
    // fail wherever lines were joined.
    EXPECT_EQ(licenceDialog()->findChild<QLabel*>("licenseText")->text(), reflowLicence(packages.front().licence));
}

TEST_F(InformationPagesTest, TheVersionLineShowsTheBuildsValues) {
    showRoot(1000, "/setting/account");
    auto* line = shown<AboutVersionLine>();
    ASSERT_NE(line, nullptr);
    // The literals are joined when the test is compiled, so both macros have to expand to string
    // literals.
    EXPECT_EQ(line->text(), QStringLiteral("Version: " OMBRIX_EXPECTED_VERSION " (" OMBRIX_EXPECTED_BUILD ")"));
}

TEST_F(InformationPagesTest, UploadShowsItsProgressWhileTheUploadRuns) {
    // Stored before the root is built, so the page comes up with its switch on.
    settings->setEnableDebugLog(true);
    showRoot(1000, "/setting/debugLog");
    auto* page = shown<DebugLogSection>();
    ASSERT_NE(page, nullptr);
    auto* upload = shown<QPushButton>("debugLogUpload");
    EXPECT_EQ(upload->text(), "Upload");
    EXPECT_EQ(shown<QWidget>("busyIndicator"), nullptr);
    // The recorded upload suspends after reporting its start, which holds the page in its
    // uploading state for the checks that follow.
    click(upload);
    EXPECT_EQ(recordingDebugLogs.uploads, 1);
    EXPECT_TRUE(page->isUploading());
    // The label makes way for the indicator, so the button is kept by pointer and not found by its
    // text.
    EXPECT_TRUE(upload->text().isEmpty());
    QWidget* progress = shown<QWidget>("busyIndicator");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->size(), QSize(12, 12));
    click(upload);  // one upload at a time
    EXPECT_EQ(recordingDebugLogs.uploads, 1);

    // Resolving the promise lets the upload's coroutine go on to showUploading(false), and
    // draining events gives it the chance to run before the page is checked.
    recordingDebugLogs.finishUpload();
    engine::testing::drainEvents();
    EXPECT_FALSE(page->isUploading());
    EXPECT_EQ(upload->text(), "Upload");
    EXPECT_EQ(shown<QWidget>("busyIndicator"), nullptr);

    auto* toggle = shown<ui::ToggleSwitch>("debugLogSwitch");
    EXPECT_TRUE(toggle->isOn());
    click(toggle);
    EXPECT_FALSE(toggle->isOn());
    click(shown<QPushButton>("debugLogExport"));
    // Just the click is reported. The switch being on at the start came from the store and must
    // not count as a change.
    EXPECT_EQ(recordingDebugLogs.switches, QList<bool>{false});
    EXPECT_EQ(recordingDebugLogs.exports, 1);
}

TEST_F(InformationPagesTest, WithoutTheDebugLogOperationsItsControlsAreDisabled) {
    // The page gets a null pointer for the operations and must still show its controls, only
    // disabled.
    debugLogs = nullptr;
    showRoot(500, "/setting/debugLog");
    for (const char* control : {"debugLogSwitch", "debugLogUpload", "debugLogExport"}) {
        SCOPED_TRACE(control);
        QWidget* widget = shown<QWidget>(control);
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->isEnabled());
    }
}

} // namespace
} // namespace shell
