#pragma once

#include <QString>

#include <optional>

namespace yx_windows {

// What the running system says about its version.
class VersionProbe {
public:
    virtual ~VersionProbe() = default;

    // Whether the system is Windows of at least this major, minor and service-pack version.
    virtual bool isWindowsAtLeast(int major, int minor, int servicePackMajor) const = 0;
    // The kernel's release on a system that is not Windows; none on Windows.
    virtual std::optional<QString> kernelRelease() const = 0;
};

} // namespace yx_windows
