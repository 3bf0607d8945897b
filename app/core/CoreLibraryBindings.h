#pragma once

#include "CoreLibraryAbi.h"

#include <memory>
#include <string>

namespace x::tls {
class Certificate;
}

namespace core {

class CoreLibrary;

// The exports used on the UI thread: StartApiServer, GenerateTls, FreeString, FreeBytes, and
// StopApiServer at the end of the run. Each is
// looked up on first use, so a missing export fails only the call that needs it. Every text and
// buffer the library returns is copied and given back exactly once.
class CoreLibraryBindings {
public:
    explicit CoreLibraryBindings(std::shared_ptr<CoreLibrary> library);

    // A fresh certificate; throws engine::AppError with the library's text.
    x::tls::Certificate generateTls();
    // Starts the API server with a serialised ApiServerConfig; throws with the library's text.
    void startApiServer(const std::string& config);
    // Ends the API server; throws with the library's text, or when the library has no such export.
    void stopApiServer();

private:
    CoreFreeStringFn freeString();
    CoreFreeBytesFn freeBytes();

    std::shared_ptr<CoreLibrary> m_library;
    CoreStartApiServerFn m_startApiServer = nullptr;
    CoreStopApiServerFn m_stopApiServer = nullptr;
    CoreGenerateTlsFn m_generateTls = nullptr;
    CoreFreeStringFn m_freeString = nullptr;
    CoreFreeBytesFn m_freeBytes = nullptr;
};

} // namespace core
