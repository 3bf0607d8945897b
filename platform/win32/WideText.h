#pragma once

#include <optional>
#include <string>

namespace platform::win32 {

// Strict conversions: an unpaired surrogate or an invalid UTF-8 sequence gives no text at all.
std::optional<std::string> toUtf8(const std::wstring& text);
std::optional<std::wstring> fromUtf8(const std::string& text);

// The system's message for a Win32 or Filtering Platform code, in UTF-8; empty when it has none.
std::string systemErrorText(unsigned long code);

} // namespace platform::win32
