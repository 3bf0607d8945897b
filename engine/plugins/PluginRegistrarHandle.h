#pragma once

// The engine's plugin registrar as plugin libraries receive it through their C entry points.
#ifdef __cplusplus
extern "C" {
#endif

typedef struct OmbrixPluginRegistrar* OmbrixPluginRegistrarRef;

#ifdef __cplusplus
}
#endif
