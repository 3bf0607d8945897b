/*
 * Checks that QR codes are read from pictures and that the clipboard import acts on what they
 * hold. The codes are drawn at run time with ZXing, so the expected text is the very text that was
 * drawn and no picture files are needed. The first tests call decodeQrFromImage and readImage
 * directly; the later ones put a picture or text on a recording clipboard, run the whole import
 * and look at the stored nodes, the added subscriptions and the messages.
 */
#include "ClipboardImport.h"
#include "ImportFixture.h"
#include "QrImages.h"

#include "AppError.h"
#include "RunTask.h"
#include "fakes/RecordingClipboard.h"

#include <QBuffer>
#include <QtEndian>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

namespace nodes::testing {
namespace {

// A QR code of the text, drawn black on white with a quiet zone, `side` pixels square.
QImage qrImage(const QString& text, int side = 400) {
    // UTF-8 is set so that Chinese text and emoji survive the encoding. The margin counts modules
    // of the code, not pixels.
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setEncoding(ZXing::CharacterSet::UTF8)
                                      .setMargin(4)
                                      .encode(text.toStdString(), side, side);
    // Sized from the matrix rather than from side, because the writer makes the matrix larger when
    // the code does not fit the size asked for.
    QImage image(bits.width(), bits.height(), QImage::Format_RGB32);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x) image.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A PNG whose header declares 30,000 by 30,000 RGBA pixels: 3.6 GB if anyone believed it.
QByteArray hugePngHeader() {
    QImage small(8, 8, QImage::Format_ARGB32);
    small.fill(Qt::white);
    QByteArray png = pngOf(small);
    // Signature (8), IHDR length and type (8), then width and height, big-endian.
    qToBigEndian<quint32>(30000, png.data() + 16);
    // The width takes four bytes from offset 16, so the height starts at 20.
    qToBigEndian<quint32>(30000, png.data() + 20);
    return png;
}

TEST(QrImages, ReadsTheTextOfGeneratedCodes) {
    // The second text holds percent escapes and the third raw characters beyond ASCII. Both must
    // come back exactly as drawn: unescaping is not the decoder's part.
    const QString texts[] = {
        QStringLiteral("https://sub.example/list?token=abc"),
        QStringLiteral("socks://Ym9iOnB3@proxy.example:1081#%E8%8A%82%E7%82%B9%20%F0%9F%9A%80"),
        QStringLiteral("trojan://secret@t.example:443#节点🚀"),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(decodeQrFromImage(qrImage(text)), text);
        // The same picture again by way of PNG bytes, which is how a clipboard can hand it over.
        const std::optional<QImage> read = readImage(pngOf(qrImage(text)));
        ASSERT_TRUE(read);
        EXPECT_EQ(decodeQrFromImage(*read), text);
    }
}

TEST(QrImages, ScalesDownALargePictureBeforeReading) {
    const QString text = QStringLiteral("https://sub.example/large");
    const QImage large = qrImage(text, 3600);
    // Guards the test itself: were the limit raised to 3600 or more, nothing would be scaled down
    // and the check below would prove nothing.
    ASSERT_GT(large.width(), kMaxQrImageSide);
    EXPECT_EQ(decodeQrFromImage(large), text);
}

TEST(QrImages, RefusesPicturesWithoutCodesAndBytesThatAreNoPicture) {
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Two kinds of failure: a picture without a code throws, while bytes that cannot be read as a
    // picture give an empty optional.
    EXPECT_THROW(decodeQrFromImage(blank), engine::AppError);
    EXPECT_FALSE(readImage(QByteArrayLiteral("vmess://not a picture")));
    EXPECT_FALSE(readImage(QByteArray()));
    EXPECT_FALSE(readImage(hugePngHeader())) << "the allocation limit refuses it before any pixel";
}

class QrImportTest : public ImportFixture {
protected:
    // Runs the import to its end, so the checks after it see the finished result. The clipboard
    // and any answers must be set before.
    void importClipboard() { engine::testing::runTask(addNodesFromClipboardOrQr(clipboard, services())); }
    platform::fakes::RecordingClipboard clipboard;
};

TEST_F(QrImportTest, CodeOfASubscriptionLinkAddsTheSubscription) {
    clipboard.setImage(qrImage(QStringLiteral("https://sub.example/list")));
    // The scripted answer to the import's question, which becomes the name of the subscription.
    feedback.answers = {QString("From QR")};
    importClipboard();
    ASSERT_EQ(subscriptions.added.size(), 1u);
    EXPECT_EQ(subscriptions.added[0], std::make_pair(QString("From QR"), QString("https://sub.example/list")));
}

TEST_F(QrImportTest, CodeOfThreeShareLinksStoresThreeNodesWithTheirNamesAsWritten) {
    // One code can hold several links, one to a line. The escaped name of the second is stored
    // unescaped, as 节点 🚀.
    const QString links = QStringLiteral("socks://Ym9iOnB3@proxy.example:1081#a\n"
                                         "trojan://secret@t.example:443#%E8%8A%82%E7%82%B9%20%F0%9F%9A%80\n"
                                         "trojan://secret@u.example:443#c");
    clipboard.setImage(qrImage(links));
    importClipboard();
    EXPECT_EQ(namesInGroup("default"), (QStringList{"a", QStringLiteral("节点 🚀"), "c"}));
    EXPECT_EQ(feedback.results, QStringList{kEnglish.nodesImportResult(3, 0)});
}

TEST_F(QrImportTest, PicturesWithoutAReadableCodeSayWhyAndEndTheImport) {
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // A readable picture without a code has its own message. Broken bytes and the oversized header
    // share the decoding failure, and no bytes at all count as an empty clipboard.
    const Case cases[] = {
        {"no_code", pngOf(blank), noQrCodeText(kEnglish)},
        {"not_a_picture", QByteArrayLiteral("\x89PNG but nothing after"), qrDecodeFailedText(kEnglish)},
        {"declares_30000_square", hugePngHeader(), qrDecodeFailedText(kEnglish)},
        {"nothing_at_all", QByteArray(), clipboardEmptyText(kEnglish)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.setImageBytes(c.bytes);
        // The cases share one feedback object, so the messages of the case before must go first.
        feedback.messages.clear();
        importClipboard();
        // The progress message first, then why nothing came of it.
        EXPECT_EQ(feedback.messages, (QStringList{gettingNodesText(kEnglish), c.message}));
    }
    // Checked once after the loop, so it covers all four cases: none of them got as far as
    // decoding links or reporting an import result.
    EXPECT_EQ(decodeCalls(), 0);
    EXPECT_TRUE(feedback.results.isEmpty());
}

TEST_F(QrImportTest, BlankClipboardTextIsEmpty) {
    clipboard.setText(QStringLiteral(" \n\t"));
    importClipboard();
    EXPECT_EQ(feedback.messages, (QStringList{gettingNodesText(kEnglish), clipboardEmptyText(kEnglish)}));
    EXPECT_EQ(decodeCalls(), 0);
}

} // namespace
} // namespace nodes::testing
