#pragma once

#include <QByteArray>
#include <QStringList>

#include <string_view>
#include <vector>

namespace host {

// The arguments the program hands to the application: every argument after the program path,
// each converted strictly; one that is not valid text becomes "" in its place, so positions and
// the count stay as they were.
class Utf8Args {
public:
    // argv as the C runtime gives it (argv[0] the program path), bytes that must be UTF-8.
    static QStringList fromArgv(int argc, const char* const* argv);
    // A command line already split into UTF-16 arguments (the first the program path).
    static QStringList fromWide(const std::vector<std::u16string>& arguments);
    // UTF-16 to UTF-8; an unpaired surrogate gives the empty text.
    static QByteArray wideToUtf8(std::u16string_view text);
};

} // namespace host
