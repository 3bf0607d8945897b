/*
 * Opens the program's editors in a real offscreen window and checks which of their input lines
 * hide what is typed. Fields are recognised by the label shown next to them, so the walk needs no
 * list of object names but depends on the English interface that SetUp chooses. An editor is
 * opened by name through the fixture, its box goes to secretFaults, and the faults come back as
 * readable lines, so that one run reports them together.
 */
#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"

#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;

// The text of the label just above `input` in `layout` (or above the row it sits in).
std::optional<QString> labelIn(QLayout& layout, const QWidget& input) {
    // Holds the text of the item just passed, and is emptied by anything that is not a label. With
    // label, input, input in a row, the first input gets the label and the second gets an empty
    // text.
    QString previous;
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == &input) return previous;
        if (QLayout* inner = item->layout()) {
            if (const std::optional<QString> found = labelIn(*inner, input))
                return found->isEmpty() ? previous : *found;
        }
        const auto* label = qobject_cast<const QLabel*>(item->widget());
        previous = label ? label->text() : QString();
    }
    // Differs from an empty text: the input is not in this layout, so the caller's loop must look
    // further.
    return std::nullopt;
}

// Searches from the layout of the direct parent. An input without a parent, a layout or a label
// gives an empty text, which secretFaults takes as a line to skip.
QString labelOf(const QLineEdit& input) {
    QWidget* owner = input.parentWidget();
    return owner && owner->layout() ? labelIn(*owner->layout(), input).value_or(QString()) : QString();
}

// Recognised by its English tooltip "Show", so it has to be looked up while the text is masked and
// the interface is English.
QToolButton* eyeOf(QLineEdit& edit) {
    for (QToolButton* button : edit.findChildren<QToolButton*>())
        if (button->isVisible() && button->defaultAction() && button->toolTip() == QLatin1String("Show")) return button;
    return nullptr;
}

// Every labelled line of the box is masked exactly when its label names a secret, every secret
// is there, and each one's eye shows it and hides it again without touching what was typed.
QStringList secretFaults(QWidget& box, const QStringList& secrets) {
    QStringList faults;
    QStringList found;
    for (QLineEdit* edit : box.findChildren<QLineEdit*>()) {
        const QString label = labelOf(*edit);
        if (!edit->isVisible() || label.isEmpty()) continue;
        const bool isSecret = secrets.contains(label);
        if (isSecret) found << label;
        // Catches both directions: a secret in plain sight and an ordinary field that is masked.
        // The field's other checks are then skipped, as they assume the right starting state.
        if ((edit->echoMode() == QLineEdit::Password) != isSecret) {
            faults << QStringLiteral("\"%1\" is %2").arg(label, isSecret ? QStringLiteral("shown") : QStringLiteral("masked"));
            continue;
        }
        if (!isSecret) continue;
        // Kept for both clicks, because a button found by the tooltip "Show" need not carry that
        // text once the secret is visible.
        QToolButton* eye = eyeOf(*edit);
        if (!eye) {
            faults << QStringLiteral("\"%1\" has no eye").arg(label);
            continue;
        }
        // Gives the field something to lose, so the last comparison can tell whether showing and
        // hiding kept the text.
        edit->setText(QStringLiteral("pass"));
        QTest::mouseClick(eye, Qt::LeftButton);
        if (edit->echoMode() != QLineEdit::Normal) faults << QStringLiteral("\"%1\" stays masked").arg(label);
        QTest::mouseClick(eye, Qt::LeftButton);
        if (edit->echoMode() != QLineEdit::Password) faults << QStringLiteral("\"%1\" stays shown").arg(label);
        if (edit->text() != QLatin1String("pass")) faults << QStringLiteral("\"%1\" lost its text").arg(label);
    }
    // A secret whose line is missing or hidden would pass the loop above unseen. One that was
    // found but wrongly shown is already reported and is not listed again here.
    for (const QString& secret : secrets)
        if (!found.contains(secret)) faults << QStringLiteral("no field \"%1\"").arg(secret);
    return faults;
}

// The result points into the given list and is valid as long as that list is; null when no opener
// has the name.
const EditorOpener* openerNamed(const QList<EditorOpener>& openers, const QString& name) {
    for (const EditorOpener& opener : openers)
        if (opener.name == name) return &opener;
    return nullptr;
}

// Starts a whole program for each test and fixes language and window size, since labels and
// tooltips are compared as English texts. The opener list lives as long as the fixture, which
// keeps the pointers from openerNamed valid.
class SecretFieldWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.isRunning());
        program.chooseLanguage(settings::Language::en);
        program.resize({800, 600});
    }

    QWidget* open(const QString& name) {
        const EditorOpener* opener = openerNamed(openers, name);
        if (!opener) return nullptr;
        opener->open(program);
        // Gives the editor time to be built and shown before it is looked up, because secretFaults
        // skips invisible lines.
        processEventsFor(200ms);
        return shownEditor(program, opener->isPage);
    }

    ProgramWindow program;
    const QList<EditorOpener> openers = programEditorOpeners();
};

// The node form under every protocol: its passwords are masked with an eye, its ids are not.
TEST_F(SecretFieldWalk, EveryProtocolOfTheNodeFormMasksItsSecrets) {
    const QMap<QString, QStringList> secrets = {
        {QStringLiteral("VMess"), {}},
        {QStringLiteral("Trojan"), {QStringLiteral("Password")}},
        {QStringLiteral("VLESS"), {}},
        {QStringLiteral("Shadowsocks"), {QStringLiteral("Password")}},
        {QStringLiteral("Socks"), {QStringLiteral("Password")}},
        {QStringLiteral("Hysteria2"), {QStringLiteral("Password"), QStringLiteral("Salamander Password")}},
    };
    QWidget* box = open(QStringLiteral("add dialog, node tab"));
    ASSERT_NE(box, nullptr) << "nothing opened";
    // Choosing a protocol builds the form anew, the drop-down too.
    const auto protocols = [box] { return box->findChild<QComboBox*>(QStringLiteral("protocol")); };
    ASSERT_NE(protocols(), nullptr);
    // Together with the check of each name in the loop, this makes a protocol added to the form
    // fail here until its secrets are listed.
    ASSERT_EQ(protocols()->count(), secrets.size());
    for (int i = 0; i < secrets.size(); ++i) {
        // Read before the choice, which replaces the drop-down. The map is asked by this name, so
        // its own order need not match the list's.
        const QString protocol = protocols()->itemText(i);
        SCOPED_TRACE(protocol.toStdString());
        ASSERT_TRUE(secrets.contains(protocol)) << "a protocol the walk does not know";
        protocols()->setCurrentIndex(i);
        processEventsFor(50ms);
        const QStringList faults = secretFaults(*box, secrets.value(protocol));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
        // The next round asks the rebuilt drop-down for its text without checking the pointer.
        ASSERT_NE(protocols(), nullptr);
    }
    closeShownEditors(program);
}

// The server form, with and without key login, and the common key form.
TEST_F(SecretFieldWalk, EverySshFormMasksItsSecrets) {
    const struct {
        const char* opener;
        QStringList secrets;
    } cases[] = {
        {"add server", {QStringLiteral("Password")}},
        {"add server, SSH key on", {QStringLiteral("Password"), QStringLiteral("Key Passphrase")}},
        {"add SSH key", {QStringLiteral("Key Passphrase")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        QWidget* box = open(QString::fromLatin1(c.opener));
        ASSERT_NE(box, nullptr) << "nothing opened";
        const QStringList faults = secretFaults(*box, c.secrets);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
        // Closed before the next opener runs, so that shownEditor cannot find the form of the case
        // before.
        closeShownEditors(program);
    }
}

} // namespace
} // namespace host
