#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace google::protobuf {
class Message;
}

namespace core::testing {

// The text form with UTF-8 kept readable and the support folder written as "<support>".
std::string goldenText(const google::protobuf::Message& message, const QString& supportDir);

// Compares the message field by field with golden/<name>.txtpb (the support folder written as
// "<support>"). With CONFIG_UPDATE_GOLDENS=1 in the environment the file is rewritten instead,
// for a person to review before it is checked in.
::testing::AssertionResult matchesGolden(const google::protobuf::Message& message, const QString& supportDir,
                                         const QString& name);

} // namespace core::testing
