/*
 * Builds the guard in two stages: the session, provider and sublayer inside one transaction, then
 * the block filters after its commit. The filters therefore have no transaction to roll them back,
 * and cleanup rests on closing the session, which removes everything it added. m_session is set
 * only when all steps have succeeded, and the destructor closes whatever it still holds.
 */
#include "guard/DnsGuardEngine.h"

#include <utility>

namespace platform::guard {

const char* fwpmStepName(FilterStep step) {
    switch (step) {
    case FilterStep::EngineOpen: return "FwpmEngineOpen0";
    case FilterStep::TransactionBegin: return "FwpmTransactionBegin0";
    case FilterStep::ProviderAdd: return "FwpmProviderAdd0";
    case FilterStep::SubLayerAdd: return "FwpmSubLayerAdd0";
    case FilterStep::TransactionCommit: return "FwpmTransactionCommit0";
    case FilterStep::AppIdFromFileName: return "FwpmGetAppIdFromFileName0";
    case FilterStep::FilterAdd: return "FwpmFilterAdd0";
    }
    return "";
}

DnsGuardEngine::DnsGuardEngine(FilterPlatform& platform) : m_platform(platform) {}

DnsGuardEngine::~DnsGuardEngine() { removeDnsBlockFilters(); }

void DnsGuardEngine::removeDnsBlockFilters() {
    // Empties m_session before closing, so a repeated call, or the destructor after it, does not
    // close the same session twice.
    if (m_session) m_platform.closeSession(*std::exchange(m_session, std::nullopt));
}

void DnsGuardEngine::failClosing(FilterPlatform::Session session, FilterStep step, std::uint32_t code) {
    const std::string text = m_platform.failureText(step, code);
    m_platform.closeSession(session);
    throw DnsGuardError(text);
}

FilterPlatform::Session DnsGuardEngine::openDnsGuardEngine(const DnsGuardObjects& objects) {
    FilterPlatform::Session session = 0;
    // No session exists yet when the open fails, so this throws directly instead of going through
    // failClosing.
    if (const std::uint32_t code = m_platform.openDynamicSession(objects.session, session))
        throw DnsGuardError(m_platform.failureText(FilterStep::EngineOpen, code));
    if (const std::uint32_t code = m_platform.beginTransaction(session))
        failClosing(session, FilterStep::TransactionBegin, code);
    // A provider or sublayer that is already there serves as well as a new one, so that code does
    // not end the build.
    if (const std::uint32_t code = m_platform.addProvider(session, objects.provider); code && !m_platform.isAlreadyExists(code))
        failClosing(session, FilterStep::ProviderAdd, code);
    if (const std::uint32_t code = m_platform.addSublayer(session, objects.sublayer); code && !m_platform.isAlreadyExists(code))
        failClosing(session, FilterStep::SubLayerAdd, code);
    if (const std::uint32_t code = m_platform.commitTransaction(session))
        failClosing(session, FilterStep::TransactionCommit, code);
    return session;
}

void DnsGuardEngine::addDnsBlockFilters(std::uint32_t interfaceIndex) {
    // The old guard goes first, so a failure further down leaves no guard at all, not the previous
    // one.
    removeDnsBlockFilters();
    const FilterPlatform::Session session = openDnsGuardEngine(dnsGuardObjects());
    // Without the program's own identity the filters would also block the core's lookups.
    std::string path;
    std::vector<std::uint8_t> appId;
    std::uint32_t code = m_platform.executablePath(path);
    if (code == 0 && !path.empty()) code = m_platform.appIdFromFileName(path, appId);
    // The code can be 0 here, when a call succeeded but gave an empty path or identity; that is
    // still a failure.
    if (code != 0 || path.empty() || appId.empty()) failClosing(session, FilterStep::AppIdFromFileName, code);
    std::vector<FilterSpec> filters;
    try {
        filters = dnsGuardFilters(appId, interfaceIndex);
    } catch (...) {
        m_platform.closeSession(session);  // out of memory: no half guard either
        throw;
    }
    for (const FilterSpec& filter : filters) {
        // If the IPv6 filter fails, closing the session also takes away the IPv4 filter already
        // added.
        if (const std::uint32_t failed = m_platform.addFilter(session, filter))
            failClosing(session, FilterStep::FilterAdd, failed);
    }
    m_session = session;
}

} // namespace platform::guard
