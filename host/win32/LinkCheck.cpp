#include "guard/DnsGuardEngine.h"
#include "win32/ExistingWindow.h"
#include "win32/RegistryUrlScheme.h"
#include "win32/TokenAdminRights.h"
#include "win32/WfpFilterPlatform.h"

#include "WindowsVersionCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

// Builds and removes the DNS guard for the interface given as the first argument, and reports the
// token's elevation, whether the system is Windows 10 or later, and whether a window of the
// program exists. Only the link is checked in CI.
int main(int argc, char** argv) {
    const platform::win32::TokenAdminRights rights;
    std::printf("elevated: %d\n", rights.isRunningAsAdmin() ? 1 : 0);
    std::printf("windows 10+: %d\n", yx_windows::windowsVersionAtLeast(10, 0, 0) ? 1 : 0);
    std::printf("window: %d\n", platform::win32::raiseExistingWindow(L"OMBRIX_WINDOW", L"Ombrix") ? 1 : 0);
    if (argc < 2) return 0;
    try {
        if (argc > 2) platform::win32::registerUrlScheme(L"ombrix-check", L"C:\\ombrix-check.exe");
        platform::win32::WfpFilterPlatform filter;
        platform::guard::DnsGuardEngine engine(filter);
        engine.addDnsBlockFilters(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
        engine.removeDnsBlockFilters();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
