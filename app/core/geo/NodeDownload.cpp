#include "NodeDownload.h"

#include "AppError.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <array>
#include <utility>

namespace core {

namespace {
constexpr int kHandlersField = x::api::DownloadRequest::kHandlersFieldNumber;
} // namespace

void NodeEncoder::add(const x::HandlerConfig& node) {
    using google::protobuf::internal::WireFormatLite;
    using google::protobuf::io::CodedOutputStream;
    // ByteSizeLong fills the cached sizes that the serialization below relies on.
    const std::size_t size = node.ByteSizeLong();
    std::array<std::uint8_t, 10> head{};  // a tag and a length, five bytes at most each
    std::uint8_t* end = CodedOutputStream::WriteVarint32ToArray(
        WireFormatLite::MakeTag(kHandlersField, WireFormatLite::WIRETYPE_LENGTH_DELIMITED), head.data());
    end = CodedOutputStream::WriteVarint32ToArray(static_cast<std::uint32_t>(size), end);
    m_bytes.append(reinterpret_cast<const char*>(head.data()), static_cast<std::size_t>(end - head.data()));
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + size);
    node.SerializeWithCachedSizesToArray(reinterpret_cast<std::uint8_t*>(m_bytes.data() + at));
}

EncodedNodes NodeEncoder::finish() {
    auto encoded = std::make_shared<std::string>(std::exchange(m_bytes, std::string()));
    encoded->shrink_to_fit();
    return encoded;
}

EncodedNodes encodeNodes(const std::vector<x::HandlerConfig>& nodes) {
    NodeEncoder encoder;
    for (const x::HandlerConfig& node : nodes) encoder.add(node);
    return encoder.finish();
}

std::string NodeDownload::head() const {
    x::api::DownloadRequest fields;
    fields.set_url(url);
    fields.set_dest(dest);
    return fields.SerializeAsString();
}

std::string NodeDownload::wire() const {
    // Fields may come in any order and repeated ones add up: the encoded nodes follow as they are.
    std::string bytes = head();
    if (nodes) bytes.append(*nodes);
    return bytes;
}

x::api::DownloadRequest NodeDownload::message() const {
    x::api::DownloadRequest request;
    if (!request.ParseFromString(wire())) throw engine::AppError(QStringLiteral("unreadable download request"));
    return request;
}

} // namespace core
