#pragma once

#include "Rows.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace servers {

// What the four nodes of a deployment share.
struct DeployedInbounds {
    QList<int> vmessPorts{};
    QList<int> shadowsocksPorts{};
    QString uuid{};
    QString domain{};
    QByteArray certHash{};  // SHA-256 of the DER certificate
};

// VMess, Shadowsocks, Hysteria 2 and VLESS with XTLS Vision, in that order, new and unstored. The
// last two accept the self-signed certificate only by its pinned hash.
QList<db::OutboundHandler> deployedNodes(const QString& serverName, const QString& address,
                                         const DeployedInbounds& inbounds);

} // namespace servers
