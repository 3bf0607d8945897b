#pragma once

#include "CoreLibraryAbi.h"

#include <memory>

namespace core {

class CoreLibrary;

// The exports used by the tunnel worker: Start, Stop and FreeString, each looked up on first
// use; a missing one throws engine::AppError for the request that needs it. Worker thread only.
class CoreWorkerBindings {
public:
    explicit CoreWorkerBindings(std::shared_ptr<CoreLibrary> library);

    CoreStartFn start();
    CoreStopFn stop();
    CoreFreeStringFn freeString();

private:
    std::shared_ptr<CoreLibrary> m_library;
    CoreStartFn m_start = nullptr;
    CoreStopFn m_stop = nullptr;
    CoreFreeStringFn m_freeString = nullptr;
};

} // namespace core
