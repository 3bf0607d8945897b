#include "SystemVersionProbe.h"

#ifdef _WIN32
#include "WindowsVersionProbe.h"
#else
#include "LinuxVersionProbe.h"
#endif

namespace yx_windows {

std::unique_ptr<VersionProbe> systemVersionProbe() {
#ifdef _WIN32
    return std::make_unique<WindowsVersionProbe>();
#else
    return std::make_unique<LinuxVersionProbe>();
#endif
}

} // namespace yx_windows
