/*
 * Finds an interface's index by its exact name.
 */
#include "linux/QtNetworkInterfaces.h"

#include <QNetworkInterface>

namespace platform::linux {

std::optional<qint64> QtNetworkInterfaces::indexOf(const QString& name) const {
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        // Qt reports index 0 when it is unknown, so that counts as not found.
        if (nic.name() == name && nic.index() > 0) return nic.index();
    }
    return std::nullopt;
}

} // namespace platform::linux
