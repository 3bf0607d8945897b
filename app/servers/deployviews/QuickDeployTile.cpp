/*
 * Shows a preset as a clickable card whose subtitle is cut to fit. The full subtitle is kept
 * beside the label, and both a language change and a resize cut it anew from there, so a card that
 * grows gets its words back. The labels stay empty until the first retranslate.
 */
#include "QuickDeployTile.h"

#include "AppLocalizations.h"

#include "Card.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include <memory>

namespace servers {
namespace {

constexpr int kMaxSubtitleLines = 3;

// The text cut after three wrapped lines, the last one ending in an ellipsis.
QString elidedLines(const QString& text, const QFont& font, int width) {
    // No line can be laid out without width, so the text is returned whole; a later resize cuts
    // it.
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString out;
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        ++lines;
        const QString part = text.mid(line.textStart(), line.textLength());
        if (lines == kMaxSubtitleLines) {
            // The last line is given everything that remains, not just its own part, so the
            // ellipsis appears only if the rest is too wide. A text of exactly three lines stays
            // whole.
            const QString rest = text.mid(line.textStart());
            out += QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Parts are joined without line breaks: the label wraps them again at the same width.
        out += part;
    }
    layout.endLayout();
    return out;
}

} // namespace

QuickDeployTile::QuickDeployTile(QuickDeployPreset preset, QWidget* parent)
    : QFrame(parent), m_preset(std::move(preset)) {
    setObjectName(QStringLiteral("quickDeployTile"));
    setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    // The selector needs the object name set above, and keeps the card's style off the labels
    // inside.
    setStyleSheet(QStringLiteral("#quickDeployTile { border-radius: 12px; background: palette(base); }"));
    auto shadow = std::make_unique<QGraphicsDropShadowEffect>();
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow.release());

    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_title = ui::makePlainLabel(this, QStringLiteral("tileTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title);
    m_subtitle = ui::makePlainLabel(this, QStringLiteral("tileSubtitle"));
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    column->addStretch(1);
    setLayout(column.release());
}

void QuickDeployTile::retranslate(const settings::AppLocalizations& texts) {
    m_title->setText(m_preset.texts(texts).title);
    m_subtitleText = m_preset.texts(texts).subtitle;
    elideSubtitle();
}

void QuickDeployTile::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release, so pressing and then dragging off the card before letting go is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QFrame::mouseReleaseEvent(event);
}

void QuickDeployTile::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    elideSubtitle();
}

void QuickDeployTile::elideSubtitle() {
    // 32 is the layout's left and right margin of 16 each, which leaves the label's width.
    m_subtitle->setText(elidedLines(m_subtitleText, m_subtitle->font(), width() - 32));
}

} // namespace servers
