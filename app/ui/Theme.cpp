/*
 * Turns a light or dark choice into the application's colours. A theme mode is first resolved to a
 * yes or no, asking the desktop portal over D-Bus when the mode follows the system; that answer
 * picks the palette, and the style sheet is then written from the palette's roles. The sheet and
 * the snack bar's accent work out light or dark again from the palette's window colour, so they
 * need no separate flag. Nothing is kept or applied here: the functions return values, and a
 * changed theme needs a new palette and then a new sheet.
 */
#include "Theme.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusConnection>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

// Some roles carry meanings of their own, which themeStyleSheet reads back: Light is the fill of a
// selected chip, Mid the borders and dividers, PlaceholderText the muted text. Changing one of
// them here recolours every rule that names it.
QPalette themePalette(bool dark) {
    QPalette p;
    const QColor window = dark ? QColor(0x16, 0x18, 0x1d) : QColor(0xf6, 0xf7, 0xfb);
    const QColor base = dark ? QColor(0x21, 0x24, 0x2b) : QColor(0xff, 0xff, 0xff);
    const QColor text = dark ? QColor(0xe4, 0xe6, 0xeb) : QColor(0x1b, 0x1d, 0x22);
    const QColor muted = dark ? QColor(0x9a, 0xa0, 0xab) : QColor(0x5f, 0x65, 0x70);
    // Each at least 4.5:1 against the window, the base and a selected chip: links and the
    // primary icons are read on all three.
    const QColor primary = dark ? QColor(0x7e, 0xaa, 0xff) : QColor(0x29, 0x62, 0xcc);
    const QColor selectedChip = dark ? QColor(0x2c, 0x3e, 0x63) : QColor(0xdc, 0xe7, 0xfb);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, base);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Highlight, primary);
    // Rich-text links take these; Qt's own blue is unreadable on the dark window.
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::LinkVisited, primary);
    // Text on the primary colour: the dark theme's primary is a light blue and takes near-black,
    // the light theme's is a deep blue and takes white.
    p.setColor(QPalette::HighlightedText, dark ? QColor(0x10, 0x12, 0x16) : QColor(Qt::white));
    p.setColor(QPalette::Light, selectedChip);
    p.setColor(QPalette::Mid, dark ? QColor(0x3a, 0x3e, 0x47) : QColor(0xd5, 0xd8, 0xe0));
    // Tooltips are dark in both themes, so one near-white text colour serves both.
    p.setColor(QPalette::ToolTipBase, dark ? QColor(0x33, 0x36, 0x3d) : QColor(0x30, 0x33, 0x3a));
    p.setColor(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf0));
    // Must come after the calls above: setColor without a group writes the role for all groups, so
    // it would overwrite these disabled colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted);
    return p;
}

// The snack bar is filled with the theme's text colour, so it is light in the dark theme and dark
// in the light one; its buttons therefore take the primary of the opposite theme. The window's
// lightness tells the themes apart: #16181d gives about 25, below 128 and so dark, while #f6f7fb
// gives about 248.
QColor inversePrimary(const QPalette& palette) {
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return themePalette(!dark).color(QPalette::Highlight);
}

QString themeStyleSheet(const QPalette& palette) {
    // Style sheets resolve palette(...) against the application's palette, not the root's, so
    // the sheet names the colours itself and changes with the theme.
    const auto c = [&palette](QPalette::ColorRole role) { return palette.color(role).name(); };
    // The @names are placeholders filled in below. The indicators' radius counts the border: 14px
    // plus 2px on both sides makes 18px, so a radius of 9px draws the radio button as a full
    // circle.
    QString sheet = QStringLiteral(R"(
QFrame[card="true"] { background: @base; border: 1px solid @mid; border-radius: 12px; }
QLabel[cardTitle="true"] { font-size: 15px; font-weight: 600; }
QLabel[hint="true"] { color: @muted; font-size: 12px; }
QPushButton[chip="true"] { background: @base; border: 1px solid @mid; border-radius: 8px;
    padding: 5px 12px; color: @text; }
QPushButton[chip="true"]:checked { background: @light; border-color: @highlight; }
QPushButton[chip="true"]:disabled { color: @muted; border-style: dashed; }
QPushButton[tonal="true"] { background: @light; border: none; border-radius: 8px; padding: 6px 16px; color: @text; }
QPushButton[filled="true"] { background: @highlight; border: none; border-radius: 8px; padding: 6px 16px;
    color: @window; }
QToolButton[nav="true"] { border: none; border-radius: 14px; padding: 6px; color: @text; }
QToolButton[nav="true"]:checked { background: @light; font-weight: 600; }
QToolButton[flat="true"] { border: none; border-radius: 6px; padding: 4px; }
QToolButton[flat="true"]:hover { background: @mid; }
QToolButton#closeButton:hover { background: #d83b3b; }
QFrame[divider="true"] { background: @mid; border: none; }
QDialog[framed="true"] { background: @window; border: 1px solid @mid; }
QWidget#titleBar, QWidget#windowButtons { background: @window; }
QWidget#navigationRail, QWidget#navigationBar, QWidget#bottomBar { background: @window; }
QWidget#sideDrawer { background: @window; border-left: 1px solid @mid; }
QScrollArea { border: none; background: transparent; }
QWidget#dashboardContent { background: transparent; }
QLabel { color: @text; }
QLabel#branchTitle { font-size: 22px; font-weight: 600; }
QFrame#snackBar { background: @text; border-radius: 4px; }
QLabel#snackBarText { color: @window; font-size: 14px; }
QPushButton#snackBarAction, QPushButton#snackBarCopy { background: transparent; border: none; border-radius: 4px;
    padding: 6px 8px; color: @inversePrimary; font-size: 14px; font-weight: 600; }
QPushButton#snackBarDismiss { background: transparent; border: none; border-radius: 4px; padding: 6px 8px;
    color: @window; font-size: 14px; }
QPushButton#snackBarAction:hover, QPushButton#snackBarCopy:hover, QPushButton#snackBarDismiss:hover {
    background: rgba(128, 128, 128, 48); }
QRadioButton::indicator, QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid @muted;
    background: @base; }
QRadioButton::indicator { border-radius: 9px; }
QCheckBox::indicator { border-radius: 4px; }
QRadioButton::indicator:checked { border-color: @highlight; background: qradialgradient(cx: 0.5, cy: 0.5,
    radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 @highlight, stop: 0.5 @highlight, stop: 0.56 @base, stop: 1 @base); }
QCheckBox::indicator:checked { border-color: @highlight; background: @highlight; image: url(@check); }
QRadioButton::indicator:disabled, QCheckBox::indicator:disabled { border-color: @mid; }
)");
    const std::pair<const char*, QPalette::ColorRole> names[] = {
        {"@highlight", QPalette::Highlight}, {"@window", QPalette::Window}, {"@muted", QPalette::PlaceholderText},
        {"@light", QPalette::Light},         {"@base", QPalette::Base},     {"@text", QPalette::Text},
        {"@mid", QPalette::Mid}};
    // Plain text replacement, so no placeholder may be the beginning of another: a new "@middle"
    // would be broken by "@mid". "@light" does not touch "@highlight", because the @ is part of
    // the match.
    for (const auto& [name, role] : names) sheet.replace(QLatin1String(name), c(role));
    sheet.replace(QLatin1String("@inversePrimary"), inversePrimary(palette).name());
    // The tick in the colour a selected text takes on the primary colour.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    sheet.replace(QLatin1String("@check"), dark ? QStringLiteral(":/assets/icons/check_dark.svg")
                                                : QStringLiteral(":/assets/icons/check_light.svg"));
    return sheet;
}

namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is made
// linear before weighting; alpha plays no part.
double relativeLuminance(const QColor& colour) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

// The order of the arguments does not matter, since the lighter one goes on top. Equal colours
// give 1; black and white give 1.05 / 0.05 = 21.
double contrastRatio(const QColor& first, const QColor& second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// For Chinese only the families are replaced, the second serving when the first is not installed;
// size and weight stay those of the base. Other languages get the base font unchanged.
QFont themeFont(settings::Language language, const QFont& base) {
    QFont font = base;
    if (language == settings::Language::zh)
        font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")});
    return font;
}

// Asks synchronously, so the caller waits for the answer. Without a session bus, a portal or a
// usable reply the result is false, the light theme.
bool systemPrefersDark() {
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Settings"), QDBusConnection::sessionBus());
    if (!portal.isValid()) return false;
    // In milliseconds; keeps a portal that does not answer from holding up the caller for the much
    // longer D-Bus default.
    portal.setTimeout(500);
    const QDBusReply<QDBusVariant> reply =
        portal.call(QStringLiteral("Read"), QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"));
    if (!reply.isValid()) return false;
    // Reuses the decoding of a changed setting. The names passed are the ones it accepts, so the
    // fallback is never taken.
    return colorSchemeChange(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                             reply.value().variant())
        .value_or(false);
}

// Empty when the setting is a different one, which a caller must tell apart from false, a colour
// scheme that does not ask for dark.
std::optional<bool> colorSchemeChange(const QString& settingNamespace, const QString& key, const QVariant& value) {
    if (settingNamespace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
        return std::nullopt;
    // The value may come wrapped in a second variant; 1 means "prefer dark".
    QVariant scheme = value;
    if (scheme.canConvert<QDBusVariant>()) scheme = scheme.value<QDBusVariant>().variant();
    // A value that is not a number converts to 0 and so counts as not dark, like every number but
    // 1.
    return scheme.toUInt() == 1;
}

// Only the system mode asks the portal, anew at each call, so that case can block while the other
// two return at once.
bool isDark(settings::ThemeMode mode) {
    switch (mode) {
    case settings::ThemeMode::light: return false;
    case settings::ThemeMode::dark: return true;
    case settings::ThemeMode::system: return systemPrefersDark();
    }
    // Reached only by a value outside the enumerators, which is treated as light.
    return false;
}

} // namespace ui
