#pragma once

#include "AdminRights.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace platform::linux {

// Root, or the network-administration capability in the effective set: what the tunnel device
// and the nftables guard need. A status that cannot be read counts as not elevated.
class ProcessAdminRights final : public AdminRights {
public:
    explicit ProcessAdminRights(QString statusPath = QStringLiteral("/proc/self/status"));
    bool isRunningAsAdmin() const override;

private:
    QString m_statusPath;
};

// The rule itself: effective uid 0, or bit CAP_NET_ADMIN of the "CapEff:" line (hexadecimal).
bool hasAdminRights(uid_t effectiveUid, const QByteArray& procStatus);

} // namespace platform::linux
