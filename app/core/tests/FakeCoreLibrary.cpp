#include "FakeCoreLibrary.h"

#include "AppError.h"

#include "x/tls/tls.pb.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace core::testing {

namespace {

struct State {
    std::mutex mutex;
    FakeCoreScript script;
    std::set<void*> live;
    int badFrees = 0;
    std::map<std::string, int> calls;
    CoreOnExitFn onExit = nullptr;
    std::string lastConfig;
};

State& state() {
    static State instance;
    return instance;
}

FakeCoreScript currentScript(const char* exportName) {
    std::lock_guard lock(state().mutex);
    ++state().calls[exportName];
    return state().script;
}

void* allocate(const std::string& bytes) {
    void* data = std::malloc(bytes.size() + 1);
    std::memcpy(data, bytes.data(), bytes.size());
    static_cast<char*>(data)[bytes.size()] = '\0';
    std::lock_guard lock(state().mutex);
    state().live.insert(data);
    return data;
}

char* text(const std::string& value) {
    return static_cast<char*>(allocate(value));
}

void release(void* data) {
    {
        std::lock_guard lock(state().mutex);
        if (state().live.erase(data) == 0) {
            ++state().badFrees;
            return;
        }
    }
    std::free(data);
}

void callFromThread(CoreOnExitFn onExit, const std::string& value) {
    if (!onExit) return;
    char* exitText = text(value);
    std::thread([onExit, exitText] { onExit(exitText); }).join();
}

extern "C" {

GenerateTlsResult fakeGenerateTls() {
    const FakeCoreScript script = currentScript(kGenerateTlsExport);
    switch (script.tls) {
    case TlsReply::Certificate: {
        x::tls::Certificate certificate;
        certificate.set_certificate("CERT");
        certificate.set_key("KEY");
        const std::string bytes = certificate.SerializeAsString();
        return {allocate(bytes), static_cast<std::int32_t>(bytes.size()), text("")};
    }
    case TlsReply::ErrorText: return {nullptr, 0, text(script.tlsError)};
    case TlsReply::NullError: return {allocate("x"), 1, nullptr};
    case TlsReply::NegativeLength: return {allocate("x"), -4, text("")};
    case TlsReply::Garbage: return {allocate("\xff\xff\xff"), 3, text("")};
    }
    return {nullptr, 0, nullptr};
}

char* fakeStartApiServer(void*, std::int32_t) {
    bool fails = false;
    std::string error;
    {
        std::lock_guard lock(state().mutex);
        ++state().calls[kStartApiServerExport];
        FakeCoreScript& script = state().script;
        fails = script.startApiServerFailures != 0;
        if (script.startApiServerFailures > 0) --script.startApiServerFailures;
        error = script.startApiServerError;
    }
    return text(fails ? error : std::string());
}

char* fakeStart(void* config, std::int32_t length, CoreOnExitFn onExit) {
    const FakeCoreScript script = currentScript(kStartExport);
    {
        std::lock_guard lock(state().mutex);
        state().onExit = onExit;
        state().lastConfig.assign(static_cast<const char*>(config), static_cast<std::size_t>(length));
    }
    if (script.startDelay.count() > 0) std::this_thread::sleep_for(script.startDelay);
    if (!script.exitInsideStart.empty()) onExit(text(script.exitInsideStart));
    if (script.startReturnsNull) return nullptr;
    return text(script.startError);
}

char* fakeStop() {
    const FakeCoreScript script = currentScript(kStopExport);
    CoreOnExitFn onExit = nullptr;
    {
        std::lock_guard lock(state().mutex);
        onExit = state().onExit;
    }
    if (!script.exitDuringStop.empty()) callFromThread(onExit, script.exitDuringStop);
    return text(script.stopError);
}

void fakeFreeString(char* value) {
    release(value);
}

void fakeFreeBytes(void* data) {
    release(data);
}

} // extern "C"

} // namespace

void FakeCore::reset(FakeCoreScript script) {
    std::lock_guard lock(state().mutex);
    for (void* data : state().live) std::free(data);
    state().live.clear();
    state().script = std::move(script);
    state().badFrees = 0;
    state().calls.clear();
    state().onExit = nullptr;
    state().lastConfig.clear();
}

void FakeCore::script(const std::function<void(FakeCoreScript&)>& change) {
    std::lock_guard lock(state().mutex);
    change(state().script);
}

void FakeCore::triggerExit(const std::string& value) {
    callFromThread(storedOnExit(), value);
}

void FakeCore::callExit(CoreOnExitFn onExit, const std::string& value) {
    callFromThread(onExit, value);
}

char* FakeCore::allocateText(const std::string& value) {
    return text(value);
}

CoreOnExitFn FakeCore::storedOnExit() {
    std::lock_guard lock(state().mutex);
    return state().onExit;
}

int FakeCore::outstandingAllocations() {
    std::lock_guard lock(state().mutex);
    return static_cast<int>(state().live.size());
}

int FakeCore::badFrees() {
    std::lock_guard lock(state().mutex);
    return state().badFrees;
}

int FakeCore::calls(const std::string& exportName) {
    std::lock_guard lock(state().mutex);
    return state().calls[exportName];
}

std::string FakeCore::lastStartConfig() {
    std::lock_guard lock(state().mutex);
    return state().lastConfig;
}

void* FakeCoreLibrary::symbol(const char* name) {
    const std::map<std::string, void*> exports{
        {kGenerateTlsExport, reinterpret_cast<void*>(&fakeGenerateTls)},
        {kStartApiServerExport, reinterpret_cast<void*>(&fakeStartApiServer)},
        {kStartExport, reinterpret_cast<void*>(&fakeStart)},
        {kStopExport, reinterpret_cast<void*>(&fakeStop)},
        {kFreeStringExport, reinterpret_cast<void*>(&fakeFreeString)},
        {kFreeBytesExport, reinterpret_cast<void*>(&fakeFreeBytes)},
    };
    bool missing = false;
    {
        std::lock_guard lock(state().mutex);
        missing = state().script.missingExports.count(name) > 0;
    }
    const auto found = exports.find(name);
    if (missing || found == exports.end())
        throw engine::AppError(QStringLiteral("/fake/libx.so: undefined symbol: ") + QString::fromLatin1(name));
    return found->second;
}

std::shared_ptr<CoreLibrary> FakeCoreLibraryLoader::load() const {
    bool fails = false;
    {
        std::lock_guard lock(state().mutex);
        fails = state().script.loadFails;
    }
    if (fails) throw engine::AppError(QString::fromLatin1(kFakeLoadError));
    return std::make_shared<FakeCoreLibrary>();
}

} // namespace core::testing
