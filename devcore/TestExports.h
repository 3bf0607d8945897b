#pragma once

// Test controls of the development core, found with dlsym on the same handle. Every char*
// result is freed with FreeString; the error texts are empty for success.

#include "CoreExports.h"

#ifdef __cplusplus
extern "C" {
#endif

// Merges a JSON object of failures, delays and scripted replies (the keys are listed with
// devcore::Controls::apply). The variable XDEVCORE_CONFIG carries the same JSON at load.
DEVCORE_EXPORT char* XDevcoreConfigure(const char* json);
// Stops the running core and calls its onExit with text from a new thread.
DEVCORE_EXPORT char* XDevcoreTriggerExit(const char* text);
// Sends a serialised CommunicateMessage / UserLogMessage to every open stream of its kind.
DEVCORE_EXPORT char* XDevcorePushCommunicate(const void* bytes, int32_t length);
DEVCORE_EXPORT char* XDevcorePushUserLog(const void* bytes, int32_t length);
// Sends a seeded mix of user-log records to the running core's user-log streams from a thread of
// the library's own: {"perMinute": n, "seconds": n, "seed": n, "tags": n}, each optional. The
// state's core.userLogGenerator counts what it made and what reached a stream.
DEVCORE_EXPORT char* XDevcoreGenerateUserLog(const char* planJson);
// JSON texts: the calls so far, and the state of the servers and the running core.
DEVCORE_EXPORT char* XDevcoreJournal(void);
DEVCORE_EXPORT char* XDevcoreState(void);
// The state's core.live.geoDigest alone, without the rest of the state.
DEVCORE_EXPORT char* XDevcoreGeoDigest(void);
// How many geo states (a routing mode's, UpdateGeo, a domain added or removed) the running core
// has taken in; -1 when none runs. Cheap to poll, unlike the digest.
DEVCORE_EXPORT int64_t XDevcoreGeoChanges(void);
DEVCORE_EXPORT int64_t XDevcoreOutstandingAllocations(void);
// Stops the core and the API server, forgets controls, journal and certificates. The texts
// and buffers the caller still holds stay valid and counted.
DEVCORE_EXPORT void XDevcoreReset(void);

#ifdef __cplusplus
}
#endif
