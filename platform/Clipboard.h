#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// The desktop's clipboard: text and pictures. Reading an empty clipboard gives an empty text or
// a null image.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual QImage image() const = 0;
    virtual void setImage(const QImage& image) = 0;
    // The picture as the encoded bytes it was put there as (PNG, JPEG...), undecoded, so the
    // reader can limit what it decodes; empty when there is none.
    virtual QByteArray imageBytes() const = 0;
};

} // namespace platform
