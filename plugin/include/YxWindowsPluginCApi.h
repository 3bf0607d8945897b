#pragma once

#include "plugins/PluginRegistrarHandle.h"

#if defined(_WIN32)
#if defined(yx_windows_plugin_EXPORTS)
#define YX_WINDOWS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define YX_WINDOWS_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define YX_WINDOWS_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The desktop plugin's one entry point: registers YxWindowsPlugin with the engine's registrar
// of the name "YxWindowsPluginCApi".
YX_WINDOWS_PLUGIN_EXPORT void YxWindowsPluginCApiRegisterWithRegistrar(OmbrixPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
