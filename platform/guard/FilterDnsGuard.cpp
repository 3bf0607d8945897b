/*
 * Narrows the interface index to the engine's 32 bits and turns its DnsGuardError into the
 * AppError callers expect. Neither coroutine awaits anything, so the engine's work runs straight
 * through. The index 4294967295 is still accepted; 4294967296 is refused.
 */
#include "guard/FilterDnsGuard.h"

#include "AppError.h"

#include <limits>

namespace platform::guard {

QCoro::Task<> FilterDnsGuard::disableDns(qint64 interfaceIndex) {
    // A cut index would exempt some other interface.
    if (interfaceIndex < 0 || interfaceIndex > std::numeric_limits<std::uint32_t>::max())
        throw engine::AppError(QStringLiteral("interface index out of range: %1").arg(interfaceIndex));
    try {
        m_engine.addDnsBlockFilters(static_cast<std::uint32_t>(interfaceIndex));
    } catch (const DnsGuardError& e) {
        throw engine::AppError(QString::fromStdString(e.what()));
    }
    co_return;
}

QCoro::Task<> FilterDnsGuard::undoDisableDns() {
    m_engine.removeDnsBlockFilters();
    co_return;
}

} // namespace platform::guard
