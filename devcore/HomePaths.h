#pragma once

#include <string>

namespace devcore {

// A deployment's paths below the SSH user's home, whatever that home is: "~/" at the start of a
// file path, and at the start of a double-quoted path in the configurations, stands for the home
// folder as the server reports it.

// The path with a leading "~/" put in the home; any other path as it is.
std::string homePathOf(const std::string& path, const std::string& home);
// The configuration with every "\"~/" put in the home.
std::string withHomePaths(const std::string& config, const std::string& home);
// An absolute path without "..", quotes, backslashes or control characters: one that stands in
// a quoted string of JSON and YAML as it is.
bool isUsableHome(const std::string& home);

} // namespace devcore
