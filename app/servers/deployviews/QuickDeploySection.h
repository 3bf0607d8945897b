#pragma once

#include "QuickDeployPreset.h"

#include "AppLocalizations.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace ui {
class WindowWidthModel;
}

namespace ui {
class BusyIndicator;
}

namespace servers {

class DeploymentTracker;
class QuickDeployTile;

// The bottom of a server's page: the title, a spinner and Cancel while the server is being
// deployed to, and a tile per preset; a tap on a tile calls onTap with its preset.
class QuickDeploySection final : public QWidget {
    Q_OBJECT
public:
    QuickDeploySection(std::int64_t serverId, DeploymentTracker& tracker, const ui::WindowWidthModel& width,
                       std::function<void(const QuickDeployPreset&)> onTap, const settings::AppLocalizations& texts,
                       QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    bool isShowingSpinner() const;
    const QList<QuickDeployTile*>& tiles() const { return m_tiles; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followTracker();
    void placeTiles();

    std::int64_t m_serverId;
    DeploymentTracker& m_tracker;
    const ui::WindowWidthModel& m_width;
    QLabel* m_title;
    ui::BusyIndicator* m_spinner;
    QPushButton* m_cancel;
    QWidget* m_grid;
    QList<QuickDeployTile*> m_tiles;
};

} // namespace servers
