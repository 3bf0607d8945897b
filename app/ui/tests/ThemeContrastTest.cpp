#include "Theme.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// A colour of the theme drawn on another: texts and links need 4.5:1, icons 3:1.
struct Pair {
    const char* name;
    QPalette::ColorRole ink;
    QPalette::ColorRole ground;
    double minimum;
};

constexpr double kText = 4.5;
constexpr double kIcon = 3.0;

// What the views draw with the theme's colours: texts and icons (tinted with the text colours)
// on the window, on cards and fields, on a selected chip or entry; links and primary icons;
// the filled button's label; hints.
constexpr Pair kPairs[] = {
    {"text on window", QPalette::WindowText, QPalette::Window, kText},
    {"text on card", QPalette::Text, QPalette::Base, kText},
    {"button text and icons on window", QPalette::ButtonText, QPalette::Window, kText},
    {"button text and icons on button", QPalette::ButtonText, QPalette::Button, kText},
    {"text on selected chip", QPalette::Text, QPalette::Light, kText},
    {"hint on window", QPalette::PlaceholderText, QPalette::Window, kText},
    {"hint on card", QPalette::PlaceholderText, QPalette::Base, kText},
    {"link on window", QPalette::Link, QPalette::Window, kText},
    {"link on card", QPalette::Link, QPalette::Base, kText},
    {"visited link on window", QPalette::LinkVisited, QPalette::Window, kText},
    {"primary icon on window", QPalette::Highlight, QPalette::Window, kIcon},
    {"primary icon on card", QPalette::Highlight, QPalette::Base, kIcon},
    {"primary icon on selected chip", QPalette::Highlight, QPalette::Light, kIcon},
    {"filled button label", QPalette::Window, QPalette::Highlight, kText},
    {"selected text", QPalette::HighlightedText, QPalette::Highlight, kText},
    {"tooltip", QPalette::ToolTipText, QPalette::ToolTipBase, kText},
    {"snack bar text", QPalette::Window, QPalette::Text, kText},
};

TEST(ThemeContrast, EveryTextLinkAndIconColourReadsOnItsBackgroundInBothThemes) {
    for (const bool dark : {false, true}) {
        const QPalette palette = themePalette(dark);
        for (const Pair& pair : kPairs) {
            SCOPED_TRACE(::testing::Message() << pair.name << (dark ? " (dark)" : " (light)"));
            const QColor ink = palette.color(pair.ink);
            const QColor ground = palette.color(pair.ground);
            EXPECT_GE(contrastRatio(ink, ground), pair.minimum) << ink.name().toStdString() << " on "
                                                                << ground.name().toStdString();
        }
        SCOPED_TRACE(dark ? "snack bar action (dark)" : "snack bar action (light)");
        EXPECT_GE(contrastRatio(inversePrimary(palette), palette.color(QPalette::Text)), kText);
    }
}

TEST(ThemeContrast, TheRatioFollowsTheGuidelinesFormula) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

} // namespace
} // namespace ui
