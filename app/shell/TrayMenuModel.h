#pragma once

#include <QList>
#include <QString>

namespace settings {
class AppLocalizations;
} // namespace settings

namespace shell {


// The tunnel's status as the tray shows it.
enum class TrayStatus { disconnected, connecting, connected, disconnecting, reconnecting, unknown };

enum class TrayAction { none, connect, disconnect, quit };

struct TrayMenuItem {
    QString key;  // empty for the separator
    bool isSeparator = false;
    QString label;
    bool enabled = false;
    TrayAction action = TrayAction::none;
    bool operator==(const TrayMenuItem&) const = default;
};

inline constexpr char kTrayToolTip[] = "Ombrix";

// The connection item for the status (none for an unknown one), a separator, and "Quit".
QList<TrayMenuItem> buildTrayMenu(TrayStatus status, const settings::AppLocalizations& texts);

// The icon asset: the filled one while connected or connecting, else the outline.
QString trayIconAsset(TrayStatus status);

} // namespace shell
