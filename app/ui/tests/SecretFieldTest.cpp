#include "SecretField.h"

#include "TestSupport.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace ui {
namespace {

using engine::testing::drainEvents;

// The eye the line edit draws for the field's action.
QToolButton* eyeOf(QLineEdit& edit) {
    for (QToolButton* button : edit.findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String("secretToggle"))
            return button;
    return nullptr;
}

// The colour of the icon's most opaque pixel; none when nothing is drawn.
std::optional<QColor> inkOf(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(16, 16)).toImage();
    std::optional<QColor> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > 0 && (!ink || c.alpha() > ink->alpha())) ink = c;
    return ink;
}

class SecretFieldTest : public ::testing::Test {
protected:
    SecretFieldTest() {
        auto* column = std::make_unique<QVBoxLayout>(&window).release();
        first = std::make_unique<QLineEdit>(QStringLiteral("pass"), &window).release();
        second = std::make_unique<QLineEdit>(QStringLiteral("other"), &window).release();
        column->addWidget(first);
        column->addWidget(second);
        window.resize(300, 120);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QLineEdit* first;
    QLineEdit* second;
};

// The eye shows and hides the value, saying what a press does next in the field's language,
// and never touches the value.
TEST_F(SecretFieldTest, TheEyeShowsAndHidesTheValueInEitherLanguage) {
    const struct {
        settings::Language language;
        const char* show;
        const char* hide;
    } cases[] = {{settings::Language::en, "Show", "Hide"}, {settings::Language::zh, "显示", "隐藏"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        QLineEdit edit(QStringLiteral("pass"));
        makeSecretField(edit, settings::AppLocalizations(c.language));
        edit.resize(200, edit.sizeHint().height());
        edit.show();
        EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
        QToolButton* eye = eyeOf(edit);
        ASSERT_NE(eye, nullptr);
        EXPECT_TRUE(eye->isVisible());
        EXPECT_TRUE(inkOf(eye->icon()).has_value());
        EXPECT_EQ(eye->toolTip(), QString::fromUtf8(c.show));

        QTest::mouseClick(eye, Qt::LeftButton);
        EXPECT_EQ(edit.echoMode(), QLineEdit::Normal);
        EXPECT_EQ(eye->toolTip(), QString::fromUtf8(c.hide));
        QTest::mouseClick(eye, Qt::LeftButton);
        EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
        EXPECT_EQ(eye->toolTip(), QString::fromUtf8(c.show));
        EXPECT_EQ(edit.text(), QStringLiteral("pass"));
    }
}

// Ctrl+H toggles the field that has the keyboard and no other; typing goes on as before.
TEST_F(SecretFieldTest, CtrlHTogglesOnlyTheFocusedField) {
    const settings::AppLocalizations en(settings::Language::en);
    makeSecretField(*first, en);
    makeSecretField(*second, en);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::TabFocusReason);
    drainEvents();

    QTest::keyClick(first, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(first->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(second->echoMode(), QLineEdit::Password);
    QTest::keyClicks(first, QStringLiteral("1"));
    EXPECT_EQ(first->text(), QStringLiteral("pass1"));
    QTest::keyClick(first, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(first->echoMode(), QLineEdit::Password);
    EXPECT_EQ(second->echoMode(), QLineEdit::Password);
}

// A change of language re-says the eye's tooltip in the state it is in.
TEST_F(SecretFieldTest, RetranslateFollowsTheLanguage) {
    SecretField& field = makeSecretField(*first, settings::AppLocalizations(settings::Language::en));
    field.toggle().trigger();
    field.retranslate(settings::AppLocalizations(settings::Language::zh));
    ASSERT_NE(eyeOf(*first), nullptr);
    EXPECT_TRUE(field.isShown());
    EXPECT_EQ(eyeOf(*first)->toolTip(), QStringLiteral("隐藏"));
}

// The eye is drawn in the field's text colour, and again when the theme changes it.
TEST_F(SecretFieldTest, TheEyeFollowsTheTextColour) {
    makeSecretField(*first, settings::AppLocalizations(settings::Language::en));
    QPalette light = first->palette();
    light.setColor(QPalette::Text, Qt::white);
    first->setPalette(light);
    drainEvents();
    ASSERT_NE(eyeOf(*first), nullptr);
    const std::optional<QColor> ink = inkOf(eyeOf(*first)->icon());
    ASSERT_TRUE(ink.has_value());
    EXPECT_EQ(ink->rgb(), QColor(Qt::white).rgb());
}

} // namespace
} // namespace ui
