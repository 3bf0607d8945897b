/*
 * Merges encoded bytes into a protobuf message all or nothing. After a size check the bytes are
 * merged into a scratch copy under a nesting limit, and only a complete parse is swapped into the
 * target; each refusal throws an error naming the message type.
 */
#include "MessageParsing.h"

#include "AppError.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>

namespace core_api {

namespace {

QString fullName(const google::protobuf::Message& message) {
    return QString::fromStdString(message.GetDescriptor()->full_name());
}

} // namespace

void parseInto(google::protobuf::Message& message, std::string_view bytes) {
    // Checking the size first also keeps the cast to int below exact: the limit is 67,108,864, and
    // exactly that many bytes still pass.
    if (bytes.size() > kMaxMessageBytes) {
        throw engine::AppError(QStringLiteral("Refused to parse %1: %2 bytes exceed the limit of %3 bytes")
                                   .arg(fullName(message))
                                   .arg(bytes.size())
                                   .arg(kMaxMessageBytes),
                               QStringLiteral("invalid-data"));
    }
    // Parse into a copy so that a refusal leaves the target as it was; the copy keeps the merge
    // rules exact (a scalar written as 0 in the input still overwrites).
    std::unique_ptr<google::protobuf::Message> parsed(message.New());
    parsed->CopyFrom(message);
    google::protobuf::io::CodedInputStream input(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                 static_cast<int>(bytes.size()));
    input.SetRecursionLimit(kMaxNestingLevels);
    // The merge can stop early without an error at a stray end-group tag, which
    // ConsumedEntireMessage detects. Missing required fields are no failure here.
    if (!parsed->MergePartialFromCodedStream(&input) || !input.ConsumedEntireMessage())
        throw invalidEncoding(message);
    message.GetReflection()->Swap(&message, parsed.get());
}

engine::AppError invalidEncoding(const google::protobuf::Message& message) {
    return engine::AppError(QStringLiteral("Invalid encoding of %1: malformed input or nesting deeper than %2 levels")
                                .arg(fullName(message))
                                .arg(kMaxNestingLevels),
                            QStringLiteral("invalid-data"));
}

} // namespace core_api
