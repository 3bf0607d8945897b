#pragma once

#include "RunQuickDeploy.h"
#include "ServerActions.h"

#include "AppLocalizations.h"
#include "ConfirmDialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace db {
class AppDatabase;
}
namespace platform {
class FilePicker;
}
namespace settings {
class SnackBarQueue;
}
namespace ui {
class EditorPageHost;
class WindowWidthModel;
} // namespace ui

namespace servers {

class ServerOperations;
class ServerRecords;
class ServerSecretStore;

// Where the server views open forms and pages: over the window as a dialog when it is wide, as
// a page of their own when it is narrow; and where they show their short messages.
struct ServerViewPlace {
    QWidget& window;
    const ui::WindowWidthModel& width;
    ui::EditorPageHost& pages;
    settings::SnackBarQueue& snackBars;
    settings::AppLocalizations texts;
};

// What the servers page works with; all of it outlives the page.
struct ServersPageServices {
    db::AppDatabase& database;
    ServerSecretStore& secrets;
    ServerRecords& records;
    ServerOperations& operations;
    platform::FilePicker& filePicker;
    settings::SnackBarQueue& snackBars;
    // The country code of an address after a save (the core's GeoIP data); none when unknown.
    std::function<QCoro::Task<std::optional<QString>>(QString address)> countryOf;
    // Asked at each use; none before the window has its views (then the layout counts as compact).
    std::function<std::optional<ServerViewPlace>()> place;
    ConfirmQuestion confirm = ui::confirmDialog;
    // The Quick Deploy section of a server's page; none: the page has no such section.
    std::optional<QuickDeployHooks> quickDeploy{};
};

} // namespace servers
