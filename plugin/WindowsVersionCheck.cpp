#include "WindowsVersionCheck.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace yx_windows {

bool windowsVersionAtLeast(int major, int minor, int servicePackMajor) {
#ifdef _WIN32
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwMajorVersion = static_cast<DWORD>(major);
    wanted.dwMinorVersion = static_cast<DWORD>(minor);
    wanted.wServicePackMajor = static_cast<WORD>(servicePackMajor);
    DWORDLONG mask = 0;
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
#else
    (void)major;
    (void)minor;
    (void)servicePackMajor;
    return false;
#endif
}

} // namespace yx_windows
