#include "ConnectButtonModel.h"

namespace shell {

ConnectButtonModel connectButtonModel(core::XStatus status) {
    using core::XStatus;
    switch (status) {
    case XStatus::disconnected: return {false, "启动", "Start", ConnectAction::connect};
    case XStatus::connecting: return {true, "连接中", "Connecting", ConnectAction::none};
    case XStatus::connected: return {false, "断开", "Disconnect", ConnectAction::disconnect};
    case XStatus::disconnecting: return {true, "正在断开连接", "Disconnecting", ConnectAction::none};
    case XStatus::reconnecting: return {true, "重连中", "Reconnecting", ConnectAction::none};
    case XStatus::unknown: return {false, "未知", "Unknown", ConnectAction::none};
    case XStatus::preparing: return {true, "准备中", "Preparing", ConnectAction::none};
    }
    return {false, "未知", "Unknown", ConnectAction::none};
}

} // namespace shell
