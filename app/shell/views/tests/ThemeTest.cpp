#include "Navigator.h"
#include "Page.h"
#include "RootFixture.h"
#include "Theme.h"

#include <QApplication>
#include <QDBusVariant>
#include <QImage>
#include <QLabel>

#include <string_view>

namespace shell {
namespace {

class ThemeTest : public testing::RootFixture {
protected:
    QWidget* shown(const char* objectName) {
        // The title of the current page; other pages keep theirs hidden.
        if (objectName == std::string_view("branchTitle")) return pageTitle();
        return root->findChild<QWidget*>(QLatin1String(objectName));
    }
    // The lightness of the root's picture at a place of one of its widgets.
    int lightnessAt(const char* objectName, QPoint at) {
        QWidget* widget = shown(objectName);
        if (!widget || !widget->isVisible()) {
            ADD_FAILURE() << objectName << " is not shown";
            return -1;
        }
        if (at.x() < 0) at.setX(widget->width() + at.x());
        if (at.y() < 0) at.setY(widget->height() + at.y());
        const QImage picture = root->grab().toImage();
        return picture.pixelColor(widget->mapTo(root.get(), at)).lightness();
    }
    QLabel* pageTitle() { return root->navigator().currentPage()->findChild<QLabel*>("branchTitle"); }
};

// Every frame of the root, in each layout, and the page title follow a theme switch.
TEST_F(ThemeTest, SwitchingRestylesTheWholeRootBothWays) {
    struct Place {
        int width;
        const char* widget;
        QPoint at;  // negative: from the right or bottom edge
    };
    const Place places[] = {{1000, "titleBar", {-200, 4}},  {1000, "navigationBar", {3, -3}},
                            {1700, "navigationRail", {3, -3}}, {500, "bottomBar", {2, 2}},
                            {1000, "branchTitle", {-3, 2}}};
    for (const settings::ThemeMode mode : {settings::ThemeMode::dark, settings::ThemeMode::light, settings::ThemeMode::dark}) {
        root->applyThemeMode(mode);
        const bool dark = mode == settings::ThemeMode::dark;
        for (const Place& place : places) {
            SCOPED_TRACE(::testing::Message() << place.widget << " at " << place.width << (dark ? " dark" : " light"));
            resizeTo(place.width);
            const int lightness = lightnessAt(place.widget, place.at);
            if (dark) EXPECT_LT(lightness, 80);
            else EXPECT_GT(lightness, 200);
        }
        QLabel* title = pageTitle();
        const int ink = title->palette().color(title->foregroundRole()).lightness();
        if (dark) EXPECT_GT(ink, 180);
        else EXPECT_LT(ink, 80);
    }
}

TEST_F(ThemeTest, PagesMadeAfterASwitchTakeTheTheme) {
    root->applyThemeMode(settings::ThemeMode::dark);
    ASSERT_TRUE(root->navigator().go("/server"));
    engine::testing::drainEvents();
    QLabel* title = pageTitle();
    EXPECT_GT(title->palette().color(title->foregroundRole()).lightness(), 180);
    EXPECT_LT(lightnessAt("branchTitle", {-3, 2}), 80);
}

// The system theme follows the desktop while the root lives; a chosen theme stays.
TEST_F(ThemeTest, OnlyTheSystemThemeFollowsTheDesktopsScheme) {
    int changes = 0;
    QObject::connect(root.get(), &AppRoot::appearanceChanged, [&] { ++changes; });
    root->applyThemeMode(settings::ThemeMode::system);
    changes = 0;
    const bool startedDark = root->isDarkTheme();
    root->systemColorSchemeChanged(!startedDark);
    EXPECT_EQ(root->isDarkTheme(), !startedDark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ui::themePalette(!startedDark).color(QPalette::Window));
    root->systemColorSchemeChanged(!startedDark);
    EXPECT_EQ(changes, 1);

    root->applyThemeMode(settings::ThemeMode::light);
    root->systemColorSchemeChanged(true);
    EXPECT_FALSE(root->isDarkTheme());
}

TEST(ColorSchemeChange, ReadsOnlyTheColourSchemeKey) {
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    EXPECT_EQ(ui::colorSchemeChange(appearance, "color-scheme", QVariant(1u)), true);
    EXPECT_EQ(ui::colorSchemeChange(appearance, "color-scheme", QVariant(2u)), false);  // prefer light
    EXPECT_EQ(ui::colorSchemeChange(appearance, "color-scheme", QVariant(0u)), false);  // no preference
    EXPECT_EQ(ui::colorSchemeChange(appearance, "color-scheme", QVariant::fromValue(QDBusVariant(1u))), true);
    EXPECT_EQ(ui::colorSchemeChange(appearance, "accent-color", QVariant(1u)), std::nullopt);
    EXPECT_EQ(ui::colorSchemeChange("org.gnome.desktop.interface", "color-scheme", QVariant(1u)), std::nullopt);
}

TEST_F(ThemeTest, TheApplicationGetsItsPaletteBackWhenTheRootGoes) {
    root.reset();
    const QPalette before = QApplication::palette();
    makeRoot();
    root->applyThemeMode(settings::ThemeMode::dark);
    EXPECT_NE(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
    root.reset();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
}

} // namespace
} // namespace shell
