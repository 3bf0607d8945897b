#pragma once

#include <QString>

namespace core {

// The folder of the UI engine's assets below "data", and the core library's file name here.
inline constexpr const char* kAssetFolderName = "app_assets";
inline constexpr const char* kCoreLibraryFileName = "libx.so";

// The core library as the plugin package delivers it beside the program:
// <program folder>/data/<asset folder>/packages/yx_windows/assets/<library file>.
QString coreLibraryPathIn(const QString& programDirectory);

// coreLibraryPathIn() of the running executable's resolved folder; logs "pathToLib: " and it.
QString apiLibraryPath();

} // namespace core
