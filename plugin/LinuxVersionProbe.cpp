#include "LinuxVersionProbe.h"

#include "AppError.h"

#include <cerrno>
#include <cstring>

#include <sys/utsname.h>

namespace yx_windows {

bool LinuxVersionProbe::isWindowsAtLeast(int, int, int) const { return false; }

std::optional<QString> LinuxVersionProbe::kernelRelease() const {
    utsname name{};
    if (::uname(&name) != 0)
        throw engine::AppError(QStringLiteral("uname: ") + QString::fromLocal8Bit(std::strerror(errno)), errno);
    return QString::fromLocal8Bit(name.release);
}

} // namespace yx_windows
