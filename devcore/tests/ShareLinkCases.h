#pragma once

#include "x/handler.pb.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace devcore::tests {

// A user id of our own making, used by every table.
inline constexpr const char* kLinkUuid = "3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3";

// A line that decodes, and the node it gives in text format (packed protocols expanded).
struct GoodLink {
    const char* name;
    std::string line;
    std::string expected;
};

// A line that fails, and a part of the reason it fails with.
struct BadLink {
    const char* name;
    std::string line;
    std::string reason;
};

// Names the case in test listings instead of dumping a 64 KiB line.
inline void PrintTo(const GoodLink& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const BadLink& c, std::ostream* os) { *os << c.name; }

// Each scheme's file instantiates both with its own table.
class DecodesLink : public ::testing::TestWithParam<GoodLink> {};
class RefusesLink : public ::testing::TestWithParam<BadLink> {};

inline constexpr auto kLinkCaseName = [](const auto& info) { return std::string(info.param.name); };

// Text format with packed protocols shown as their messages, so a difference names the field.
std::string nodeText(const google::protobuf::Message& message);
// Standard Base64 with padding, or the URL-safe alphabet without it.
std::string base64Of(const std::string& bytes, bool urlSafe = false);

} // namespace devcore::tests
