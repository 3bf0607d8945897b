#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace devcore::tests {

// "line\n" over and over, until the text is at least `bytes` long.
std::string repeatedLines(const std::string& line, std::size_t bytes);

// A text of share links built against a step of the decoder that could go quadratic, in the
// line's length or in the number of lines.
struct HostileText {
    const char* name;
    std::string text;
};

// Each kind as lines of about `lineBytes` (at most the decoder's 64 KiB) making a text of about
// `textBytes`; the last two kinds ignore the line length.
std::vector<HostileText> hostileTexts(std::size_t lineBytes, std::size_t textBytes);

} // namespace devcore::tests
