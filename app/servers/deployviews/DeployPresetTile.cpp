/*
 * Builds a static, top-aligned column of labels from a preset in the language given at
 * construction. Afterwards only the preferred width can change, and it affects nothing but the
 * size hint that a surrounding dialog or page reads.
 */
#include "DeployPresetTile.h"

#include "AppLocalizations.h"
#include "Card.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace servers {

DeployPresetTile::DeployPresetTile(const QuickDeployPreset& preset, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("deployPresetTile"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QLabel* title = ui::makePlainLabel(this, QStringLiteral("presetTitle"));
    title->setText(preset.texts(texts).title);
    QFont large = title->font();
    // Scales whatever font the label already has, so a 10 point font gives a 16 point title.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    title->setFont(large);
    column->addWidget(title);
    column->addSpacing(16);

    QLabel* description = ui::makePlainLabel(this, QStringLiteral("presetDescription"));
    description->setText(preset.texts(texts).description);
    description->setWordWrap(true);
    column->addWidget(description);
    column->addSpacing(10);

    for (const DeployInbound inbound : preset.inbounds) {
        QLabel* line = ui::makePlainLabel(this, QStringLiteral("presetInbound"));
        line->setText(QStringLiteral("• ") + deployInboundLabel(inbound, texts));
        line->setContentsMargins(0, 4, 0, 4);
        column->addWidget(line);
    }
    // Takes up spare height, so the lines stay together at the top.
    column->addStretch(1);
    setLayout(column.release());
}

QSize DeployPresetTile::sizeHint() const {
    const QSize natural = QWidget::sizeHint();
    // The default of 0 ends here, and so does any width the content already exceeds.
    if (m_preferredWidth <= natural.width()) return natural;
    // The wrapped description needs fewer lines when wider, so the height is worked out again for
    // the preferred width.
    const int height = hasHeightForWidth() ? heightForWidth(m_preferredWidth) : natural.height();
    return {m_preferredWidth, height};
}

} // namespace servers
