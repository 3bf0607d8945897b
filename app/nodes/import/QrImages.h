#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace nodes {

// The most memory one clipboard picture may take once decoded, in MiB: a 4096 by 4096 picture.
inline constexpr int kImageAllocationLimitMiB = 64;
// Pictures with a longer side are scaled down before the QR reader looks at them.
inline constexpr int kMaxQrImageSide = 1600;

// The picture in the bytes, in any format the platform's decoder reads; none for bytes that are
// no picture and for pictures above the allocation limit.
std::optional<QImage> readImage(const QByteArray& bytes);

// The text of the QR code in the picture (RGB pixels, hybrid binarizer). Throws engine::AppError
// when the picture holds no QR code.
QString decodeQrFromImage(const QImage& image);

} // namespace nodes
