#include "MessageBlobConverter.h"

#include "MessageParsing.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

namespace db {

QByteArray messageToBlob(const google::protobuf::Message& message) {
    const auto size = message.ByteSizeLong();
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (size == 0) return bytes;
    google::protobuf::io::ArrayOutputStream array(bytes.data(), static_cast<int>(size));
    google::protobuf::io::CodedOutputStream output(&array);
    // Deterministic, so that equal messages store equal bytes (unique keys compare bytes).
    output.SetSerializationDeterministic(true);
    message.SerializeWithCachedSizes(&output);
    return bytes;
}

void messageFromBlob(std::string_view bytes, google::protobuf::Message& message) {
    // Rows are read into fresh messages, so parse in place under the core API's limits; a
    // failed read discards the message anyway. Refusals go through the core API for its text.
    if (bytes.size() <= core_api::kMaxMessageBytes) {
        google::protobuf::io::CodedInputStream input(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                     static_cast<int>(bytes.size()));
        input.SetRecursionLimit(core_api::kMaxNestingLevels);
        if (message.MergePartialFromCodedStream(&input) && input.ConsumedEntireMessage()) return;
        message.Clear();
    }
    core_api::parseInto(message, bytes);
}

} // namespace db
