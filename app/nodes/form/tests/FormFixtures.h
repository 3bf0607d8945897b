#pragma once

#include "QtPrinters.h"

#include "FieldErrors.h"

#include "AppLocalizations.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include <ostream>
#include <string>

namespace google::protobuf {
class Message;
}

namespace nodes::testing {

inline settings::AppLocalizations english() { return settings::AppLocalizations(settings::Language::en); }
inline settings::AppLocalizations chinese() { return settings::AppLocalizations(settings::Language::zh); }

// Field key -> message, so a case states every message it expects and no others.
QMap<QString, QString> messagesOf(const FieldErrors& errors);

// Parses protobuf text format into `message`; a parse error fails the test with its line.
::testing::AssertionResult parseText(const std::string& text, google::protobuf::Message& message);

// Equal by MessageDifferencer (packed values compared unpacked); the difference report otherwise.
::testing::AssertionResult sameMessage(const google::protobuf::Message& expected,
                                       const google::protobuf::Message& actual);

// A UUID that every check accepts.
inline constexpr const char* kUuid = "b831381d-6324-4d53-ad4f-8cda48b30811";

} // namespace nodes::testing
