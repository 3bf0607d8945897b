#pragma once

#include "XStatus.h"

#include <QString>

namespace shell {

enum class ConnectAction { none, connect, disconnect };

// What the connect button shows and does in one status.
struct ConnectButtonModel {
    bool busy = false;  // the progress indicator in place of the icon
    QString labelZh;
    QString labelEn;
    ConnectAction action = ConnectAction::none;
};

ConnectButtonModel connectButtonModel(core::XStatus status);

} // namespace shell
