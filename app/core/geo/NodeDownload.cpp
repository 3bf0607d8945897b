#include "NodeDownload.h"

#include "AppError.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

namespace core {

namespace {
constexpr int kHandlersField = x::api::DownloadRequest::kHandlersFieldNumber;
} // namespace

EncodedNodes encodeNodes(const std::vector<x::HandlerConfig>& nodes) {
    using google::protobuf::internal::WireFormatLite;
    auto encoded = std::make_shared<std::string>();
    {
        google::protobuf::io::StringOutputStream stream(encoded.get());
        google::protobuf::io::CodedOutputStream out(&stream);
        for (const x::HandlerConfig& node : nodes) {
            // ByteSizeLong fills the cached sizes that the serialization below relies on.
            out.WriteTag(WireFormatLite::MakeTag(kHandlersField, WireFormatLite::WIRETYPE_LENGTH_DELIMITED));
            out.WriteVarint32(static_cast<std::uint32_t>(node.ByteSizeLong()));
            node.SerializeWithCachedSizes(&out);
        }
    }
    encoded->shrink_to_fit();
    return encoded;
}

std::string NodeDownload::wire() const {
    x::api::DownloadRequest head;
    head.set_url(url);
    head.set_dest(dest);
    // Fields may come in any order and repeated ones add up: the encoded nodes follow as they are.
    std::string bytes;
    bytes.reserve(head.ByteSizeLong() + (nodes ? nodes->size() : 0));
    head.AppendToString(&bytes);
    if (nodes) bytes.append(*nodes);
    return bytes;
}

x::api::DownloadRequest NodeDownload::message() const {
    x::api::DownloadRequest request;
    if (!request.ParseFromString(wire())) throw engine::AppError(QStringLiteral("unreadable download request"));
    return request;
}

} // namespace core
