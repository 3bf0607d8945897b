/*
 * Puts a C interface over the one DevCore: raw pointer and length pairs become string views, the
 * call runs inside guarded, and its error text goes back as an allocation the caller releases.
 * Start and StartApiServer check their arguments first, so input refused there leaves no journal
 * entry and uses up no injected failure.
 */
#include "CoreExports.h"

#include "DevCore.h"

#include <exception>
#include <string_view>

using devcore::DevCore;

namespace {

// Nothing may unwind through the C boundary: a failure becomes the error text.
template <typename Body>
char* guarded(Body body) {
    DevCore& core = DevCore::instance();
    std::string error;
    try {
        error = body(core);
    } catch (const std::exception& failure) {
        error = std::string("devcore internal error: ") + failure.what();
    }
    return core.allocations().text(error);
}

std::string_view input(const void* data, int32_t length) {
    if (data == nullptr || length <= 0) return {};
    return std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(length));
}

// A null pointer with length 0 passes and is parsed as an empty message, whereas (null, 5) or a
// length of -1 is refused.
bool badInput(const void* data, int32_t length) {
    return length < 0 || (data == nullptr && length > 0);
}

} // namespace

extern "C" {

char* StartApiServer(void* apiServerConfig, int32_t length) {
    return guarded([&](DevCore& core) -> std::string {
        if (badInput(apiServerConfig, length)) return "invalid ApiServerConfig";
        return core.startApiServer(input(apiServerConfig, length));
    });
}

char* StopApiServer(void) {
    return guarded([](DevCore& core) { return core.stopApiServer(); });
}

GenerateTlsResult GenerateTls(void) {
    GenerateTlsResult result{nullptr, 0, nullptr};
    result.error = guarded([&](DevCore& core) {
        std::string certificate;
        std::string error = core.generateTls(certificate);
        // Set on success alone: after a failure data stays null and length 0, and only error needs
        // freeing.
        if (error.empty()) {
            result.data = core.allocations().bytes(certificate);
            result.length = static_cast<int32_t>(certificate.size());
        }
        return error;
    });
    return result;
}

void FreeString(char* text) {
    DevCore::instance().allocations().freeText(text);
}

void FreeBytes(void* data) {
    DevCore::instance().allocations().freeBytes(data);
}

// onExit may be null; a core that ends by itself then calls nothing.
char* Start(void* yxConfig, int32_t length, OnExitFn onExit) {
    return guarded([&](DevCore& core) -> std::string {
        if (badInput(yxConfig, length)) return "invalid YxConfig";
        return core.start(input(yxConfig, length), onExit);
    });
}

char* Stop(void) {
    return guarded([](DevCore& core) { return core.stop(); });
}

} // extern "C"
