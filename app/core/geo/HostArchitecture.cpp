#include "HostArchitecture.h"

#include <QSysInfo>

namespace core {

QString architectureOfPlatformText(const QString& platformText) {
    const QString text = platformText.toLower();
    const auto containsAny = [&text](std::initializer_list<const char*> needles) {
        for (const char* needle : needles) {
            if (text.contains(QLatin1String(needle))) return true;
        }
        return false;
    };
    if (containsAny({"arm64", "aarch64"})) return QStringLiteral("arm64");
    if (containsAny({"x64", "x86_64", "amd64"})) return QStringLiteral("amd64");
    if (containsAny({"arm"})) return QStringLiteral("arm");
    // Qt names 32-bit x86 "i386"; the archive calls it x86.
    if (containsAny({"x86", "ia32", "i386", "i686"})) return QStringLiteral("x86");
    return QStringLiteral("unknown");
}

QString hostArchitecture() {
    // The build's architecture is the process's: a 32-bit build on a 64-bit system needs the
    // 32-bit driver.
    return architectureOfPlatformText(QSysInfo::buildCpuArchitecture());
}

} // namespace core
