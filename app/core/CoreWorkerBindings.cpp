#include "CoreWorkerBindings.h"

#include "CoreLibrary.h"

namespace core {

CoreWorkerBindings::CoreWorkerBindings(std::shared_ptr<CoreLibrary> library)
    : m_library(std::move(library)) {}

CoreStartFn CoreWorkerBindings::start() {
    return resolveExport(*m_library, m_start, kStartExport);
}

CoreStopFn CoreWorkerBindings::stop() {
    return resolveExport(*m_library, m_stop, kStopExport);
}

CoreFreeStringFn CoreWorkerBindings::freeString() {
    return resolveExport(*m_library, m_freeString, kFreeStringExport);
}

} // namespace core
