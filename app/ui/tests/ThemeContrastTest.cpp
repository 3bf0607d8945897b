#include "MakeChild.h"
#include "Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>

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

// How many pixels of a button's indicator (the radio circle, the check box) stand 3:1 or more
// from the ground it lies on, as the theme draws it.
int standingOut(QAbstractButton& button, QStyle::SubElement indicator, const QColor& ground) {
    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect rect = button.style()->subElementRect(indicator, &option, &button);
    const QImage picture = button.grab().toImage();
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (picture.valid(x, y) && contrastRatio(picture.pixelColor(x, y), ground) >= 3.0) ++count;
    return count;
}

// The circles of radio buttons and the boxes of check boxes stand out from the window and the
// card they lie on, checked or not, in both themes.
TEST(ThemeContrast, RadioButtonsAndCheckBoxesStandOutInBothThemes) {
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        const QPalette palette = themePalette(dark);
        QApplication::setPalette(palette);
        for (const QPalette::ColorRole groundRole : {QPalette::Window, QPalette::Base}) {
            const QColor ground = palette.color(groundRole);
            QWidget host;
            host.setObjectName(QStringLiteral("ground"));
            host.setAttribute(Qt::WA_StyledBackground);
            host.setStyleSheet(themeStyleSheet(palette) +
                               QStringLiteral("QWidget#ground { background: %1; }").arg(ground.name()));
            auto column = std::make_unique<QVBoxLayout>();
            auto* radio = makeChild<QRadioButton>(&host, QStringLiteral("English"));
            auto* box = makeChild<QCheckBox>(&host, QStringLiteral("Fake IP"));
            column->addWidget(radio);
            column->addWidget(box);
            host.setLayout(column.release());
            host.show();
            for (const bool checked : {false, true}) {
                SCOPED_TRACE(::testing::Message() << (dark ? "dark" : "light") << (groundRole == QPalette::Base ? " card" : " window")
                                                  << (checked ? ", checked" : ""));
                radio->setChecked(checked);
                box->setChecked(checked);
                // A ring of the indicator's size, not a speck.
                EXPECT_GE(standingOut(*radio, QStyle::SE_RadioButtonIndicator, ground), 30) << "radio button";
                EXPECT_GE(standingOut(*box, QStyle::SE_CheckBoxIndicator, ground), 30) << "check box";
            }
        }
    }
    QApplication::setPalette(before);
}

TEST(ThemeContrast, TheRatioFollowsTheGuidelinesFormula) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

} // namespace
} // namespace ui
