/*
 * Joins a header that follows the deployment tracker with a grid of preset tiles placed by hand.
 * Tracker changes reach the spinner and Cancel, while a change of the window's width or the
 * section's size places the tiles again. Taps leave through the callback, and the section itself
 * starts no deployment. The tracker and the width model are held by reference and must outlive it.
 */
#include "QuickDeploySection.h"

#include "BusyIndicator.h"
#include "Card.h"
#include "DeploymentTracker.h"
#include "MakeChild.h"
#include "QuickDeployGrid.h"
#include "QuickDeployTile.h"
#include "WindowWidthModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace servers {

QuickDeploySection::QuickDeploySection(std::int64_t serverId, DeploymentTracker& tracker,
                                       const ui::WindowWidthModel& width,
                                       std::function<void(const QuickDeployPreset&)> onTap,
                                       const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_serverId(serverId), m_tracker(tracker), m_width(width) {
    setObjectName(QStringLiteral("quickDeploySection"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto header = std::make_unique<QHBoxLayout>();
    header->setContentsMargins(16, 0, 16, 0);
    header->setSpacing(10);
    m_title = ui::makePlainLabel(this, QStringLiteral("quickDeployTitle"));
    header->addWidget(m_title);
    m_spinner = ui::makeChild<ui::BusyIndicator>(this, 12, ui::BusyIndicator::Look{2, QPalette::Highlight, false});
    m_spinner->setObjectName(QStringLiteral("deploySpinner"));
    header->addWidget(m_spinner);
    m_cancel = ui::makeChild<QPushButton>(this);
    m_cancel->setObjectName(QStringLiteral("deployCancel"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    // Only asks the tracker to cancel; the buttons change when the tracker reports it through its
    // changed signal.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_tracker.cancel(m_serverId); });
    header->addWidget(m_cancel);
    header->addStretch(1);
    column->addLayout(header.release());
    // The grid has no layout of its own: placeTiles sets each tile's geometry inside it.
    m_grid = ui::makeChild<QWidget>(this);
    m_grid->setObjectName(QStringLiteral("quickDeployGrid"));
    column->addWidget(m_grid, 1);
    setLayout(column.release());

    for (const QuickDeployPreset& preset : quickDeployPresets()) {
        auto* tile = ui::makeChild<QuickDeployTile>(m_grid, preset);
        // Each connection holds its own copy of onTap, which may be empty; a tap then does
        // nothing.
        connect(tile, &QuickDeployTile::tapped, this, [onTap, tile] {
            if (onTap) onTap(tile->preset());
        });
        m_tiles.append(tile);
    }
    connect(&m_tracker, &DeploymentTracker::changed, this, &QuickDeploySection::followTracker);
    connect(&m_width, &ui::WindowWidthModel::widthChanged, this, &QuickDeploySection::placeTiles);
    // A deployment may already be running when the section is made, and no signal would announce
    // it, so the state is read once here.
    followTracker();
    // Must come after the loop, since the tiles are made without text and get it here.
    retranslate(texts);
}

void QuickDeploySection::retranslate(const settings::AppLocalizations& texts) {
    m_title->setText(texts.text(QStringLiteral("快捷部署"), QStringLiteral("Quick Deploy")));
    m_cancel->setText(texts.text(QStringLiteral("取消"), QStringLiteral("Cancel")));
    for (QuickDeployTile* tile : m_tiles) tile->retranslate(texts);
}

bool QuickDeploySection::isShowingSpinner() const {
    // Asks for the explicit hidden state, not isVisible, which would also be false while the
    // section itself is not on screen.
    return !m_spinner->isHidden();
}

void QuickDeploySection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTiles();
}

void QuickDeploySection::followTracker() {
    m_spinner->setVisible(m_tracker.contains(m_serverId));
    // Once asked, the call ends on its own; a second tap would do nothing.
    m_cancel->setVisible(m_tracker.contains(m_serverId) && !m_tracker.isCancelled(m_serverId));
}

void QuickDeploySection::placeTiles() {
    // The column count comes from the window, or from the section's own width while the model has
    // none yet.
    const QuickDeployGrid grid = quickDeployGrid(m_width.width().value_or(width()));
    const int tileWidth = quickDeployTileWidth(width(), grid.columns);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / grid.columns;
        const int column = i % grid.columns;
        // At a section width of 600 with 3 columns the tiles are 182 wide and start at 16, 208 and
        // 400.
        m_tiles[i]->setGeometry(16 + column * (tileWidth + 10), row * (grid.tileHeight + 10), tileWidth,
                                grid.tileHeight);
    }
    // Rounds up, so 4 tiles in 3 columns give (4 + 2) / 3 = 2 rows, and a height of 2 * 120 + 10 =
    // 250.
    const int rows = (static_cast<int>(m_tiles.size()) + grid.columns - 1) / grid.columns;
    // Without a layout the grid can't report the height its tiles need, so it is set as a minimum.
    m_grid->setMinimumHeight(rows * grid.tileHeight + std::max(0, rows - 1) * 10);
}

} // namespace servers
