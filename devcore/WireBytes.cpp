/*
 * Works on protobuf messages at the level of their encoded bytes, to spare copies and decoding.
 * EncodedStrings builds a repeated string field by hand, byteBufferOf hands finished pieces to
 * gRPC, and the two parse functions go the other way, from a received buffer to a message. Pieces
 * passed to byteBufferOf simply follow one another, which works because protobuf fields can be
 * concatenated.
 */
#include "WireBytes.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/wire_format_lite.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/slice.h>

#include <array>
#include <climits>
#include <memory>
#include <utility>

namespace devcore {

using google::protobuf::internal::WireFormatLite;

EncodedStrings::EncodedStrings(std::uint32_t fieldNumber)
    : m_tag(WireFormatLite::MakeTag(static_cast<int>(fieldNumber), WireFormatLite::WIRETYPE_LENGTH_DELIMITED)) {}

void EncodedStrings::add(std::string_view text) {
    // A tag and a length: five bytes at most each.
    std::array<std::uint8_t, 10> head{};
    std::uint8_t* end = google::protobuf::io::CodedOutputStream::WriteVarint32ToArray(m_tag, head.data());
    end = google::protobuf::io::CodedOutputStream::WriteVarint32ToArray(static_cast<std::uint32_t>(text.size()), end);
    m_bytes.append(reinterpret_cast<const char*>(head.data()), static_cast<std::size_t>(end - head.data()));
    m_bytes.append(text);
    ++m_count;
}

// The mark must come from this object, with no take() or earlier cut since; a mark beyond the
// present end would pad the bytes with zeros.
void EncodedStrings::dropAfter(Mark mark) {
    m_bytes.resize(mark.bytes);
    m_count = mark.count;
}

std::string EncodedStrings::take() {
    m_count = 0;
    return std::exchange(m_bytes, std::string());
}

grpc::ByteBuffer byteBufferOf(std::vector<std::string> parts) {
    std::vector<grpc::Slice> slices;
    slices.reserve(parts.size());
    for (std::string& part : parts) {
        if (part.empty()) continue;
        // The string moves to the heap before its data pointer is taken: a short string keeps its
        // characters inside the object, so a pointer taken earlier would not follow the move.
        auto owned = std::make_unique<std::string>(std::move(part));
        const std::string& bytes = *owned;
        // The slice frees the string when gRPC is done with it.
        slices.emplace_back(const_cast<char*>(bytes.data()), bytes.size(),
                            [](void* string) { std::unique_ptr<std::string>(static_cast<std::string*>(string)); },
                            owned.release());
    }
    return grpc::ByteBuffer(slices.data(), slices.size());
}

bool parseMessage(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite& message) {
    grpc::Slice whole;
    // A buffer may hold several slices, while the parser needs one contiguous run of bytes.
    if (!bytes.DumpToSingleSlice(&whole).ok()) return false;
    return message.ParseFromArray(whole.begin(), static_cast<int>(whole.size()));
}

std::optional<int> parseFirstEntries(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite& message,
                                     std::uint32_t fieldNumber, int kept) {
    grpc::Slice whole;
    if (!bytes.DumpToSingleSlice(&whole).ok()) return std::nullopt;
    google::protobuf::io::CodedInputStream input(whole.begin(), static_cast<int>(whole.size()));
    input.SetTotalBytesLimit(INT_MAX);
    // Every other field and the kept entries, copied as they are encoded.
    std::string shortened;
    int entries = 0;
    {
        // The inner block matters: the output stream writes back its unused space when destroyed,
        // so shortened has its final size only after the brace.
        google::protobuf::io::StringOutputStream stream(&shortened);
        google::protobuf::io::CodedOutputStream output(&stream);
        while (const std::uint32_t tag = input.ReadTag()) {
            const bool isEntry = WireFormatLite::GetTagFieldNumber(tag) == static_cast<int>(fieldNumber) &&
                                 WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
            const bool keep = !isEntry || entries < kept;
            // Dropped entries count too: with five entries and kept 2, two are copied and 5 is
            // returned.
            if (isEntry) ++entries;
            if (!(keep ? WireFormatLite::SkipField(&input, tag, &output) : WireFormatLite::SkipField(&input, tag)))
                return std::nullopt;
        }
        // ReadTag answers 0 both at the end and on a broken tag; this check tells the two apart.
        if (!input.ConsumedEntireMessage() || output.HadError()) return std::nullopt;
    }
    if (!message.ParseFromString(shortened)) return std::nullopt;
    return entries;
}

} // namespace devcore
