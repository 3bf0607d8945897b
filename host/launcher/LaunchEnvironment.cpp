#include "LaunchEnvironment.h"

#include <cstdlib>
#include <set>

namespace host::launch {
namespace {

// The names set in a tunables list: "name=value" items split by ':'.
std::set<std::string_view> namesIn(std::string_view list) {
    std::set<std::string_view> names;
    while (!list.empty()) {
        const std::size_t end = list.find(':');
        const std::string_view item = list.substr(0, end);
        names.insert(item.substr(0, item.find('=')));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return names;
}

} // namespace

std::string clientTunables(std::optional<std::string_view> callers) {
    const std::string_view given = callers.value_or(std::string_view());
    // Views into the caller's text, not into the result: appending to that moves its bytes.
    const std::set<std::string_view> taken = namesIn(given);
    std::string result(given);
    std::string_view ours = kClientTunables;
    while (!ours.empty()) {
        const std::size_t end = ours.find(':');
        const std::string_view item = ours.substr(0, end);
        if (!taken.contains(item.substr(0, item.find('=')))) {
            if (!result.empty()) result += ':';
            result += item;
        }
        if (end == std::string_view::npos) break;
        ours.remove_prefix(end + 1);
    }
    return result;
}

std::string savedTunables(std::optional<std::string_view> callers) {
    if (!callers) return "0";
    // Appended, not "1" + a temporary, in which GCC 12 sees a false overlap.
    std::string saved = "1";
    saved += *callers;
    return saved;
}

std::optional<std::string> restoredTunables(std::string_view saved) {
    if (saved.starts_with('1')) return std::string(saved.substr(1));
    return std::nullopt;
}

void restoreCallersTunables() {
    const char* saved = std::getenv(kSavedTunablesVariable);
    if (!saved) return;
    if (const std::optional<std::string> callers = restoredTunables(saved))
        setenv("GLIBC_TUNABLES", callers->c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(kSavedTunablesVariable);
}

} // namespace host::launch
