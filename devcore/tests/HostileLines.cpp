/*
 * Builds large texts of repetitive share links that make a decoder work hard, either through one
 * very long part in a line or through a great many lines.
 */
#include "HostileLines.h"

namespace devcore::tests {

// Appends whole lines only, so the text may run past the goal by part of a line: "x" with 5 bytes
// gives three lines, 6 bytes. Zero bytes give an empty text.
std::string repeatedLines(const std::string& line, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + line.size() + 1);
    while (text.size() < bytes) text += line + "\n";
    return text;
}

namespace {

// Like repeatedLines() but without line breaks: "W1tb" with 10 bytes gives 12. The part must not
// be empty, or the loop would never end.
std::string repeated(const std::string& part, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + part.size());
    while (text.size() < bytes) text += part;
    return text;
}

} // namespace

std::vector<HostileText> hostileTexts(std::size_t lineBytes, std::size_t textBytes) {
    const auto lines = [textBytes](const std::string& line) { return repeatedLines(line, textBytes); };
    // "W1tb" is the Base64 of "[[[": a VMess body of nothing but open brackets.
    return {{"at signs", lines("vless://" + std::string(lineBytes, '@'))},
            {"query separators", lines("vless://a@h:1?" + std::string(lineBytes, '&'))},
            {"percent signs", lines("trojan://" + std::string(lineBytes, '%') + "@h:1")},
            {"colons", lines("socks5://" + std::string(lineBytes, ':'))},
            {"legacy base64", lines("ss://" + std::string(lineBytes, 'A'))},
            {"json nesting", lines("vmess://" + repeated("W1tb", lineBytes))},
            {"port lists", lines("hy2://x@h:" + repeated("1-65535,", lineBytes) + "1")},
            {"one character lines", lines("x")},
            {"no line break at all", std::string(textBytes, 'x') + "\n"}};
}

} // namespace devcore::tests
