#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace host {

class ShotClient;

// One picture of the window: `open` goes to the page (and opens its editor) as a user would;
// false when something it needed was not there.
struct WindowShot {
    QString name;
    std::function<bool(ShotClient&)> open;
};

// Every page of the client and its main editors, in the order they are taken: the node pages
// and the add-node editor, the routing faces and tabs with the router rule and DNS server
// editors, the servers with the add-server editor, the settings pages with the login, the log
// and the dashboard of a connected client, then a server's page.
QList<WindowShot> windowShots();

} // namespace host
