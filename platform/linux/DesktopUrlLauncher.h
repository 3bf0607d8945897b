#pragma once

#include "UrlLauncher.h"

#include <QString>

#include <chrono>

namespace platform::linux {

// Hands the address to the desktop's handler for its scheme (xdg-open) and waits for its exit
// status: xdg-open with no browser behind it ends with a failure. A handler still running after
// `patience` (a browser kept in the foreground) has taken the address. The handler, and the
// browser it starts, run in the launch cgroup (ProcessCgroup.h), outside the DNS guard's
// exemption, so they resolve names through the tunnel like any other program.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    // opener: the program given the address, found on PATH unless it is a path;
    // cgroupFile: where the program's own cgroup is read.
    explicit DesktopUrlLauncher(QString opener = QStringLiteral("xdg-open"),
                                QString cgroupFile = QStringLiteral("/proc/self/cgroup"),
                                std::chrono::milliseconds patience = std::chrono::seconds(10));
    QCoro::Task<bool> openUrl(QUrl url) override;

private:
    QString m_opener;
    QString m_cgroupFile;
    std::chrono::milliseconds m_patience;
};

} // namespace platform::linux
