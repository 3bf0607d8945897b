#include "TrayMenuModel.h"

#include "AppLocalizations.h"

namespace shell {

QList<TrayMenuItem> buildTrayMenu(TrayStatus status, const settings::AppLocalizations& t) {
    QList<TrayMenuItem> items;
    const QString key = QStringLiteral("toggle_connection");
    switch (status) {
    case TrayStatus::disconnected:
        items << TrayMenuItem{key, false, t.text(QStringLiteral("连接"), QStringLiteral("Connect")), true, TrayAction::connect};
        break;
    case TrayStatus::connecting:
        items << TrayMenuItem{key, false, t.text(QStringLiteral("连接中"), QStringLiteral("Connecting")), false, TrayAction::none};
        break;
    // After a stop the core refused the tunnel may still run; the tunnel takes another stop,
    // and the failure's message says to try again.
    case TrayStatus::connected:
    case TrayStatus::unknown:
        items << TrayMenuItem{key, false, t.text(QStringLiteral("断开"), QStringLiteral("Disconnect")), true,
                              TrayAction::disconnect};
        break;
    case TrayStatus::disconnecting:
        items << TrayMenuItem{key, false, t.text(QStringLiteral("正在断开连接"), QStringLiteral("Disconnecting")), false,
                              TrayAction::none};
        break;
    case TrayStatus::reconnecting:
        items << TrayMenuItem{key, false, t.text(QStringLiteral("重连中"), QStringLiteral("Reconnecting")), false,
                              TrayAction::none};
        break;
    }
    items << TrayMenuItem{QString(), true, QString(), false, TrayAction::none};
    items << TrayMenuItem{QStringLiteral("quit"), false, t.text(QStringLiteral("退出"), QStringLiteral("Quit")), true,
                          TrayAction::quit};
    return items;
}

QString trayIconAsset(TrayStatus status) {
    return status == TrayStatus::connected || status == TrayStatus::connecting
               ? QStringLiteral("assets/icons/windows_icon.ico")
               : QStringLiteral("assets/icons/windows_icon_outline.ico");
}

} // namespace shell
