#pragma once

#include <QString>

namespace yx_windows {

class VersionProbe;

// The answer of "getPlatformVersion": "Windows " and "10+", "8", "7" or nothing; elsewhere the
// system's name and its kernel release.
class PlatformVersionText {
public:
    static QString of(const VersionProbe& probe);
};

} // namespace yx_windows
