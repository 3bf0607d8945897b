#pragma once

#include "QuickDeployPreset.h"

#include <QWidget>

namespace servers {

// A preset in detail: its title, its description and one line per inbound.
class DeployPresetTile final : public QWidget {
    Q_OBJECT
public:
    explicit DeployPresetTile(const QuickDeployPreset& preset, QWidget* parent = nullptr);
};

} // namespace servers
