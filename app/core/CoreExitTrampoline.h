#pragma once

#include "CoreLibraryAbi.h"

#include <cstdint>
#include <memory>

namespace core {

class CoreWorkerQueue;

// The one C function handed to Start as onExit. The callback carries no user data, so the
// receiver is whatever start installed last; every install opens a new generation. A call that
// finds no open generation, or whose worker is gone, only gives its text back.
class CoreExitTrampoline {
public:
    static CoreOnExitFn callback();

    // Routes exit calls to queue as CoreExitCall of the returned generation, replacing the
    // receiver of any earlier start. freeString gives the exit text back.
    static std::uint64_t install(std::weak_ptr<CoreWorkerQueue> queue, CoreFreeStringFn freeString);

    // Ends the generation if it is still the open one.
    static void close(std::uint64_t generation);

    // The open generation, or 0.
    static std::uint64_t openGeneration();

private:
    static void onExit(char* text);
};

} // namespace core
