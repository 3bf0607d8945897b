#include "CoreExitTrampoline.h"

#include "CoreWorkerQueue.h"
#include "NativeText.h"

#include <mutex>

namespace core {

namespace {

// The library keeps one exit callback for the whole process, so its receiver is one slot too.
struct ExitSlot {
    std::mutex mutex;
    std::uint64_t lastGeneration = 0;
    std::uint64_t openGeneration = 0;
    std::weak_ptr<CoreWorkerQueue> queue;
    // Kept after close: a late call must still give its text back. The library is never
    // unmapped, so the pointer stays valid.
    CoreFreeStringFn freeString = nullptr;
};

ExitSlot& slot() {
    static ExitSlot instance;
    return instance;
}

} // namespace

CoreOnExitFn CoreExitTrampoline::callback() {
    return &CoreExitTrampoline::onExit;
}

std::uint64_t CoreExitTrampoline::install(std::weak_ptr<CoreWorkerQueue> queue,
                                          CoreFreeStringFn freeString) {
    ExitSlot& s = slot();
    std::lock_guard lock(s.mutex);
    s.openGeneration = ++s.lastGeneration;
    s.queue = std::move(queue);
    s.freeString = freeString;
    return s.openGeneration;
}

void CoreExitTrampoline::close(std::uint64_t generation) {
    ExitSlot& s = slot();
    std::lock_guard lock(s.mutex);
    if (generation == 0 || s.openGeneration != generation) return;
    s.openGeneration = 0;
    s.queue.reset();
}

std::uint64_t CoreExitTrampoline::openGeneration() {
    ExitSlot& s = slot();
    std::lock_guard lock(s.mutex);
    return s.openGeneration;
}

void CoreExitTrampoline::onExit(char* text) {
    std::uint64_t generation = 0;
    std::shared_ptr<CoreWorkerQueue> queue;
    CoreFreeStringFn freeString = nullptr;
    {
        ExitSlot& s = slot();
        std::lock_guard lock(s.mutex);
        generation = s.openGeneration;
        queue = s.queue.lock();
        freeString = s.freeString;
    }
    // The text is copied and given back here, on the core's thread, whatever happens next.
    QString copy = QString::fromLatin1(kNoStatusText);
    if (text) {
        copy = QString::fromUtf8(text);
        if (freeString) freeString(text);
    }
    if (generation != 0 && queue) queue->push(CoreExitCall{generation, std::move(copy)});
}

} // namespace core
