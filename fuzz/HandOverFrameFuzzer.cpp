// Feeds any bytes, as a later start's connection delivers them, to the hand-over frame reader,
// cut into pieces whose sizes the first byte chooses. However the bytes are cut, the reader must
// come to what it reads from them in one piece: the same message, or the same refusal.

#include "linux/HandOverFrame.h"

#include <cstdint>
#include <cstdlib>

using platform::linux::HandOverFrameReader;

namespace {

constexpr qint64 kMaxMessageBytes = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned pieceSeed = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    HandOverFrameReader whole(kMaxMessageBytes);
    const HandOverFrameReader::Status wholeStatus = whole.append(bytes);
    if (wholeStatus == HandOverFrameReader::Status::finished) std::abort();

    HandOverFrameReader pieces(kMaxMessageBytes);
    HandOverFrameReader::Status last = HandOverFrameReader::Status::incomplete;
    bool isDecided = false;
    qsizetype offset = 0;
    int piece = 0;
    while (offset < bytes.size()) {
        // Pieces of 1 to 16 bytes, in a pattern the seed picks; an empty read now and then.
        const qsizetype length = static_cast<qsizetype>(((pieceSeed >> (piece % 8)) + piece) % 17);
        ++piece;
        const HandOverFrameReader::Status status = pieces.append(bytes.mid(offset, length));
        offset += length;
        if (isDecided) {
            if (status != HandOverFrameReader::Status::finished) std::abort();
        } else if (status != HandOverFrameReader::Status::incomplete) {
            isDecided = true;
            last = status;
        }
    }
    if (last != wholeStatus) std::abort();
    if (last == HandOverFrameReader::Status::complete && pieces.message() != whole.message()) std::abort();
    return 0;
}
