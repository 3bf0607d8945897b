/*
 * Decodes clipboard bytes into a picture under a memory limit, and reads the text of a QR code
 * from a picture with ZXing.
 */
#include "QrImages.h"

#include "AppError.h"

#include <QBuffer>
#include <QImageReader>

#define ZX_USE_UTF8 1  // text() as UTF-8, not wide characters
#include <ZXing/ReadBarcode.h>

namespace nodes {

std::optional<QImage> readImage(const QByteArray& bytes) {
    QByteArray copy(bytes);  // QBuffer wants a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    // A few bytes of header can declare any size: refuse before the pixels are allocated.
    reader.setAllocationLimit(kImageAllocationLimitMiB);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

QString decodeQrFromImage(const QImage& image) {
    QImage pixels = image;
    // Both sides shrink by one factor, so the code keeps its shape: 3200 by 1000 becomes 1600 by
    // 500.
    if (pixels.width() > kMaxQrImageSide || pixels.height() > kMaxQrImageSide)
        pixels = pixels.scaled(kMaxQrImageSide, kMaxQrImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The four-byte layout must match the ImageFormat::RGBX given to the view below. A null
    // picture stays null through the conversion and is refused by the next check.
    pixels = pixels.convertToFormat(QImage::Format_RGBX8888);
    if (pixels.isNull()) throw engine::AppError(QStringLiteral("no QR code in the picture"));
    // The view borrows the pixel memory, so pixels must stay alive and unchanged until ReadBarcode
    // returns.
    const ZXing::ImageView view(pixels.constBits(), pixels.width(), pixels.height(), ZXing::ImageFormat::RGBX,
                                static_cast<int>(pixels.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) throw engine::AppError(QStringLiteral("no QR code in the picture"));
    return QString::fromStdString(result.text());
}

} // namespace nodes
