/*
 * Asks Windows whether the current process's own token is elevated, opening that token for query
 * only.
 */
#include "win32/TokenAdminRights.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace platform::win32 {

bool TokenAdminRights::isRunningAsAdmin() const {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    // Only the token needs closing; GetCurrentProcess returns a pseudo-handle that does not.
    const std::unique_ptr<std::remove_pointer_t<HANDLE>, decltype(&::CloseHandle)> token(raw, &::CloseHandle);
    TOKEN_ELEVATION elevation{};
    DWORD size = sizeof elevation;
    return ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

} // namespace platform::win32
