#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace google::protobuf {
class MessageLite;
}
namespace grpc {
class ByteBuffer;
}

namespace devcore {

// The entries of one repeated string field, encoded as protobuf writes them, one after
// another: appended to a message's own encoding they parse as that field. A million short
// lines take their bytes and two or three more each, not a heap string each.
class EncodedStrings {
public:
    explicit EncodedStrings(std::uint32_t fieldNumber);

    void add(std::string_view text);
    int count() const { return m_count; }

    // Where the entries end now, to drop those added after it.
    struct Mark {
        std::size_t bytes;
        int count;
    };
    Mark mark() const { return {m_bytes.size(), m_count}; }
    void dropAfter(Mark mark);
    // The encoded entries; nothing is left here.
    std::string take();

private:
    std::uint32_t m_tag;
    std::string m_bytes;
    int m_count = 0;
};

// The parts, in order, as one message's bytes that gRPC takes over without a copy.
grpc::ByteBuffer byteBufferOf(std::vector<std::string> parts);

// False when the bytes are not a message of that type.
bool parseMessage(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite& message);

// The bytes parsed into message with only the first kept entries of one repeated message field:
// a request of tens of thousands of nodes, of which the answer reads a few, is never decoded
// whole. Returns how many entries the field has, nothing when the bytes are not such a message.
std::optional<int> parseFirstEntries(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite& message,
                                     std::uint32_t fieldNumber, int kept);

} // namespace devcore
