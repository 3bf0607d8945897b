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
    core_api::parseInto(message, bytes);
}

} // namespace db
