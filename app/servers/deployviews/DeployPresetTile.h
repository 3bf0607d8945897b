#pragma once

#include "QuickDeployPreset.h"

#include <QWidget>

namespace settings {
class AppLocalizations;
}

namespace servers {

// A preset in detail: its title, its description and one line per inbound.
class DeployPresetTile final : public QWidget {
    Q_OBJECT
public:
    DeployPresetTile(const QuickDeployPreset& preset, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // The width the tile asks for, such as a dialog's content width; none by default.
    void setPreferredWidth(int width) { m_preferredWidth = width; }
    QSize sizeHint() const override;

private:
    int m_preferredWidth = 0;
};

} // namespace servers
