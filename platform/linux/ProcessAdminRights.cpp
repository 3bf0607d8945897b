/*
 * Decides whether the process may administer the network, from its effective user id and the text
 * of its status file.
 */
#include "linux/ProcessAdminRights.h"

#include <QFile>

#include <linux/capability.h>
#include <unistd.h>

#include <utility>

namespace platform::linux {

ProcessAdminRights::ProcessAdminRights(QString statusPath) : m_statusPath(std::move(statusPath)) {}

bool ProcessAdminRights::isRunningAsAdmin() const {
    QFile status(m_statusPath);
    const QByteArray text = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
    return hasAdminRights(::geteuid(), text);
}

bool hasAdminRights(uid_t effectiveUid, const QByteArray& procStatus) {
    if (effectiveUid == 0) return true;
    for (const QByteArray& line : procStatus.split('\n')) {
        if (!line.startsWith("CapEff:")) continue;
        bool ok = false;
        // The hexadecimal mask follows the seven characters of the label: 0000000000001000 has bit
        // 12 set, which is CAP_NET_ADMIN. A value that does not parse gives false.
        const quint64 effective = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (effective & (quint64{1} << CAP_NET_ADMIN)) != 0;
    }
    return false;
}

} // namespace platform::linux
