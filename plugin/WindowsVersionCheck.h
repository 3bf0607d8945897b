#pragma once

namespace yx_windows {

// Whether the running Windows is at least this major, minor and service-pack version
// (VerifyVersionInfoW); false where the system is not Windows. Free of Qt, so the Win32 cross
// build compiles and links it.
bool windowsVersionAtLeast(int major, int minor, int servicePackMajor);

} // namespace yx_windows
