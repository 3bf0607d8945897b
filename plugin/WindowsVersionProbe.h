#pragma once

#include "VersionProbe.h"

namespace yx_windows {

// The version test of Windows (VerifyVersionInfoW). Built elsewhere too, where it finds no Windows.
class WindowsVersionProbe final : public VersionProbe {
public:
    bool isWindowsAtLeast(int major, int minor, int servicePackMajor) const override;
    std::optional<QString> kernelRelease() const override;
};

} // namespace yx_windows
