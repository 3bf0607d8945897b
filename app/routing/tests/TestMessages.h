#pragma once

#include "AppLocalizations.h"

#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <gtest/gtest.h>

#include <string>

namespace routing::testing {

inline const settings::AppLocalizations kZh{settings::Language::zh};
inline const settings::AppLocalizations kEn{settings::Language::en};

// A message from its text form; a text that does not parse fails the test.
template <typename Message>
Message parsed(const std::string& text) {
    Message message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message;
}

// The text form on one line, UTF-8 kept readable, fields in number order.
std::string oneLine(const google::protobuf::Message& message);

} // namespace routing::testing
