// Feeds any bytes, as a message from the other end of a channel, to the standard message and
// method codecs. The first byte picks the options and what the rest is read as. Whatever is
// read must write out again to bytes that read back to the same thing and write out the same.

#include "channels/MethodCodec.h"
#include "channels/StandardCodec.h"

#include "AppError.h"

#include <cstdint>
#include <cstdlib>

using namespace engine::channels;

namespace {

// Compared as written bytes, which also holds for NaN doubles.
template <typename Read, typename Write>
void checkRewrite(const QByteArray& bytes, Read read, Write write) {
    std::optional<QByteArray> once;
    try {
        once = write(read(bytes));
    } catch (const engine::AppError&) {
        return;  // malformed: refused with a text
    }
    if (!once) return;
    if (write(read(*once)) != once) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    CodecOptions options;
    options.alwaysInt64 = (choice & 1) != 0;
    if ((choice & 2) != 0) options.customTypes = {128, 129, 255};
    const StandardCodec codec(options);
    const StandardMethodCodec methods(options);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    switch ((choice >> 2) % 4) {
    case 0:
        checkRewrite(
            bytes, [&](const QByteArray& b) { return codec.decode(b); },
            [&](const Value& v) { return std::optional<QByteArray>(codec.encode(v)); });
        break;
    case 1:
        checkRewrite(
            bytes, [&](const QByteArray& b) { return codec.decodeSequence(b); },
            [&](const ValueList& v) { return std::optional<QByteArray>(codec.encodeSequence(v)); });
        break;
    case 2:
        checkRewrite(
            bytes, [&](const QByteArray& b) { return methods.decodeMethodCall(b); },
            [&](const MethodCall& call) { return std::optional<QByteArray>(methods.encodeMethodCall(call)); });
        break;
    default:
        checkRewrite(
            bytes, [&](const QByteArray& b) { return methods.decodeReply(b); },
            [&](const MethodReply& reply) { return methods.encodeReply(reply); });
        break;
    }
    return 0;
}
