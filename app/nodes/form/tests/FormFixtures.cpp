/*
 * Helpers for the form tests. They turn field errors into a map and wrap protobuf text parsing and
 * comparison as gtest results, so a failed assertion prints the parser's errors or the list of
 * differences.
 */
#include "FormFixtures.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

namespace nodes::testing {
namespace {

class CollectErrors final : public google::protobuf::io::ErrorCollector {
public:
    void AddError(int line, int column, const std::string& message) override {
        text += std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message + "\n";
    }
    std::string text;
};

} // namespace

QMap<QString, QString> messagesOf(const FieldErrors& errors) {
    QMap<QString, QString> messages;
    // insert replaces an earlier value, so of two errors under one key the later one is kept.
    for (const FieldError& error : errors.all()) messages.insert(error.field, error.message);
    return messages;
}

::testing::AssertionResult parseText(const std::string& text, google::protobuf::Message& message) {
    CollectErrors errors;
    google::protobuf::TextFormat::Parser parser;
    // The parser keeps only this pointer, so errors is declared first and outlives it.
    parser.RecordErrorsTo(&errors);
    if (parser.ParseFromString(text, &message)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << errors.text;
}

::testing::AssertionResult sameMessage(const google::protobuf::Message& expected,
                                       const google::protobuf::Message& actual) {
    std::string report;
    bool same = false;
    {
        // The report reaches the string when the differencer goes.
        google::protobuf::util::MessageDifferencer differencer;
        differencer.ReportDifferencesToString(&report);
        same = differencer.Compare(expected, actual);
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << report;
}

} // namespace nodes::testing
