#pragma once

#include <cstddef>
#include <cstdint>

// The C interface of the core library. Every text is NUL-terminated UTF-8 and owned by the
// library until it comes back through FreeString; the GenerateTls data comes back through
// FreeBytes.
extern "C" {

struct GenerateTlsResult {
    void* data;
    std::int32_t length;
    char* error;
};

using CoreOnExitFn = void (*)(char* text);
using CoreStartApiServerFn = char* (*)(void* config, std::int32_t length);
using CoreStopApiServerFn = char* (*)();
using CoreGenerateTlsFn = GenerateTlsResult (*)();
using CoreFreeStringFn = void (*)(char* text);
using CoreFreeBytesFn = void (*)(void* data);
using CoreStartFn = char* (*)(void* config, std::int32_t length, CoreOnExitFn onExit);
using CoreStopFn = char* (*)();
}

static_assert(sizeof(GenerateTlsResult) == 24);
static_assert(offsetof(GenerateTlsResult, length) == 8);
static_assert(offsetof(GenerateTlsResult, error) == 16);

namespace core {

inline constexpr const char* kStartApiServerExport = "StartApiServer";
inline constexpr const char* kStopApiServerExport = "StopApiServer";
inline constexpr const char* kGenerateTlsExport = "GenerateTls";
inline constexpr const char* kFreeStringExport = "FreeString";
inline constexpr const char* kFreeBytesExport = "FreeBytes";
inline constexpr const char* kStartExport = "Start";
inline constexpr const char* kStopExport = "Stop";

} // namespace core
