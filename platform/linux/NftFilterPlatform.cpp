/*
 * Translates the guard's filter calls into nft command text and runs it through libnftables. A
 * session must be opened first; inside a transaction its commands gather as text and go out in one
 * buffer on commit, outside one they run at once. The program is identified by its cgroup path,
 * which travels as bytes in a filter condition and becomes a socket match again in nftCommandsOf.
 * Failing calls return an errno value and leave their text in m_lastError, which failureText
 * takes.
 */
#include "linux/NftFilterPlatform.h"

#include "linux/ProcessCgroup.h"

#include <nftables/libnftables.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

namespace platform::linux {

using guard::ConditionField;
using guard::FilterStep;

namespace {

constexpr std::uint32_t kNoSuchSession = ENOENT;

const char* stepName(FilterStep step) {
    switch (step) {
    case FilterStep::EngineOpen: return "open";
    case FilterStep::TransactionBegin: return "begin";
    case FilterStep::ProviderAdd: return "add table";
    case FilterStep::SubLayerAdd: return "add chain";
    case FilterStep::TransactionCommit: return "commit";
    case FilterStep::AppIdFromFileName: return "cgroup";
    case FilterStep::FilterAdd: return "add rule";
    }
    return "";
}

// The path goes into a quoted nft word: quotes and control characters would change the command.
bool isSafeCgroupPath(const std::string& path) {
    // The length test refuses the empty path and the root "/". An empty component from "//" would
    // make levelOf count one level too many.
    if (path.size() < 2 || path.front() != '/' || path.find("//") != std::string::npos) return false;
    // Read as unsigned, bytes of non-ASCII characters are 0x80 or more and are refused; as signed
    // char they could be negative.
    for (unsigned char c : path)
        if (c < 0x20 || c >= 0x7f || c == '"') return false;
    return true;
}

// The depth is the number of slashes, without a trailing one: "/user.slice/app.scope" gives 2,
// "/user.slice/" gives 1. The path must not be empty, because back() is read.
int levelOf(const std::string& path) {
    int level = 0;
    for (char c : path) level += c == '/' ? 1 : 0;
    return path.back() == '/' ? level - 1 : level;
}

std::string firstLine(std::string text) {
    const std::size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    if (text.rfind("Error: ", 0) == 0) text.erase(0, 7);
    return text;
}

} // namespace

void NftFilterPlatform::FreeContext::operator()(nft_ctx* context) const { nft_ctx_free(context); }

NftFilterPlatform::NftFilterPlatform(std::string cgroupFile) : m_cgroupFile(std::move(cgroupFile)) {}

NftFilterPlatform::~NftFilterPlatform() = default;

std::uint32_t NftFilterPlatform::fail(std::uint32_t code, std::string text) {
    m_lastError = std::move(text);
    return code;
}

namespace {

// nft takes the path relative to the cgroup root, so the leading slash goes: "/a/b" becomes level
// 2 "a/b".
std::string cgroupMatch(const std::string& path) {
    return "socket cgroupv2 level " + std::to_string(levelOf(path)) + " \"" + path.substr(1) + "\"";
}

} // namespace

// Each condition adds a match to one rule, and nft requires all of them to hold. Port 53,
// interface not 3 and no loopback on IPv4 give "meta nfproto ipv4 meta l4proto { tcp, udp } th
// dport 53 oif != 3 meta oiftype != loopback". Exempt paths stay out of that text and decide
// whether a separate chain is needed.
std::vector<std::string> nftCommandsOf(const guard::FilterSpec& filter, const std::string& chain,
                                       const std::string& launchedCgroup) {
    const std::string table = std::string("inet ") + NftFilterPlatform::kTableName;
    std::string rule = filter.layer == guard::FilterLayer::AleAuthConnectV4 ? "meta nfproto ipv4" : "meta nfproto ipv6";
    std::vector<std::string> exempt;
    for (const guard::FilterCondition& condition : filter.conditions) {
        const bool equal = condition.match == guard::MatchType::Equal;
        const std::string op = equal ? " " : " != ";
        switch (condition.field) {
        case ConditionField::IpRemotePort:
            if (condition.match == guard::MatchType::FlagsNoneSet) return {};
            rule += " meta l4proto { tcp, udp } th dport" + op + std::to_string(std::get<std::uint16_t>(condition.value));
            break;
        case ConditionField::LocalInterfaceIndex:
            if (condition.match == guard::MatchType::FlagsNoneSet) return {};
            rule += " oif" + op + std::to_string(std::get<std::uint32_t>(condition.value));
            break;
        case ConditionField::Flags:
            // Loopback is the only flag the guard names.
            if (condition.match != guard::MatchType::FlagsNoneSet ||
                std::get<std::uint32_t>(condition.value) != guard::kConditionFlagIsLoopback)
                return {};
            rule += " meta oiftype != loopback";
            break;
        case ConditionField::AleAppId: {
            const auto& bytes = std::get<std::vector<std::uint8_t>>(condition.value);
            const std::string path(bytes.begin(), bytes.end());
            if (!isSafeCgroupPath(path) || condition.match == guard::MatchType::FlagsNoneSet) return {};
            if (equal) {
                // Appended piece by piece: GCC 12 sees a false overlap in " " + a temporary.
                rule += ' ';
                rule += cgroupMatch(path);
            } else {
                exempt.push_back(path);
            }
            break;
        }
        }
    }
    if (exempt.empty()) return {"add rule " + table + " output " + rule + " drop"};
    // The chain must exist before a rule can jump to it. Inside it the first verdict wins: a
    // socket matching both the launched and an exempt cgroup drops only because the launched rule
    // comes first.
    std::vector<std::string> commands{"add chain " + table + " " + chain};
    if (!launchedCgroup.empty() && isSafeCgroupPath(launchedCgroup))
        commands.push_back("add rule " + table + " " + chain + " " + cgroupMatch(launchedCgroup) + " drop");
    // Return resumes in the output chain after the jump, so later filters still see the packet.
    for (const std::string& path : exempt)
        commands.push_back("add rule " + table + " " + chain + " " + cgroupMatch(path) + " return");
    commands.push_back("add rule " + table + " " + chain + " drop");
    commands.push_back("add rule " + table + " output " + rule + " jump " + chain);
    return commands;
}

std::uint32_t NftFilterPlatform::run(OpenSession& session, const std::string& commands) {
    // A stale errno from an earlier call would otherwise be reported as this failure's code. When
    // nft fails without setting it, EINVAL stands in, so a failure does not return 0.
    errno = 0;
    if (nft_run_cmd_from_buffer(session.context.get(), commands.c_str()) == 0) return 0;
    const int error = errno != 0 ? errno : EINVAL;
    const char* text = nft_ctx_get_error_buffer(session.context.get());
    return fail(static_cast<std::uint32_t>(error), text && *text ? firstLine(text) : std::strerror(error));
}

// Inside a transaction 0 means only that the text was queued; an error in it shows up at commit.
std::uint32_t NftFilterPlatform::queueOrRun(Session session, const std::string& command) {
    const auto found = m_sessions.find(session);
    if (found == m_sessions.end()) return fail(kNoSuchSession, "no such session");
    if (!found->second.isInTransaction) return run(found->second, command);
    found->second.pending += command + "\n";
    return 0;
}

std::uint32_t NftFilterPlatform::openDynamicSession(const guard::SessionSpec&, Session& session) {
    OpenSession opened;
    opened.context.reset(nft_ctx_new(NFT_CTX_DEFAULT));
    if (!opened.context) return fail(ENOMEM, std::strerror(ENOMEM));
    // Buffering keeps nft's messages off the program's own output streams and lets run() fetch the
    // error text.
    if (nft_ctx_buffer_error(opened.context.get()) != 0 || nft_ctx_buffer_output(opened.context.get()) != 0)
        return fail(ENOMEM, std::strerror(ENOMEM));
    session = m_nextSession++;
    m_sessions.emplace(session, std::move(opened));
    return 0;
}

// Beginning again discards whatever was queued and not committed.
std::uint32_t NftFilterPlatform::beginTransaction(Session session) {
    const auto found = m_sessions.find(session);
    if (found == m_sessions.end()) return fail(kNoSuchSession, "no such session");
    found->second.isInTransaction = true;
    found->second.pending.clear();
    return 0;
}

std::uint32_t NftFilterPlatform::addProvider(Session session, const guard::ProviderSpec&) {
    return queueOrRun(session, "add table inet " + std::string(kTableName) + " { flags owner; }");
}

std::uint32_t NftFilterPlatform::addSublayer(Session session, const guard::SublayerSpec&) {
    return queueOrRun(session, "add chain inet " + std::string(kTableName) +
                                   " output { type filter hook output priority 0; policy accept; }");
}

std::uint32_t NftFilterPlatform::commitTransaction(Session session) {
    const auto found = m_sessions.find(session);
    if (found == m_sessions.end()) return fail(kNoSuchSession, "no such session");
    found->second.isInTransaction = false;
    // The queue is emptied before the commands run, so a failed commit leaves nothing to be sent
    // twice. One buffer is one nft transaction: a failing command keeps the others from taking
    // effect.
    return run(found->second, std::exchange(found->second.pending, std::string()));
}

std::uint32_t NftFilterPlatform::executablePath(std::string& path) {
    // Checked apart from the parsing, so an unreadable file and a process without a cgroup v2
    // entry get different messages.
    if (std::ifstream(m_cgroupFile).fail()) return fail(ENOENT, m_cgroupFile + ": " + std::strerror(ENOENT));
    path = cgroupOfProcess(m_cgroupFile);
    if (path.empty()) return fail(ENOENT, "the program is in no cgroup v2");
    return 0;
}

// The root cgroup holds every process: exempting it would exempt everything.
std::uint32_t NftFilterPlatform::appIdFromFileName(const std::string& path, std::vector<std::uint8_t>& appId) {
    if (path == "/") return fail(EPERM, "the program has no cgroup of its own (it runs in the root cgroup)");
    if (!isSafeCgroupPath(path)) return fail(EINVAL, "unusable cgroup path " + path);
    // The bytes carry no terminator; nftCommandsOf rebuilds the same string from them.
    appId.assign(path.begin(), path.end());
    return 0;
}

std::uint32_t NftFilterPlatform::addFilter(Session session, const guard::FilterSpec& filter) {
    const auto found = m_sessions.find(session);
    if (found == m_sessions.end()) return fail(kNoSuchSession, "no such session");
    // nft names a cgroup by its id, so the launch cgroup must exist before the rule; where the
    // program may not make it (a scope that is not the user's), what it starts stays exempt.
    std::string launched;
    // The first exempt program alone determines the launch cgroup. An empty result makes
    // nftCommandsOf leave out its drop rule.
    for (const guard::FilterCondition& condition : filter.conditions) {
        if (condition.field != ConditionField::AleAppId || condition.match != guard::MatchType::NotEqual) continue;
        const auto& bytes = std::get<std::vector<std::uint8_t>>(condition.value);
        launched = launchCgroupOf(std::string(bytes.begin(), bytes.end()));
        if (!ensureCgroup(launched)) launched.clear();
        break;
    }
    // The counter rises before use, even for a filter that is then refused, so chain names run
    // filter1, filter2 and do not repeat within a session.
    const std::vector<std::string> commands =
        nftCommandsOf(filter, "filter" + std::to_string(++found->second.filters), launched);
    if (commands.empty()) return fail(EINVAL, "unusable filter");
    std::string text;
    for (const std::string& command : commands) text += command + "\n";
    return queueOrRun(session, text);
}

// Erasing frees the nft context, and with it go the table and any queued commands. An unknown
// session is ignored.
void NftFilterPlatform::closeSession(Session session) { m_sessions.erase(session); }

// "add" of a table or chain that exists succeeds in nft already.
bool NftFilterPlatform::isAlreadyExists(std::uint32_t code) const { return code == EEXIST; }

// The stored text is used once and cleared, so it cannot be attached to a later failure; without
// one, the errno text is used.
std::string NftFilterPlatform::failureText(FilterStep step, std::uint32_t code) {
    const std::string text = m_lastError.empty() ? std::strerror(static_cast<int>(code)) : m_lastError;
    m_lastError.clear();
    return "nft " + std::string(stepName(step)) + ": " + text;
}

} // namespace platform::linux
