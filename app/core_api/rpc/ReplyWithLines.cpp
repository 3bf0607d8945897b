#include "ReplyWithLines.h"

#include "AppError.h"
#include "MessageParsing.h"
#include "Utf8.h"
#include "WireCodec.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/proto_buffer_reader.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace core_api::detail {

namespace {

using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::CodedInputStream;

// One pass over the reply's fields: each entry of the lines field, its length read, goes to
// onLine, any other field, its tag read, to onOther. False as soon as the bytes are malformed.
template <typename OnLine, typename OnOther>
bool walkFields(const grpc::ByteBuffer& bytes, int linesField, OnLine onLine, OnOther onOther) {
    grpc::ByteBuffer shared(bytes);  // the same slices: the reader wants a buffer it may change
    grpc::ProtoBufferReader reader(&shared);
    if (!reader.status().ok()) throw unreadableReplyBuffer();
    CodedInputStream input(&reader);
    input.SetRecursionLimit(kMaxNestingLevels);
    const std::uint32_t lineTag = WireFormatLite::MakeTag(linesField, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    for (;;) {
        const std::uint32_t tag = input.ReadTag();
        if (tag == 0) return input.ConsumedEntireMessage();
        if (tag != lineTag) {
            if (!onOther(input, tag)) return false;
            continue;
        }
        std::uint32_t length = 0;
        if (!input.ReadVarint32(&length) || length > INT_MAX || !onLine(input, static_cast<int>(length)))
            return false;
    }
}

struct LinesSize {
    qsizetype lines = 0;
    qsizetype bytes = 0;
};

bool measure(const grpc::ByteBuffer& bytes, int linesField, LinesSize& size) {
    return walkFields(
        bytes, linesField,
        [&size](CodedInputStream& input, int length) {
            ++size.lines;
            size.bytes += length;
            return input.Skip(length);
        },
        [](CodedInputStream& input, std::uint32_t tag) { return WireFormatLite::SkipField(&input, tag); });
}

// The entry at the input, read in place when its slice holds all of it.
bool appendLine(CodedInputStream& input, int length, std::string& scratch, engine::TextLines& lines) {
    const void* data = nullptr;
    int available = 0;
    if (length > 0 && input.GetDirectBufferPointer(&data, &available) && available >= length) {
        const std::string_view line(static_cast<const char*>(data), static_cast<std::size_t>(length));
        if (!isValidUtf8(line)) return false;
        lines.append(line);
        return input.Skip(length);
    }
    if (!input.ReadString(&scratch, length) || !isValidUtf8(scratch)) return false;
    lines.append(scratch);
    return true;
}

// The fields other than the lines, re-encoded end to end in their order, so the parser's merge
// rules see them as they came.
bool split(const grpc::ByteBuffer& bytes, int linesField, std::string& others, engine::TextLines& lines) {
    google::protobuf::io::StringOutputStream sink(&others);
    google::protobuf::io::CodedOutputStream output(&sink);
    std::string scratch;
    return walkFields(
        bytes, linesField,
        [&](CodedInputStream& input, int length) { return appendLine(input, length, scratch, lines); },
        [&output](CodedInputStream& input, std::uint32_t tag) { return WireFormatLite::SkipField(&input, tag, &output); });
}

} // namespace

engine::TextLines decodeReplyWithLines(const grpc::ByteBuffer& bytes, int linesField,
                                       google::protobuf::Message& rest) {
    LinesSize size;
    if (!measure(bytes, linesField, size)) throw undecodableReply(invalidEncoding(rest));
    engine::TextLines lines;
    lines.reserve(size.lines, size.bytes);
    std::string others;
    if (!split(bytes, linesField, others, lines)) throw undecodableReply(invalidEncoding(rest));
    decodeReply(others, rest);
    return lines;
}

} // namespace core_api::detail
