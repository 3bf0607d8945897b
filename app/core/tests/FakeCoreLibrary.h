#pragma once

#include "CoreLibrary.h"
#include "CoreLibraryAbi.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>

// A core library made of C functions in this test program. The C interface carries no user
// data, so the fake keeps its script and its record in one process-wide state, reset per test.
namespace core::testing {

enum class TlsReply { Certificate, ErrorText, NullError, NegativeLength, Garbage };

struct FakeCoreScript {
    TlsReply tls = TlsReply::Certificate;
    std::string tlsError = "no entropy";
    // StartApiServer fails this many times with startApiServerError (negative: always).
    int startApiServerFailures = 0;
    std::string startApiServerError = "listen: address in use";
    std::string startError;
    std::string stopError;
    bool startReturnsNull = false;
    std::chrono::milliseconds startDelay{0};
    // Start calls onExit with this text from inside Start, on the worker thread.
    std::string exitInsideStart;
    // Stop calls onExit with this text from another thread and waits for it, as a core that ends
    // its tunnel while stopping.
    std::string exitDuringStop;
    std::set<std::string> missingExports;
    bool loadFails = false;
};

class FakeCore {
public:
    static void reset(FakeCoreScript script = {});
    static void script(const std::function<void(FakeCoreScript&)>& change);

    // Calls the stored onExit from a new thread with a text the fake allocated; waits for the call.
    static void triggerExit(const std::string& text);
    // Calls a given callback from a new thread, as a core that kept an old one.
    static void callExit(CoreOnExitFn onExit, const std::string& text);
    static CoreOnExitFn storedOnExit();
    // A text as the library would hand it out, to be given back through FreeString.
    static char* allocateText(const std::string& value);

    static int outstandingAllocations();
    static int badFrees();
    static int calls(const std::string& exportName);
    static std::string lastStartConfig();
};

class FakeCoreLibrary final : public CoreLibrary {
public:
    void* symbol(const char* name) override;
};

// Fails to load when the script says loadFails.
class FakeCoreLibraryLoader final : public CoreLibraryLoader {
public:
    QString path() const override { return QStringLiteral("/fake/libx.so"); }
    std::shared_ptr<CoreLibrary> load() const override;
};

inline constexpr const char* kFakeLoadError = "/fake/libx.so: cannot open shared object file: No such file or directory";

} // namespace core::testing
