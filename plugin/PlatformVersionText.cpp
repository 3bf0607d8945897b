#include "PlatformVersionText.h"

#include "VersionProbe.h"

namespace yx_windows {

QString PlatformVersionText::of(const VersionProbe& probe) {
    if (const std::optional<QString> release = probe.kernelRelease()) return QStringLiteral("Linux ") + *release;
    QString text = QStringLiteral("Windows ");
    // 6.2 is Windows 8 and 6.3 Windows 8.1; a program without a manifest naming Windows 10 is
    // told 6.2 on 10 and 11 too.
    if (probe.isWindowsAtLeast(10, 0, 0))
        text += QStringLiteral("10+");
    else if (probe.isWindowsAtLeast(6, 2, 0))
        text += QStringLiteral("8");
    else if (probe.isWindowsAtLeast(6, 1, 0))
        text += QStringLiteral("7");
    return text;
}

} // namespace yx_windows
