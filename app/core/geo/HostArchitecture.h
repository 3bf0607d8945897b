#pragma once

#include <QString>

namespace core {

// The CPU architecture of this process as the Wintun archive names its folders:
// "arm64", "amd64", "arm", "x86" or "unknown".
QString hostArchitecture();

// The same decision from a platform text that names a CPU (tested in a fixed order, so
// "x86_64" is "amd64" and not "x86").
QString architectureOfPlatformText(const QString& platformText);

} // namespace core
