#pragma once

#include "VersionProbe.h"

namespace yx_windows {

// The running kernel's release, from uname.
class LinuxVersionProbe final : public VersionProbe {
public:
    bool isWindowsAtLeast(int major, int minor, int servicePackMajor) const override;
    std::optional<QString> kernelRelease() const override;
};

} // namespace yx_windows
