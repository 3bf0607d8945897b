/*
 * Exposes the DevCore singleton through C functions. Text results pass through guarded, which runs
 * the call and hands the string to the core's allocations(); the two counters and the reset reach
 * the instance directly. Null text arguments become empty strings, and byte arguments go through
 * input.
 */
#include "TestExports.h"

#include "DevCore.h"

#include <exception>
#include <string>

using devcore::DevCore;

namespace {

// Exceptions derived from std::exception thrown by body become the returned text, so they do not
// unwind into a C caller.
template <typename Body>
char* guarded(Body body) {
    DevCore& core = DevCore::instance();
    std::string result;
    try {
        result = body(core);
    } catch (const std::exception& failure) {
        result = std::string("devcore internal error: ") + failure.what();
    }
    return core.allocations().text(result);
}

// The view borrows the caller's bytes. Without the length check, -1 would turn into the largest
// size_t.
std::string_view input(const void* data, int32_t length) {
    if (data == nullptr || length <= 0) return {};
    return std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(length));
}

} // namespace

extern "C" {

char* XDevcoreConfigure(const char* json) {
    return guarded([&](DevCore& core) { return core.configure(json != nullptr ? json : ""); });
}

char* XDevcoreTriggerExit(const char* text) {
    return guarded([&](DevCore& core) { return core.triggerExit(text != nullptr ? text : ""); });
}

char* XDevcorePushCommunicate(const void* bytes, int32_t length) {
    return guarded([&](DevCore& core) { return core.pushCommunicate(input(bytes, length)); });
}

char* XDevcorePushUserLog(const void* bytes, int32_t length) {
    return guarded([&](DevCore& core) { return core.pushUserLog(input(bytes, length)); });
}

char* XDevcoreGenerateUserLog(const char* planJson) {
    return guarded([&](DevCore& core) { return core.generateUserLog(planJson != nullptr ? planJson : ""); });
}

char* XDevcoreJournal(void) {
    return guarded([](DevCore& core) { return core.journalJson(); });
}

char* XDevcoreState(void) {
    return guarded([](DevCore& core) { return core.stateJson(); });
}

char* XDevcoreGeoDigest(void) {
    return guarded([](DevCore& core) { return core.geoDigest(); });
}

// Returns a plain number, so there is nothing for the caller to free.
int64_t XDevcoreGeoChanges(void) {
    return DevCore::instance().geoChanges();
}

int64_t XDevcoreOutstandingAllocations(void) {
    return DevCore::instance().allocations().outstanding();
}

void XDevcoreReset(void) {
    DevCore::instance().reset();
}

} // extern "C"
