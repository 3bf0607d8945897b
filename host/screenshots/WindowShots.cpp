#include "WindowShots.h"

#include "ShotClient.h"

#include "AppRoot.h"
#include "ChoiceChips.h"
#include "ClientServices.h"
#include "ConnectionController.h"
#include "ConnectionHolder.h"
#include "DesktopApp.h"
#include "HomeShell.h"
#include "Navigator.h"
#include "OutboundPage.h"
#include "RoutingPage.h"
#include "ServerCard.h"
#include "ServerPage.h"
#include "ServersPage.h"
#include "SettingItem.h"
#include "SideDrawer.h"

#include "DevcoreControls.h"
#include "OutboundRepository.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "x/userlogger/userlogger.pb.h"

#include <cstdio>
#include <string>
#include <tuple>

namespace host {

namespace {

using namespace std::chrono_literals;

shell::AppRoot& rootOf(ShotClient& client) { return *client.desktop().root(); }

// The shown widget of that type and name, in the window or in a dialog over it.
template <typename T>
T* shown(ShotClient&, const QString& name = {}) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (T* found : top->findChildren<T*>(name))
            if (found->isVisible()) return found;
    return nullptr;
}

bool missing(const char* what) {
    std::fprintf(stderr, "not found: %s\n", what);
    return false;
}

bool go(ShotClient& client, const QString& location) {
    if (auto* drawer = rootOf(client).findChild<shell::SideDrawer*>(); drawer && drawer->isOpen()) drawer->close();
    if (!rootOf(client).navigator().go(location)) return missing("the location");
    engine::testing::processEventsFor(300ms);
    return true;
}

bool click(ShotClient& client, const QString& buttonName) {
    auto* button = shown<QAbstractButton>(client, buttonName);
    if (!button) return missing(qPrintable(buttonName));
    button->click();
    return true;
}

bool nodeSegment(ShotClient& client, nodes::OutboundPageSegment segment) {
    if (!go(client, QStringLiteral("/node"))) return false;
    auto* page = shown<nodes::OutboundPage>(client);
    if (!page) return missing("the nodes page");
    page->showSegment(segment);
    return true;
}

// The routing page on its simple or advanced face, at the segment of that key.
bool routingSegment(ShotClient& client, bool advanced, int segment) {
    if (!go(client, QStringLiteral("/route"))) return false;
    auto* page = shown<routing::RoutingPage>(client);
    if (!page) return missing("the routing page");
    if (page->isAdvanced() != advanced) page->faceSwitch()->click();
    QPushButton* chip = page->segments()->chip(QString::number(segment));
    if (!chip) return missing("the routing segment");
    chip->click();
    engine::testing::processEventsFor(300ms);
    return true;
}

bool serverSegment(ShotClient& client, servers::ServersPage::Segment segment) {
    if (!go(client, QStringLiteral("/server"))) return false;
    auto* page = shown<servers::ServersPage>(client);
    if (!page) return missing("the servers page");
    // The page keeps a server it opened; its back action closes it.
    if (page->serverPage()) page->closeServer();
    page->choose(segment);
    return true;
}

// A click on the first server's card opens its page.
bool openServer(ShotClient& client) {
    if (!serverSegment(client, servers::ServersPage::Segment::servers)) return false;
    auto* card = shown<servers::ServerCard>(client);
    if (!card) return missing("a server card");
    const QPointF middle(card->width() / 2.0, card->height() / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, middle, card->mapToGlobal(middle), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(card, &event);
    }
    return true;
}

bool addNode(ShotClient& client) {
    if (!nodeSegment(client, nodes::OutboundPageSegment::nodes) || !click(client, QStringLiteral("addNodes"))) return false;
    QMenu* menu = nullptr;
    engine::testing::processEventsUntil([&] {
        menu = rootOf(client).findChild<QMenu*>(QStringLiteral("addNodesMenu"));
        return menu && menu->isVisible();
    }, 3s);
    auto* manual = menu ? menu->findChild<QAction*>(QStringLiteral("addManually")) : nullptr;
    if (!manual) return missing("the add menu's manual item");
    menu->close();
    manual->trigger();
    return true;
}

bool routerRule(ShotClient& client) {
    if (!routingSegment(client, true, static_cast<int>(routing::AdvancedRoutePageSegment::mode))) return false;
    auto* chips = shown<ui::ChoiceChips>(client, QStringLiteral("routeModeChips"));
    if (!chips) return missing("the route mode chips");
    for (const QString& key : chips->keys()) {
        if (chips->chip(key)->text() == QLatin1String("Gaming")) chips->chip(key)->click();
    }
    engine::testing::processEventsFor(300ms);
    return click(client, QStringLiteral("addRouterRule"));
}

// Connected through the stand-in desktop proxy, with a few connections in the core's log.
bool connectWithLog(ShotClient& client) {
    ClientServices& services = client.services();
    if (services.connectionHolder().state().status != core::XStatus::connected) {
        services.connectionController().add(core::ConnectRequested{});
        if (!engine::testing::processEventsUntil(
                [&] { return services.connectionHolder().state().status == core::XStatus::connected; }, 20s))
            return missing("a connected core");
        core::testing::DevcoreControls core(QStringLiteral(DEVCORE_LIBRARY_PATH));
        if (!engine::testing::processEventsUntil([&] { return core.userLogStreams() >= 1; }, 5s))
            return missing("the core's user log");
        // The log names the node by its id.
        const QList<db::OutboundHandler> stored = engine::testing::runTask(services.nodeRepository().getHandlers());
        const std::string node = stored.isEmpty() ? std::string("direct") : std::to_string(stored.first().id);
        for (const auto& [sid, destination, tag] :
             {std::tuple{1u, "www.example.com", std::string("direct")}, std::tuple{2u, "video.example.net", node},
              std::tuple{3u, "142.250.72.14", node}, std::tuple{4u, "api.example.io", std::string("direct")}}) {
            x::userlogger::UserLogMessage record;
            auto* route = record.mutable_routemessage();
            route->set_sid(sid);
            route->set_dst(destination);
            route->set_tag(tag);
            route->set_selectortag("代理");
            core.pushUserLog(record);
        }
    }
    return true;
}

} // namespace

QList<WindowShot> windowShots() {
    using Segment = routing::AdvancedRoutePageSegment;
    QList<WindowShot> shots{
        {QStringLiteral("nodes"), [](ShotClient& c) { return nodeSegment(c, nodes::OutboundPageSegment::nodes); }},
        {QStringLiteral("subscriptions"),
         [](ShotClient& c) { return nodeSegment(c, nodes::OutboundPageSegment::subscriptions); }},
        {QStringLiteral("add-node"), addNode},
        {QStringLiteral("add-node-form"),
         [](ShotClient& c) {
             if (!addNode(c)) return false;
             engine::testing::processEventsFor(300ms);
             auto* tabs = shown<QTabWidget>(c, QStringLiteral("addDialogTabs"));
             if (!tabs) return missing("the add dialog's tabs");
             tabs->setCurrentIndex(0);
             return true;
         }},
        {QStringLiteral("home"),
         [](ShotClient& c) {
             if (!go(c, QStringLiteral("/node"))) return false;
             rootOf(c).homeShell().openDashboardDrawer();
             return true;
         }},
        {QStringLiteral("routing-proxy"), [](ShotClient& c) { return routingSegment(c, false, 0); }},
        {QStringLiteral("routing-direct"), [](ShotClient& c) { return routingSegment(c, false, 1); }},
        {QStringLiteral("routing-mode"),
         [](ShotClient& c) { return routingSegment(c, true, static_cast<int>(Segment::mode)); }},
        {QStringLiteral("add-router-rule"), routerRule},
        {QStringLiteral("routing-set"), [](ShotClient& c) { return routingSegment(c, true, static_cast<int>(Segment::set)); }},
        {QStringLiteral("routing-selector"),
         [](ShotClient& c) { return routingSegment(c, true, static_cast<int>(Segment::selector)); }},
        {QStringLiteral("routing-dns"), [](ShotClient& c) { return routingSegment(c, true, static_cast<int>(Segment::dns)); }},
        {QStringLiteral("add-dns-server"),
         [](ShotClient& c) {
             return routingSegment(c, true, static_cast<int>(Segment::dns)) && click(c, QStringLiteral("addDnsServer"));
         }},
        {QStringLiteral("servers"), [](ShotClient& c) { return serverSegment(c, servers::ServersPage::Segment::servers); }},
        {QStringLiteral("server-keys"), [](ShotClient& c) { return serverSegment(c, servers::ServersPage::Segment::keys); }},
        {QStringLiteral("add-server"),
         [](ShotClient& c) {
             return serverSegment(c, servers::ServersPage::Segment::servers) && click(c, QStringLiteral("serverAdd"));
         }},
    };
    for (const shell::SettingItem item : shell::kSettingItems) {
        const QString location = shell::settingLocationOf(item);
        shots.append({QStringLiteral("setting-") + shell::routeNameOf(item), [location](ShotClient& c) { return go(c, location); }});
    }
    shots.append({QStringLiteral("login-email"), [](ShotClient& c) {
                      return go(c, shell::settingLocationOf(shell::SettingItem::account)) &&
                             click(c, QStringLiteral("loginByEmail"));
                  }});
    shots.append({QStringLiteral("log"), [](ShotClient& c) { return connectWithLog(c) && go(c, QStringLiteral("/log")); }});
    shots.append({QStringLiteral("home-connected"), [](ShotClient& c) {
                      if (!connectWithLog(c) || !go(c, QStringLiteral("/node"))) return false;
                      rootOf(c).homeShell().openDashboardDrawer();
                      return true;
                  }});
    // Last: its failed status check leaves a message on the screen for a while.
    shots.append({QStringLiteral("server"), openServer});
    return shots;
}

} // namespace host
