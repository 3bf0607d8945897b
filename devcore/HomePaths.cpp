/*
 * Replaces the "~/" shorthand with a real home folder, in a single path or throughout a
 * configuration text. The home is pasted in without escaping, so it should have passed
 * isUsableHome first.
 */
#include "HomePaths.h"

#include "SftpClient.h"

namespace devcore {
namespace {

constexpr std::string_view kHomePrefix = "~/";

// The home as the start of a longer path: "/" alone adds nothing before the next '/'.
std::string homeStem(const std::string& home) {
    return home == "/" ? std::string() : home;
}

} // namespace

std::string homePathOf(const std::string& path, const std::string& home) {
    if (path.compare(0, kHomePrefix.size(), kHomePrefix) != 0) return path;
    // The slash of the prefix is kept: "~/a/b" with home "/root" becomes "/root" + "/a/b", and
    // with home "/" just "/a/b".
    return homeStem(home) + path.substr(kHomePrefix.size() - 1);
}

std::string withHomePaths(const std::string& config, const std::string& home) {
    const std::string quoted = "\"~/";
    const std::string replacement = "\"" + homeStem(home) + "/";
    std::string out;
    out.reserve(config.size());
    std::size_t from = 0;
    for (std::size_t at = config.find(quoted); at != std::string::npos; at = config.find(quoted, from)) {
        out.append(config, from, at - from);
        out += replacement;
        // The search goes on behind the match in the source text, so an inserted home is never
        // scanned itself.
        from = at + quoted.size();
    }
    out.append(config, from, std::string::npos);
    return out;
}

bool isUsableHome(const std::string& home) {
    if (home != "/" && !isPlainAbsolutePath(home)) return false;
    for (const char c : home) {
        // Where char is signed, a UTF-8 byte above 0x7f would be negative and be refused as a
        // control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '"' || c == '\\') return false;
    }
    return true;
}

} // namespace devcore
