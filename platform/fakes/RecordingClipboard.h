#pragma once

#include "Clipboard.h"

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
        texts.append(text);
    }
    QImage image() const override { return m_image; }
    void setImage(const QImage& image) override {
        m_image = image;
        m_text.clear();
        ++imagesSet;
    }

    QStringList texts;
    int imagesSet = 0;

private:
    QString m_text;
    QImage m_image;
};

} // namespace platform::fakes
