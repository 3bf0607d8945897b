#pragma once

#include <QFont>
#include <QList>
#include <QStaticText>
#include <QString>
#include <QStringList>

namespace nodes {

// A text broken into lines at the largest size that fits a box, for drawing line by line as
// plain text. Measuring is the costly part, so a row keeps these until its inputs change.
struct FittedText {
    QFont font;
    QStringList lines;
    int lineHeight = 0;
    // The lines laid out once for drawing, as plain text.
    QList<QStaticText> shaped;

    int height() const { return lineHeight * static_cast<int>(lines.size()); }
};

struct FitLimits {
    qreal minPointSize = 10;
    int maxLines = 1;
    int maxHeight = 0;  // 0: as many lines as maxLines allows
};

// From the base font's size down to the smallest size in steps of one point, the first size at
// which the text fits `width`, maxLines and maxHeight. When even the smallest does not fit, its
// lines are cut and the last one ends in an ellipsis.
FittedText fitText(const QString& text, const QFont& base, int width, const FitLimits& limits);

} // namespace nodes
