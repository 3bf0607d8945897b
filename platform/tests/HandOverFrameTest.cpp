/*
 * Feeds byte pieces to a HandOverFrameReader and checks the status after each piece and the
 * message at the end. A frame is a four-byte big-endian length followed by that many bytes of
 * text, and the frame helpers build them with a matching or a chosen length.
 */
#include "linux/HandOverFrame.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using platform::linux::HandOverFrameReader;
using Status = HandOverFrameReader::Status;

// The length is separate from the text so that a frame can announce bytes it does not carry: 33
// with no text gives 00 00 00 21 alone.
QByteArray frame(const QByteArray& text, quint32 length) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(length, out.data());
    return out + text;
}
QByteArray frame(const QByteArray& text) { return frame(text, static_cast<quint32>(text.size())); }

// Each case's bytes arrive in the pieces given; the statuses are those of the pieces in turn.
TEST(HandOverFrame, ReadsOneMessageFromPiecesOfAnySize) {
    const QByteArray link = frame("ombrix://add/sub://aGk");
    // The link is 22 bytes, 26 with its length. length_cut_in_two sends 2, 3 and 21 of them, so
    // the second piece ends the length and brings the first text byte.
    const struct {
        const char* name;
        QList<QByteArray> pieces;
        QList<Status> statuses;
        QString message;
    } cases[] = {
        {"whole", {link}, {Status::complete}, "ombrix://add/sub://aGk"},
        {"length_cut_in_two", {link.left(2), link.mid(2, 3), link.mid(5)},
         {Status::incomplete, Status::incomplete, Status::complete}, "ombrix://add/sub://aGk"},
        {"empty_message", {frame("")}, {Status::complete}, ""},
        {"bytes_after_the_message_are_no_second_one", {link + frame("--quit"), frame("--quit")},
         {Status::complete, Status::finished}, "ombrix://add/sub://aGk"},
        {"not_utf8", {frame("a\xff")}, {Status::complete}, QStringLiteral("a\uFFFD")},
        {"at_the_limit", {frame(QByteArray(32, 'x'))}, {Status::complete}, QString(32, QLatin1Char('x'))},
        {"length_over_the_limit_before_its_bytes", {frame("", 33), "x"}, {Status::tooLong, Status::finished}, ""},
        {"length_of_four_gib", {frame("", 0xffffffffu)}, {Status::tooLong}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit counts text bytes: 32 pass, 33 are refused on the length alone.
        HandOverFrameReader reader(32);
        QList<Status> statuses;
        for (const QByteArray& piece : c.pieces) statuses << reader.append(piece);
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(reader.message(), c.message);
    }
}

} // namespace
