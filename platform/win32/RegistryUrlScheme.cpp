/*
 * Writes a URL scheme's registration into the current user's part of the registry. Both inputs are
 * checked before the first write; then the scheme key and the command key below it are created and
 * filled. Handles close themselves, also when a failed call throws. Repeating the call opens the
 * same keys and overwrites their values.
 */
#include "win32/RegistryUrlScheme.h"

#include "win32/WideText.h"

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace platform::win32 {

namespace {

struct CloseKey {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using KeyHandle = std::unique_ptr<std::remove_pointer_t<HKEY>, CloseKey>;

// Registry functions return their error code instead of setting GetLastError, so callers pass it
// in.
[[noreturn]] void fail(const char* call, LSTATUS code) {
    throw std::runtime_error(std::string(call) + systemErrorText(static_cast<unsigned long>(code)));
}

KeyHandle createKey(HKEY parent, const std::wstring& path) {
    HKEY raw = nullptr;
    const LSTATUS code = ::RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                           nullptr, &raw, nullptr);
    if (code != ERROR_SUCCESS) fail("RegCreateKeyExW", code);
    return KeyHandle(raw);
}

void setText(HKEY key, const wchar_t* name, const std::wstring& value) {
    // The size is in bytes and includes the terminating null: an empty value takes (0 + 1) * 2 = 2
    // bytes.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS code = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    if (code != ERROR_SUCCESS) fail("RegSetValueExW", code);
}

// RFC 3986 scheme characters only: no separator can reach the key path.
bool isSchemeName(const std::wstring& scheme) {
    // The empty check must come first, as scheme[0] is read next. "a+b" passes, "1ab" fails here
    // and "a\b" fails in the loop.
    if (scheme.empty() || !((scheme[0] >= L'a' && scheme[0] <= L'z') || (scheme[0] >= L'A' && scheme[0] <= L'Z')))
        return false;
    for (wchar_t c : scheme)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'+' ||
              c == L'-' || c == L'.'))
            return false;
    return true;
}

} // namespace

void registerUrlScheme(const std::wstring& scheme, const std::wstring& executablePath) {
    if (!isSchemeName(scheme)) throw std::runtime_error("not a URL scheme name");
    // A quote in the path would end the quoted program early and add arguments.
    if (executablePath.empty() || executablePath.find(L'"') != std::wstring::npos)
        throw std::runtime_error("not a program path");
    const KeyHandle schemeKey = createKey(HKEY_CURRENT_USER, L"Software\\Classes\\" + scheme);
    setText(schemeKey.get(), L"URL Protocol", L"");
    const KeyHandle command = createKey(schemeKey.get(), L"shell\\open\\command");
    // A null name sets the key's default value, which the shell runs with %1 replaced by the URL.
    // The quotes keep a path with spaces in one piece.
    setText(command.get(), nullptr, L"\"" + executablePath + L"\" \"%1\"");
}

} // namespace platform::win32
