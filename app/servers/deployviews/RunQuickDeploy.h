#pragma once

#include "QuickDeploy.h"

#include "AppLocalizations.h"

#include <QCoroTask>

#include <exception>
#include <functional>

class QWidget;

namespace settings {
class LanguageController;
class SnackBarQueue;
} // namespace settings
namespace ui {
class EditorPageHost;
class WindowWidthModel;
} // namespace ui

namespace servers {

// Where a deployment asks, reports, and puts its nodes.
struct QuickDeployContext {
    QWidget& window;
    const ui::WindowWidthModel& width;
    ui::EditorPageHost& pages;
    DeploymentTracker& tracker;
    settings::SnackBarQueue& snackBars;
    const settings::LanguageController& language;
    QuickDeployServices services;
    // Adds the nodes to a group of the node list.
    std::function<void(QList<db::OutboundHandler> nodes, QString group)> addNodes;
};

// Asks once: a dialog above a window width of 600, a page up to it. Any way out but its Deploy
// is a no.
QCoro::Task<bool> confirmDeployment(QWidget& window, const ui::WindowWidthModel& width, ui::EditorPageHost& pages,
                                    const QuickDeployPreset& preset, const settings::AppLocalizations& texts);

// What a server page needs to offer quick deployment; the rest comes from the page's place.
struct QuickDeployHooks {
    DeploymentTracker& tracker;
    DeployCore& core;
    ServerSecretStore& secrets;
    const settings::LanguageController& language;
    std::function<void(QList<db::OutboundHandler> nodes, QString group)> addNodes;
};

QString deploySucceededText(const settings::AppLocalizations& texts, const QString& serverName,
                            const QuickDeployPreset& preset);
QString deployFailedText(const settings::AppLocalizations& texts, const QString& serverName, const std::exception& error);

// The tap on a preset tile: asks once, deploys, and adds the four nodes to "default".
QCoro::Task<> runQuickDeploy(QuickDeployContext context, db::SshServer server, QuickDeployPreset preset);

} // namespace servers
