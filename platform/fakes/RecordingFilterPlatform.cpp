/*
 * Plays the packet filter in memory: sessions are numbered from 1, added filters are kept with the
 * session that owns them, and closing a session drops its filters. The calls that can be made to
 * fail ask answer() for their code and change no stored filter or session when it is nonzero. Most
 * log their line before asking, so a failed attempt still shows in calls.
 */
#include "fakes/RecordingFilterPlatform.h"

#include <algorithm>
#include <utility>

namespace platform::fakes {

using guard::FilterStep;

// Fails once, then disarms itself. With failAt at FilterAdd and failSkip 1, the first addFilter
// answers 0, the second answers failCode and clears failAt, and the third succeeds again.
std::uint32_t RecordingFilterPlatform::answer(FilterStep step) {
    if (failAt != step) return 0;
    if (failSkip > 0) {
        --failSkip;
        return 0;
    }
    failAt.reset();
    return failCode;
}

std::uint32_t RecordingFilterPlatform::openDynamicSession(const guard::SessionSpec& spec, Session& session) {
    lastSession = spec;
    // A failed open uses up no session number, leaves the caller's session untouched and logs no
    // line.
    if (const std::uint32_t code = answer(FilterStep::EngineOpen)) return code;
    session = m_nextSession++;
    openSessions.insert(session);
    calls.push_back("open " + std::to_string(session));
    return 0;
}

std::uint32_t RecordingFilterPlatform::beginTransaction(Session session) {
    calls.push_back("begin " + std::to_string(session));
    return answer(FilterStep::TransactionBegin);
}

std::uint32_t RecordingFilterPlatform::addProvider(Session session, const guard::ProviderSpec&) {
    calls.push_back("provider " + std::to_string(session));
    return answer(FilterStep::ProviderAdd);
}

std::uint32_t RecordingFilterPlatform::addSublayer(Session session, const guard::SublayerSpec&) {
    calls.push_back("sublayer " + std::to_string(session));
    return answer(FilterStep::SubLayerAdd);
}

std::uint32_t RecordingFilterPlatform::commitTransaction(Session session) {
    calls.push_back("commit " + std::to_string(session));
    return answer(FilterStep::TransactionCommit);
}

std::uint32_t RecordingFilterPlatform::executablePath(std::string& path) {
    path = ownPath;
    return path.empty() ? 161 : 0;
}

std::uint32_t RecordingFilterPlatform::appIdFromFileName(const std::string& path, std::vector<std::uint8_t>& appId) {
    calls.push_back("appid " + path);
    if (const std::uint32_t code = answer(FilterStep::AppIdFromFileName)) return code;
    appId.assign(path.begin(), path.end());
    return 0;
}

std::uint32_t RecordingFilterPlatform::addFilter(Session session, const guard::FilterSpec& filter) {
    // Relies on dnsGuardFilters placing the interface index third; another order or value type
    // makes at() or get() throw.
    const auto& index = std::get<std::uint32_t>(filter.conditions.at(2).value);
    calls.push_back("filter " + std::to_string(session) +
                    (filter.layer == guard::FilterLayer::AleAuthConnectV4 ? " v4" : " v6") + " if " +
                    std::to_string(index));
    if (const std::uint32_t code = answer(FilterStep::FilterAdd)) return code;
    filters.push_back(filter);
    m_filterSessions.push_back(session);
    return 0;
}

void RecordingFilterPlatform::closeSession(Session session) {
    calls.push_back("close " + std::to_string(session));
    openSessions.erase(session);
    // Runs backwards so an erase does not shift the entries still to be visited. Both lists are
    // erased at the same index because they are matched by position.
    for (std::size_t i = filters.size(); i-- > 0;) {
        if (m_filterSessions[i] != session) continue;
        filters.erase(filters.begin() + static_cast<std::ptrdiff_t>(i));
        m_filterSessions.erase(m_filterSessions.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::string RecordingFilterPlatform::failureText(FilterStep step, std::uint32_t code) {
    return std::string(guard::fwpmStepName(step)) + "system text " + std::to_string(code) + "\r\n";
}

} // namespace platform::fakes
