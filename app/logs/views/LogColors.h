#pragma once

#include <QColor>

class QPalette;

namespace logs {

struct ContainerColors {
    QColor container;
    QColor onContainer;
    bool operator==(const ContainerColors&) const = default;
};

// The container colours that a colour scheme generated from the seed has: the seed's hue at the
// scheme's tones (light: 90 with text at 10; dark: 30 with text at 90), with as much of the
// seed's colourfulness as the screen's colours can show at that tone.
ContainerColors seedContainerColors(const QColor& seed, bool dark);
// The seed's hue at one tone (CIE lightness, 0-100).
QColor seedTone(const QColor& seed, double tone, double minimumChroma = 0);

// The colours of the log's badges and marks, from the seeds of the direct and the proxy badges
// and the theme's primary colour.
struct LogPalette {
    ContainerColors direct;
    ContainerColors proxy;
    ContainerColors primary;    // node badges
    ContainerColors secondary;  // status badges
    ContainerColors error;      // reject badges
    QColor primaryText;         // application names
    QColor errorText;           // problem marks and error texts
    bool operator==(const LogPalette&) const = default;
};

LogPalette logPalette(const QPalette& theme);

} // namespace logs
