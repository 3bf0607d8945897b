#pragma once

// The core library's C interface, as the client binds it by name.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DEVCORE_EXPORT __attribute__((visibility("default")))

// Returned by value; data (freed with FreeBytes) holds a serialised x.tls.Certificate with PEM
// certificate and key. error is always a text to free with FreeString; empty means success.
typedef struct GenerateTlsResult {
    void* data;
    int32_t length;
    char* error;
} GenerateTlsResult;

// Called at most once per Start, from a thread of the library, when the core ends by itself;
// the receiver frees text with FreeString.
typedef void (*OnExitFn)(char* text);

// Every char* result is an error text, empty for success, freed with FreeString.
DEVCORE_EXPORT char* StartApiServer(void* apiServerConfig, int32_t length);
// Ends the API server: new calls are refused, running ones get a short grace and are then
// cancelled. Succeeds when none runs.
DEVCORE_EXPORT char* StopApiServer(void);
DEVCORE_EXPORT GenerateTlsResult GenerateTls(void);
DEVCORE_EXPORT void FreeString(char* text);
DEVCORE_EXPORT void FreeBytes(void* data);
DEVCORE_EXPORT char* Start(void* yxConfig, int32_t length, OnExitFn onExit);
DEVCORE_EXPORT char* Stop(void);

#ifdef __cplusplus
}
#endif
