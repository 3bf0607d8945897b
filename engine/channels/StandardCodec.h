#pragma once

#include "channels/CodecValue.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::channels {

struct CodecOptions {
    // Write every integer as a 64-bit integer, also when it would fit 32 bits.
    bool alwaysInt64 = false;
    // Type bytes (128 and up) of an API's own types, each followed on the wire by its field list.
    std::vector<std::uint8_t> customTypes;
};

// The engine's standard message codec: a type byte, then the value, little-endian, with sizes
// in one, three or five bytes and typed arrays aligned to their element size. A null value is
// sent as no message at all. Decoding checks every length against the bytes present and
// throws AppError for anything malformed; it never reads past the input.
class StandardCodec {
public:
    explicit StandardCodec(CodecOptions options = {});

    QByteArray encode(const Value& value) const;
    Value decode(const QByteArray& bytes) const;

    // Values written one after another into one buffer, aligned from its start: the layout of
    // method calls and reply envelopes.
    QByteArray encodeSequence(const ValueList& values) const;
    ValueList decodeSequence(const QByteArray& bytes) const;

    std::optional<QByteArray> encodeMessage(const Value& value) const;
    Value decodeMessage(const std::optional<QByteArray>& message) const;

private:
    CodecOptions m_options;
};

} // namespace engine::channels
