#include "CoreWorkerBindings.h"

#include "CoreLibrary.h"

namespace core {

namespace {

template <typename Fn>
Fn resolve(CoreLibrary& library, Fn& cached, const char* name) {
    if (!cached) cached = reinterpret_cast<Fn>(library.symbol(name));
    return cached;
}

} // namespace

CoreWorkerBindings::CoreWorkerBindings(std::shared_ptr<CoreLibrary> library)
    : m_library(std::move(library)) {}

CoreStartFn CoreWorkerBindings::start() {
    return resolve(*m_library, m_start, kStartExport);
}

CoreStopFn CoreWorkerBindings::stop() {
    return resolve(*m_library, m_stop, kStopExport);
}

CoreFreeStringFn CoreWorkerBindings::freeString() {
    return resolve(*m_library, m_freeString, kFreeStringExport);
}

} // namespace core
