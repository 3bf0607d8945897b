/*
 * Looks a top-level window up, then adjusts its show state and its z-order; once the window is
 * found the answer is true, whatever the later calls return.
 */
#include "win32/ExistingWindow.h"

#include <windows.h>

namespace platform::win32 {

bool raiseExistingWindow(const std::wstring& className, const std::wstring& title) {
    const HWND window = ::FindWindowW(className.c_str(), title.c_str());
    if (!window) return false;
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the structure's size filled in beforehand, and fails without it.
    placement.length = sizeof placement;
    if (::GetWindowPlacement(window, &placement)) {
        if (placement.showCmd == SW_SHOWMINIMIZED)
            ::ShowWindow(window, SW_RESTORE);
        else if (placement.showCmd != SW_SHOWMAXIMIZED)
            ::ShowWindow(window, SW_SHOWNORMAL);
    }
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(window);
    return true;
}

} // namespace platform::win32
