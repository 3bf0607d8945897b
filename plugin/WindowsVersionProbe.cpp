#include "WindowsVersionProbe.h"

#include "WindowsVersionCheck.h"

namespace yx_windows {

bool WindowsVersionProbe::isWindowsAtLeast(int major, int minor, int servicePackMajor) const {
    return windowsVersionAtLeast(major, minor, servicePackMajor);
}

std::optional<QString> WindowsVersionProbe::kernelRelease() const { return std::nullopt; }

} // namespace yx_windows
