#pragma once

#include <string>

namespace platform::win32 {

// Finds the running instance's window by class and title and brings it forward: restored when
// minimised, kept maximised, else shown normally; then on top and in the foreground. False when
// there is no such window.
bool raiseExistingWindow(const std::wstring& className, const std::wstring& title);

} // namespace platform::win32
