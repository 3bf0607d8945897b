#pragma once

#include <string>

namespace platform::win32 {

// The per-user registration of a URL scheme under HKEY_CURRENT_USER\Software\Classes: the
// "URL Protocol" marker and the open command "<path>" "%1". Throws std::runtime_error with the
// system's text; a scheme or path that could change the key or the command is refused.
void registerUrlScheme(const std::wstring& scheme, const std::wstring& executablePath);

} // namespace platform::win32
