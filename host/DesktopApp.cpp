/*
 * Builds the desktop window over the client services and carries it through to the program's end.
 * initWindow makes the window and must run before runRoot, which builds the home services, the
 * root with its pages, the tray and the link handling, and then arranges the first show. The pages
 * get bundles of references and callbacks; the callbacks look up m_root when they are called,
 * because the bundles are built before it is set. The shared flag m_firstShown settles which path
 * shows the window first, and bringing it to front or quitting sets it too. A quit awaits the
 * clean-up before tray, window and loop go.
 */
#include "DesktopApp.h"

#include "StoredReferences.h"
#include "QtTranslations.h"

#include "NodeSelectionCard.h"

#include "AddNodesMenu.h"
#include "AppRoot.h"
#include "AuthUserStore.h"
#include "ConfirmDialog.h"
#include "MakeChild.h"
#include "MenuPlacement.h"
#include "PromptTextDialog.h"
#include "RootSubscriptionResults.h"
#include "NodeListController.h"
#include "NodeListEvents.h"
#include "NodePages.h"
#include "NodeRowDelegate.h"
#include "RoutingPages.h"
#include "ServerPages.h"
#include "ServerRecords.h"
#include "ServerServices.h"
#include "CoreServerOperations.h"
#include "PageFactory.h"
#include "SelectorsPage.h"
#include "SettingsPageServices.h"
#include "SnackBarQueue.h"
#include "ClientServices.h"
#include "ConnectionController.h"
#include "CoreRoutingPorts.h"
#include "ConnectionLog.h"
#include "CoreController.h"
#include "DebugLogPageActions.h"
#include "DeepLinkSource.h"
#include "DesktopWindow.h"
#include "Detach.h"
#include "Log.h"
#include "LogPages.h"
#include "LinkRefusalNotices.h"
#include "SubscriptionConfirmDialog.h"
#include "SubscriptionController.h"
#include "SubscriptionAutoUpdater.h"
#include "SubscriptionUpdateSettings.h"
#include "Theme.h"
#include "TrayIcon.h"
#include "UrlSchemeRegistration.h"
#include "WindowGeometry.h"
#include "linux/QtScreens.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace host {

namespace {
// The root's pages: one call per module that has pages; the other branches show placeholders.
shell::PageFactory rootPages(shell::SettingsPageServices settingsServices, nodes::NodesPageServices nodeServices,
                              logs::ConnectionLog& connectionLog, routing::RoutingPageServices routingServices,
                              servers::ServersPageServices serverServices) {
    shell::PageFactory pages;
    pages.setBranch(shell::NaviDestination::outbound, nodes::nodePages(std::move(nodeServices)));
    pages.setBranch(shell::NaviDestination::settings, shell::settingsPages(std::move(settingsServices)));
    pages.setBranch(shell::NaviDestination::log, logs::logPages(connectionLog));
    pages.setBranch(shell::NaviDestination::route, routing::routingPages(std::move(routingServices)));
    pages.setBranch(shell::NaviDestination::server, servers::serverPages(std::move(serverServices)));
    return pages;
}

// How long the first show of the window waits for the stored nodes.
constexpr std::chrono::milliseconds kRowsWaitLimit{2000};

// The first show only: once the window was shown, hidden or the run ends, it is the user's.
void showFirst(shell::DesktopWindow& window, bool& shown) {
    // std::exchange sets the flag and returns its old value, so only the first caller goes on.
    // With rows published after 300 ms the coroutine shows the window, and the timer at 2000 ms
    // finds true and returns; with rows after 3000 ms it is the other way round.
    if (std::exchange(shown, true)) return;
    window.show();
    window.raise();
    window.activateWindow();
}

// The window can be destroyed and DesktopApp can end while this coroutine is suspended. So the
// window comes as a QPointer, which turns null, and the flag as a shared_ptr, which the
// coroutine's frame keeps alive.
QCoro::Task<> showWhenRowsPublished(ClientServices& services, QPointer<shell::DesktopWindow> window,
                                    std::shared_ptr<bool> shown) {
    try {
        co_await services.nodeRowsPublished();
    } catch (const std::exception&) {
        co_return;  // the services went first: the run ends
    }
    if (window) showFirst(*window, *shown);
}

} // namespace

DesktopApp::DesktopApp(ClientServices& services, shell::DeepLinkSource& links, bool hasTray)
    : m_services(services), m_links(links), m_hasTray(hasTray) {}

// Links stop first, so none arrives while the parts that handle it come down. The tray goes before
// the window because its callbacks and notices refer to the window, and the window takes the root
// given to it in runRoot along.
DesktopApp::~DesktopApp() {
    m_linkSubscription = {};
    m_tray.reset();
    m_window.reset();
}

QCoro::Task<> DesktopApp::initWindow() {
    m_qtTranslations = std::make_unique<QtTranslations>(m_services.language());
    m_window = std::make_unique<shell::DesktopWindow>(m_services.settings(), m_hasTray);
    platform::linux::QtScreens screens;
    // Placed before the first show, so the window does not appear somewhere else and then jump.
    m_window->setGeometry(shell::initialWindowGeometry(m_services.settings(), screens));
    engine::logDebug(QStringLiteral("window initialized"));
    // The database opens meanwhile on its own thread, the longer the more nodes it holds; the
    // fonts the node rows are drawn with are loaded while this thread would wait, not at the
    // first paint of the list.
    nodes::NodeRowDelegate::prepareFonts(ui::themeFont(m_services.interfaceLanguage(), QApplication::font()));
    // Nothing above is awaited; the co_return is what makes this function a coroutine, as its Task
    // return type needs.
    co_return;
}

// Runs while the root's constructor arguments are being evaluated, so m_root is not set yet and
// must not be used here outside a callback. The helpers are members because the returned bundle
// refers to them without owning them, as with the raw pointer to m_debugLogActions; they have to
// live as long as the pages.
shell::SettingsPageServices DesktopApp::settingsServices() {
    m_settingsCore = std::make_unique<shell::ControllerSettingsCore>(m_services.coreController(), m_services.settings());
    m_logSharing = std::make_unique<shell::ServiceLogSharing>(m_services.loggingService());
    m_debugLogActions = std::make_unique<DebugLogPageActions>(m_services.debugLogs(), [this] {
        // Confirm does nothing while the reason is empty.
        const settings::AppLocalizations texts = m_root->texts();
        // The texts are fetched from the root each time the dialog opens, so the dialog speaks the
        // language in use at that moment.
        return ui::promptTextDialog(*m_window, DebugLogPageActions::reasonDialogTitle(texts), std::nullopt, texts,
                                    ui::EmptyText::Refused, texts.text(QStringLiteral("原因"), QStringLiteral("Reason")));
    });
    const shell::AccountPageServices account{&m_services.auth(), &m_services.authController(), &m_services.clock(),
                                             m_services.runningAsAdministrator()};
    return shell::SettingsPageServices{m_services.settings(), m_services.language(), *m_settingsCore, *m_logSharing,
                                       m_urls, m_clipboard, m_debugLogActions.get(), &m_services.snackBars(), {}, QStringLiteral(":/"),
                                       account};
}

nodes::NodesPageServices DesktopApp::nodePageServices() {
    m_subscriptionSettings = std::make_unique<nodes::SubscriptionUpdateSettings>(
        m_services.settings(), m_services.coreController(), m_services.subscriptionAutoUpdater());
    // The pages are made after the root, but the place is asked for at each use.
    return nodes::NodesPageServices{
        m_services.nodeList(), m_services.connectionController().states(), m_services.nodeRepository(),
        [this]() -> std::optional<nodes::EditorPlace> {
            // Until runRoot has set m_root there is nowhere to open an editor, and the caller is
            // told so with nullopt.
            if (!m_root) return std::nullopt;
            return nodes::EditorPlace{*m_root, m_root->windowWidth(), m_root->editorPages(), m_services.snackBars(),
                                      m_root->texts()};
        },
        [this](QWidget& anchor, bool compact) { showAddNodesMenu(anchor, compact); },
        [this](QWidget& parent, QString title) -> QCoro::Task<std::optional<QString>> {
            return ui::promptTextDialog(parent, std::move(title), std::nullopt, m_root->texts());
        },
        nodes::SubscriptionsPageServices{m_services.subscriptionController(), *m_subscriptionSettings},
        [this](core::StoredKind kind, QStringList keys) { return deleteUsedQuestion(kind, std::move(keys)); }};
}

// Looks up which stored items use the keys about to be deleted and words a question from them. An
// empty string means there is nothing to ask: no users were found, or there is no root to take the
// texts from.
QCoro::Task<QString> DesktopApp::deleteUsedQuestion(core::StoredKind kind, QStringList keys) {
    // kind and keys are captured by value, so the query has its own copies and does not reach into
    // this coroutine's frame while it is suspended.
    const auto users = [kind, keys](db::Connection& c) { return core::storedUsersOf(c, kind, keys); };
    const QList<core::StoredUser> found = co_await m_services.database().run(users);
    // The root is checked after the await, not before it, because its texts are needed only now.
    if (found.isEmpty() || !m_root) co_return QString();
    co_return core::deleteUsedQuestion(found, m_root->texts());
}

routing::RoutingPageServices DesktopApp::routingPageServices() {
    // Kept as a member since the bundle below carries just a raw pointer to it.
    m_routeModeNotices = std::make_unique<routing::ConnectionRouteModeNotices>(m_services.connectionController());
    return routing::RoutingPageServices{
        m_services.database(), m_services.coreController(), m_services.messages(), m_services.settings(),
        [this]() -> std::optional<routing::RoutingEditorPlace> {
            if (!m_root) return std::nullopt;
            return routing::RoutingEditorPlace{*m_root, m_root->windowWidth(), m_root->editorPages()};
        },
        {},
        m_routeModeNotices.get(),
        [this](QWidget& parent) -> QWidget* {
            // Put together each time the page is made, not when the bundle is built, so by then
            // m_root and m_home are both set.
            nodes::SelectorsPageServices selectors{m_services.database(), m_services.nodeRepository(),
                                                   m_services.nodeList(), m_services.coreController(),
                                                   m_services.messages(), m_services.language()};
            // The proxy selector "代理" is edited through the home page's card, shown here too.
            selectors.proxySelectorCard = [this](QWidget& grid) -> QWidget* {
                auto* card = ui::makeChild<shell::NodeSelectionCard>(&grid, m_services.connectionHolder(),
                                                                     m_services.nodeSelection(), m_root->texts(),
                                                                     m_home->proxySelector);
                // The card is the connection's context object: Qt drops the connection when the
                // card is destroyed, so the lambda cannot run with a dangling card. Without it, a
                // language change after the page had closed would reach a deleted widget.
                QObject::connect(m_root, &shell::AppRoot::appearanceChanged, card,
                                 [this, card] { card->retranslate(m_root->texts()); });
                return card;
            };
            return ui::makeChild<nodes::SelectorsPage>(&parent, std::move(selectors));
        }};
}

servers::ServersPageServices DesktopApp::serverPageServices() {
    // The address lookup below runs long after this function has returned. What it captures is the
    // object this reference names, which ClientServices owns, and not a local copy.
    servers::ServerServices& servers = m_services.serverServices();
    return servers::ServersPageServices{
        m_services.database(), servers.secrets(), servers.records(), servers.operations(), m_filePicker,
        m_services.snackBars(), [&servers](QString address) { return servers.countryOf(std::move(address)); },
        [this]() -> std::optional<servers::ServerViewPlace> {
            if (!m_root) return std::nullopt;
            return servers::ServerViewPlace{*m_root, m_root->windowWidth(), m_root->editorPages(), m_services.snackBars(),
                                            m_root->texts()};
        },
        ui::confirmDialog,
        servers::QuickDeployHooks{servers.deploymentTracker(), servers.deployCore(), servers.secrets(),
                                  m_services.language(),
                                  [this](QList<db::OutboundHandler> nodes, QString group) {
                                      // Deployed nodes go in as an event to the node list
                                      // controller, with their group, and are not written to the
                                      // repository from here.
                                      m_services.nodeList().add(nodes::AddNodes{std::move(nodes), std::move(group)});
                                  }}};
}

// The menu is made at its first use, when the root and the subscription store exist; the page's
// own button only asks for it.
void DesktopApp::showAddNodesMenu(QWidget& anchor, bool compact) {
    // m_subscriptions is made later in runRoot than the root itself, so both are checked; a
    // request before then does nothing.
    if (!m_root || !m_subscriptions) return;
    // There is one menu for each form. The reference binds to the member, so the menu made below
    // is stored there and found again at the next request of the same form.
    auto& menu = compact ? m_addNodesCompact : m_addNodesPlain;
    if (!menu) {
        // A child of the root: it lives no longer than the window it refers to.
        menu = ui::makeChild<nodes::AddNodesMenu>(
            m_root, nodes::AddNodesServices{*m_root, m_root->windowWidth(), m_root->editorPages(), m_services.snackBars(),
                                    m_services.language(), m_services.nodeList(), m_services.nodeRepository(),
                                    m_services.xApiClient(), m_clipboard, *m_subscriptions},
            compact ? nodes::AddNodesMenuForm::compact : nodes::AddNodesMenuForm::plain);
        // This widget only carries itemMenu(), which is what pops up; the widget itself stays out
        // of sight on the root.
        menu->hide();
    }
    // Done at every opening, as the language may have changed since the menu was made.
    menu->retranslate();
    ui::popupMenuBelow(menu->itemMenu(), anchor);
}

// Needs the window from initWindow. The order matters: the home services come before the root
// built from them, m_root is set before the tray, the confirmation dialog and the subscription
// results take it, and links are listened to only once the handler and its parts exist.
void DesktopApp::runRoot() {
    shell::DesktopWindow* window = m_window.get();
    m_home.emplace(shell::HomeServices{m_services.connectionHolder(), m_services.nodeSelection(),
                                       m_services.customRouteModes(), m_services.runningAsAdministrator(),
                                       [window] { window->hideToTray(); }, &m_services.snackBars(),
                                       shell::ProxySelectorEditing{m_services.database(),
                                                                   nodes::SelectorEditorServices{
                                                                       m_services.nodeRepository(), m_services.nodeList(),
                                                                       m_services.messages()}}});
    // The service bundles are made as function arguments, and C++ leaves their order of evaluation
    // open. None of the functions that make them may rely on another having run, though all can
    // rely on m_home.
    auto root = std::make_unique<shell::AppRoot>(m_services.settings(), m_services.language(), *m_home,
                                                 rootPages(settingsServices(), nodePageServices(), m_services.connectionLog(),
                                                           routingPageServices(), serverPageServices()));
    // The pointer is taken before the move below leaves the local root empty; from then on the
    // window owns the root and m_root only refers to it.
    m_root = root.get();
    window->setRoot(std::move(root));
    window->setBeforeHide([this] { return beforeHide(); });
    if (m_hasTray) createTray();

    // Elevated runs leave the user's own registration alone.
    shell::registerUrlScheme(m_services.urlSchemeRegistrar(), QApplication::applicationFilePath(),
                             m_services.runningAsAdministrator());

    m_confirmation = std::make_unique<shell::SubscriptionConfirmDialog>(*m_root, m_services.language());
    m_services.subscriptionResults().setWindow(*m_root);
    m_subscriptions = std::make_unique<SubscriptionLinkAdder>(m_services.subscriptionController());
    m_linkNotices = std::make_unique<shell::LinkRefusalNotices>(m_services.snackBars(), m_services.language());
    m_linkHandler =
        std::make_unique<shell::DeepLinkHandler>(*m_confirmation, *m_subscriptions, m_services.auth(), *m_linkNotices);
    m_linkSubscription = m_links.listen([this](QString link) { return m_linkHandler->handleDeepLink(std::move(link)); });

    // The first paint shows the stored nodes: a window shown before they reach the table would
    // paint it empty and again. A read that takes long shows the window at the limit.
    QTimer::singleShot(kRowsWaitLimit, window, [window, shown = m_firstShown] { showFirst(*window, *shown); });
    // Detached, so runRoot returns without waiting for the rows. It races the timer above, which
    // has the window as its context and so does not fire once the window is gone.
    engine::detach(showWhenRowsPublished(m_services, window, m_firstShown), QStringLiteral("show the window"));
}

// Called from runRoot after m_root is set, since the tray's menu follows the root's appearance
// signal. The connect and disconnect items only add events to the connection controller; they do
// not wait for a result.
void DesktopApp::createTray() {
    m_tray = std::make_unique<shell::TrayIcon>(
        m_services.coreController().statusStream(), m_services.language(),
        [this](shell::TrayAction action) {
            switch (action) {
            case shell::TrayAction::connect: m_services.connectionController().add(core::ConnectRequested{}); break;
            case shell::TrayAction::disconnect:
                m_services.connectionController().add(core::DisconnectRequested{});
                break;
            case shell::TrayAction::quit: quit(); break;
            case shell::TrayAction::none: break;
            }
        },
        [this] { bringToFront(); });
    // With the tray as context object the connection ends when m_tray is reset, so the lambda
    // never meets a null m_tray.
    QObject::connect(m_root, &shell::AppRoot::appearanceChanged, m_tray.get(), [this] { m_tray->rebuildMenu(); });
    // A message for a window the user hid (a connect from the tray that failed) would wait there
    // unseen: the tray says it too.
    m_trayNotices = m_services.snackBars().shown().subscribe([this](const std::optional<settings::SnackBarMessage>& m) {
        // Speaks only for a window the user has hidden. Before the first show the window is
        // invisible too, but the flag is still false and the message can wait for it. Example: a
        // connect from the tray fails with the window hidden, the flag is true and isVisible() is
        // false, so the tray shows the text.
        if (m && m_tray && m_window && *m_firstShown && !m_window->isVisible()) m_tray->showNotice(m->text);
    });
    m_tray->show();
    engine::logDebug(QStringLiteral("tray manager initialized"));
}

void DesktopApp::bringToFront() {
    // There is no window yet when this is called before initWindow; the flag then stays false and
    // the normal first show still takes place.
    if (!m_window) return;
    *m_firstShown = true;
    // The flag is already set at this point, so a first show still pending will not raise the
    // window again after the user has hidden it.
    m_window->bringToFront();
    // The user now has the window in front of them, so the tray's copy of the message is no longer
    // needed.
    if (m_tray) m_tray->clearNotice();
    engine::logInfo(QStringLiteral("window brought to front"));
}

// Sets the first-show flag as well: if the user quits at 500 ms and the clean-up lasts beyond the
// 2000 ms limit, the timer finds true and does not bring the window up in the middle of it.
void DesktopApp::quit() {
    // Queued: the tray must not go while its own menu signal is being delivered.
    *m_firstShown = true;
    // Only the first call queues exitApp; a second quit during the clean-up finds true and does
    // nothing, so the clean-up is not started twice.
    if (!std::exchange(m_quitting, true))
        QMetaObject::invokeMethod(
            qApp, [this] { engine::detach(exitApp(), QStringLiteral("exitApp")); }, Qt::QueuedConnection);
}

QCoro::Task<> DesktopApp::beforeHide() {
    // The clean-up is null until the core controller has been made; before that, hiding has
    // nothing to wait for.
    if (ExitCleanup* cleanup = m_services.exitCleanup()) co_await cleanup->beforeHide();
}

// The tray's quit: the clean-up, then the tray icon and the window go, then the loop ends.
QCoro::Task<> DesktopApp::exitApp() {
    // Awaited while the tray and the window still exist. A quit before the core controller is made
    // finds null here and goes straight on.
    if (ExitCleanup* cleanup = m_services.exitCleanup()) co_await cleanup->beforeQuit();
    // From here on the snack bar subscription finds m_tray null and shows no more notices.
    m_tray.reset();
    // A quit handed over during the start comes before the window.
    if (m_window) {
        m_window->allowClose();
        m_window->close();
    }
    // Asked for explicitly, so the loop ends even when there was no window to close.
    QApplication::quit();
}

} // namespace host
