/*
 * Drives the add-entry and add-app dialogs as a user would: text goes into the field, the add
 * button or Return is pressed, and the test looks at whether the dialog closed, what message it
 * shows and which parsed entries it holds. A dialog gives its entries as an optional value, which
 * is absent after a refused add and present once the add was accepted. Checks follow the click
 * with no wait between, so parsing, the message and the closing must be done within the click
 * itself.
 */
#include "AddAppDialog.h"
#include "AddEntryDialog.h"

#include "CidrText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace routing {
namespace {

// Messages and hints are compared word for word, so the language is fixed here instead of being
// taken from the system.
const settings::AppLocalizations kEnglish(settings::Language::en);

// Finds the button by its object name, which both dialogs share, so one helper serves either of
// them. A rename in a dialog must be matched here.
void pressAdd(QDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("entryDialogAdd")), Qt::LeftButton);
}

struct IpCase {
    const char* name;
    QString text;
    // Also picks which of the next two fields is checked: message when false, ranges when true.
    bool closes;
    QString message;       // under the field while it stays open
    QStringList ranges;   // shown as the editor shows them, when it closes
};

class AddEntryDialogIp : public ::testing::TestWithParam<IpCase> {};

TEST_P(AddEntryDialogIp, ChecksEveryLineBeforeClosing) {
    const IpCase& c = GetParam();
    AddEntryDialog dialog(false, kEnglish);
    dialog.show();
    dialog.ipField()->setPlainText(c.text);
    pressAdd(dialog);
    // A dialog that has not been closed already reports Rejected, so the result alone cannot tell
    // an open dialog from a cancelled one. The visibility check after it settles that.
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.closes);
    EXPECT_EQ(dialog.isVisible(), !c.closes);
    if (!c.closes) {
        // An empty expected message means the label is hidden, not merely blank: adding from an
        // empty field is turned down silently.
        EXPECT_EQ(dialog.message()->isVisible(), !c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(dialog.message()->text(), c.message);
        }
        EXPECT_FALSE(dialog.cidrs());
        return;
    }
    const auto cidrs = dialog.cidrs();
    // Stops the test here because the loop dereferences the value. For only_line_feeds the value
    // is present and its list is empty, which differs from the absent value of a refused add.
    ASSERT_TRUE(cidrs);
    QStringList shown;
    for (const auto& cidr : *cidrs) shown << cidrToText(cidr);
    EXPECT_EQ(shown, c.ranges);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AddEntryDialogIp,
    ::testing::Values(
        // One bad line among good ones is named, so the user can find it.
        IpCase{"address_then_junk", "10.0.0.1\nnot-an-ip", false,
               "1 line was not added; correct and try again:\nnot-an-ip (Invalid IP)", {}},
        IpCase{"junk_alone", "\nnot-an-ip\n", false, "Invalid IP", {}},
        IpCase{"prefix_too_long", "10.0.0.0/33", false, "Invalid CIDR", {}},
        IpCase{"two_slashes", "1.2.3.4/24/5", false, "Invalid CIDR", {}},
        IpCase{"spaces_around", " 10.0.0.1", false, "Invalid IP", {}},
        IpCase{"empty_field", "", false, "", {}},
        IpCase{"only_line_feeds", "\n\n", true, "", {}},
        IpCase{"every_bad_line_named", "10.0.0.1\nnot-an-ip\n10.0.0.0/33\n::1", false,
               "2 lines were not added; correct and try again:\nnot-an-ip (Invalid IP)\n10.0.0.0/33 (Invalid CIDR)", {}},
        IpCase{"mixed_with_gaps", "10.0.0.1\n\n10.0.0.0/24\n::1\n2001:db8::/32", true, "",
               {"10.0.0.1", "10.0.0.0/24", "::1", "2001:db8::/32"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The order is more than looks: the steps below choose by index, so 1 has to be the regular
// expression and 2 the root domain.
TEST(AddEntryDialogDomain, OffersTheTypesInEnumerationOrderAndClosesWithTheChosenOne) {
    AddEntryDialog dialog(true, kEnglish);
    dialog.show();
    QStringList types;
    for (int i = 0; i < dialog.typeBox()->count(); ++i) types << dialog.typeBox()->itemText(i);
    EXPECT_EQ(types, (QStringList{"Keyword", "Regular Expression", "Root Domain", "Exact"}));
    EXPECT_EQ(dialog.typeBox()->currentText(), QStringLiteral("Keyword"));

    pressAdd(dialog);  // empty: nothing happens
    EXPECT_TRUE(dialog.isVisible());

    dialog.typeBox()->setCurrentIndex(1);
    // The group is not closed, so this text is no valid regular expression, though it would pass
    // as ordinary characters.
    dialog.domainField()->setText(QStringLiteral("(unclosed"));
    pressAdd(dialog);
    EXPECT_TRUE(dialog.isVisible()) << "a regex the core would refuse stays in the dialog";
    EXPECT_TRUE(dialog.message()->isVisible());

    // The same dialog goes on after the refusal: a new type and text are enough, with no reset
    // between.
    dialog.typeBox()->setCurrentIndex(2);
    dialog.domainField()->setText(QStringLiteral("example.com"));
    pressAdd(dialog);
    ASSERT_TRUE(dialog.domains());
    ASSERT_EQ(dialog.domains()->size(), 1);
    EXPECT_EQ(dialog.domains()->front().type(), x::common::geo::Domain::RootDomain);
    EXPECT_EQ(dialog.domains()->front().value(), "example.com");
}

// Enter in the one-line field adds as the button does; in the IP lines it starts a new line.
TEST(AddEntryDialogDomain, EnterInTheFieldAddsAndEnterInTheIpLinesDoesNot) {
    AddEntryDialog domains(true, kEnglish);
    domains.show();
    domains.domainField()->setText(QStringLiteral("example.org"));
    domains.domainField()->setFocus();
    QTest::keyClick(domains.domainField(), Qt::Key_Return);
    ASSERT_TRUE(domains.domains());
    // value(0) gives a default entry when the list is empty, so that case fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(domains.domains()->value(0).value(), "example.org");
    EXPECT_FALSE(domains.isVisible());

    AddEntryDialog ips(false, kEnglish);
    ips.show();
    auto* lines = ips.findChild<QPlainTextEdit*>();
    ASSERT_NE(lines, nullptr);
    lines->setFocus();
    QTest::keyClicks(lines, QStringLiteral("10.0.0.0/8"));
    QTest::keyClick(lines, Qt::Key_Return);
    EXPECT_TRUE(ips.isVisible());
    // The trailing line feed proves that Return reached the field as text and was not just
    // ignored.
    EXPECT_EQ(lines->toPlainText(), QStringLiteral("10.0.0.0/8\n"));
}

TEST(AddAppDialogTest, HintFollowsTheTypeAndAnEmptyFieldAddsNothing) {
    AddAppDialog dialog(kEnglish);
    dialog.show();
    EXPECT_EQ(dialog.field()->placeholderText(), QStringLiteral("chrome"));
    dialog.typeBox()->setCurrentIndex(2);
    EXPECT_EQ(dialog.field()->placeholderText(), QStringLiteral("C:\\Program Files\\Docker\\Docker\\Docker Desktop.exe"));
    // The hint is on display but the field is empty, so the hint must not be taken as an entry.
    pressAdd(dialog);
    EXPECT_TRUE(dialog.isVisible());

    dialog.typeBox()->setCurrentIndex(1);
    dialog.field()->setText(QStringLiteral("C:\\Tools"));
    pressAdd(dialog);
    ASSERT_TRUE(dialog.appIds());
    ASSERT_EQ(dialog.appIds()->size(), 1);
    EXPECT_EQ(dialog.appIds()->front().type(), x::AppId::Prefix);
    EXPECT_EQ(dialog.appIds()->front().value(), "C:\\Tools");
    EXPECT_FALSE(dialog.isVisible());
}

// A paste goes into the field as a paste does (insert), far past the field's usual 32,767
// characters; every line is an entry.
TEST(AddEntryDialogDomain, APastedListAddsOneEntryPerLineAndNoneIsLost) {
    AddEntryDialog dialog(true, kEnglish);
    dialog.show();
    QStringList pasted;
    for (int i = 0; i < 10'000; ++i) pasted << QStringLiteral("host%1.example.com").arg(i);
    // The text is about 219,000 characters long. It mixes line ends on purpose: host0 would keep a
    // carriage return if lines were cut at line feeds alone, and the final line feed must not
    // count as entry 10,001.
    dialog.domainField()->insert(pasted.join(QStringLiteral("\r\n")) + QStringLiteral("\n"));
    pressAdd(dialog);
    ASSERT_TRUE(dialog.domains());
    ASSERT_EQ(dialog.domains()->size(), 10'000);
    EXPECT_EQ(dialog.domains()->front().value(), "host0.example.com");
    EXPECT_EQ(dialog.domains()->back().value(), "host9999.example.com");
}

TEST(AddEntryDialogDomain, RefusedLinesAreEachNamedAndNothingIsAdded) {
    AddEntryDialog dialog(true, kEnglish);
    dialog.show();
    // The zero width space is not reported as a space but as a control character. Naming the line
    // matters most here, since the character cannot be seen.
    dialog.domainField()->insert(QString::fromUtf8("a.example\nbad domain\nb.example\nzero\u200bwidth.example\n"));
    pressAdd(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.domains());
    EXPECT_EQ(dialog.message()->text(),
              QString::fromUtf8("2 lines were not added; correct and try again:\n"
                                "bad domain (An entry cannot contain spaces)\n"
                                "zero\u200bwidth.example (An entry cannot contain control characters)"));
}

TEST(AddAppDialogTest, APastedListAddsOneAppPerLineAndRefusesControlCharacters) {
    AddAppDialog dialog(kEnglish);
    dialog.show();
    // Blank lines are skipped, so two entries remain. The space inside "Program Files" is
    // accepted, unlike a space in a domain.
    dialog.field()->insert(QStringLiteral("chrome\nC:\\Program Files\\Docker\n\n"));
    pressAdd(dialog);
    ASSERT_TRUE(dialog.appIds());
    ASSERT_EQ(dialog.appIds()->size(), 2);
    EXPECT_EQ(dialog.appIds()->at(1).value(), "C:\\Program Files\\Docker");

    AddAppDialog refusing(kEnglish);
    refusing.show();
    // A tab is refused where the plain space above was accepted. As the only line, it gives the
    // bare reason without a count.
    refusing.field()->insert(QStringLiteral("tab\there"));
    pressAdd(refusing);
    EXPECT_TRUE(refusing.isVisible());
    EXPECT_EQ(refusing.message()->text(), QStringLiteral("An entry cannot contain spaces"));
}

TEST(AddAppDialogTest, ChineseTexts) {
    // The extra parentheses make this a variable; without them the line could be read as a
    // function declaration. The dialog is not shown, so its texts must be in place after
    // construction.
    AddAppDialog dialog((settings::AppLocalizations(settings::Language::zh)));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("添加"));
    EXPECT_EQ(dialog.typeBox()->itemText(0), QStringLiteral("关键字"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("entryDialogCancel"))->text(), QStringLiteral("取消"));
}

} // namespace
} // namespace routing
