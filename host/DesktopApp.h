#pragma once

#include "DeepLinkHandler.h"
#include "HomeServices.h"
#include "SubscriptionLinkAdder.h"

#include "ControllerSettingsCore.h"
#include "LogSharing.h"
#include "NodesPageServices.h"
#include "RoutingPages.h"
#include "ServersPageServices.h"
#include "AddNodesMenu.h"
#include "linux/DesktopUrlLauncher.h"
#include "linux/QtClipboard.h"
#include "linux/QtFilePicker.h"

#include "Subscription.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

namespace shell {
class AppRoot;
struct SettingsPageServices;
class DeepLinkSource;
class DesktopWindow;
class LinkRefusalNotices;
class SubscriptionConfirmDialog;
class TrayIcon;
} // namespace shell

namespace nodes {
class SubscriptionUpdateSettings;
}
namespace routing {
class ConnectionRouteModeNotices;
}

namespace host {

class ClientServices;
class QtTranslations;
class DebugLogPageActions;

// The program's window, root view and tray over the services of the run, with the links
// that reach the running program.
class DesktopApp {
public:
    DesktopApp(ClientServices& services, shell::DeepLinkSource& links, bool hasTray);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // The window step of the start-up: made at its stored size and place, not shown yet.
    QCoro::Task<> initWindow();
    // The root view in the window, the tray, the URL scheme and the links; shows the window once
    // the stored nodes reach its table (or after a limit).
    void runRoot();
    // A later start asked for the window.
    void bringToFront();
    // The tray's quit item, also for a later start with --quit: the clean-up, then the loop ends.
    void quit();

    shell::DesktopWindow* window() { return m_window.get(); }
    shell::AppRoot* root() { return m_root; }
    shell::TrayIcon* tray() { return m_tray.get(); }

private:
    shell::SettingsPageServices settingsServices();
    nodes::NodesPageServices nodePageServices();
    // The question before deleting nodes that router rules send to; empty when none does.
    QCoro::Task<QString> deleteUsedQuestion(core::StoredKind kind, QStringList keys);
    routing::RoutingPageServices routingPageServices();
    servers::ServersPageServices serverPageServices();
    void showAddNodesMenu(QWidget& anchor, bool compact);
    void createTray();
    QCoro::Task<> beforeHide();
    QCoro::Task<> exitApp();

    ClientServices& m_services;
    shell::DeepLinkSource& m_links;
    bool m_hasTray;
    bool m_quitting = false;
    std::unique_ptr<QtTranslations> m_qtTranslations;
    // Whether the start's show of the window is done or no longer wanted; shared with its waits.
    std::shared_ptr<bool> m_firstShown = std::make_shared<bool>(false);
    std::unique_ptr<shell::DesktopWindow> m_window;
    // What the settings pages work with, made with the root.
    std::unique_ptr<shell::ControllerSettingsCore> m_settingsCore;
    std::unique_ptr<shell::ServiceLogSharing> m_logSharing;
    std::unique_ptr<DebugLogPageActions> m_debugLogActions;
    platform::linux::DesktopUrlLauncher m_urls;
    platform::linux::QtClipboard m_clipboard;
    platform::linux::QtFilePicker m_filePicker;
    std::optional<shell::HomeServices> m_home;
    shell::AppRoot* m_root = nullptr;
    QPointer<nodes::AddNodesMenu> m_addNodesPlain;
    QPointer<nodes::AddNodesMenu> m_addNodesCompact;
    std::unique_ptr<shell::TrayIcon> m_tray;
    engine::Subscription m_trayNotices;
    std::unique_ptr<shell::SubscriptionConfirmDialog> m_confirmation;
    std::unique_ptr<SubscriptionLinkAdder> m_subscriptions;
    std::unique_ptr<nodes::SubscriptionUpdateSettings> m_subscriptionSettings;
    std::unique_ptr<routing::ConnectionRouteModeNotices> m_routeModeNotices;
    std::unique_ptr<shell::LinkRefusalNotices> m_linkNotices;
    std::unique_ptr<shell::DeepLinkHandler> m_linkHandler;
    engine::Subscription m_linkSubscription;
};

} // namespace host
