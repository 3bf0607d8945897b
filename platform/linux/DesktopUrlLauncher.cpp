#include "linux/DesktopUrlLauncher.h"

#include "linux/DetachedStart.h"
#include "linux/ProcessCgroup.h"

#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace platform::linux {

DesktopUrlLauncher::DesktopUrlLauncher(QString opener, QString cgroupFile)
    : m_opener(std::move(opener)), m_cgroupFile(std::move(cgroupFile)) {}

bool DesktopUrlLauncher::openUrl(const QUrl& url) {
    // An address that does not parse would reach the desktop as an empty one.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    const QString program = m_opener.contains(u'/') ? m_opener : QStandardPaths::findExecutable(m_opener);
    if (program.isEmpty()) return false;
    const std::string launched = launchCgroupOf(cgroupOfProcess(m_cgroupFile.toStdString()));
    const std::string procs =
        ensureCgroup(launched) ? std::string(kCgroupMountPoint) + launched + "/cgroup.procs" : std::string();
    return startDetached(program.toStdString(), {url.toEncoded().toStdString()}, procs);
}

} // namespace platform::linux
