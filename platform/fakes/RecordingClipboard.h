#pragma once

#include "Clipboard.h"

#include <QBuffer>
#include <QStringList>

namespace platform::fakes {

// An in-memory clipboard that records what was put on it, in order. Setting one kind clears the
// other, as the desktop's clipboard holds one thing at a time.
class RecordingClipboard final : public Clipboard {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override {
        m_text = text;
        m_image = {};
        m_bytes.clear();
        texts.append(text);
    }
    QImage image() const override { return m_image; }
    void setImage(const QImage& image) override {
        m_image = image;
        m_bytes.clear();
        m_text.clear();
        ++imagesSet;
    }
    // A picture is offered as PNG, as the desktop's clipboard does.
    QByteArray imageBytes() const override {
        if (!m_bytes.isEmpty() || m_image.isNull()) return m_bytes;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_image.save(&buffer, "PNG");
        return png;
    }
    // What another program may put there as a picture: any bytes at all.
    void setImageBytes(const QByteArray& bytes) {
        m_bytes = bytes;
        m_image = {};
        m_text.clear();
    }

    QStringList texts;
    int imagesSet = 0;

private:
    QString m_text;
    QImage m_image;
    QByteArray m_bytes;
};

} // namespace platform::fakes
