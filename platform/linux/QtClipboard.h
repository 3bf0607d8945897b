#pragma once

#include "Clipboard.h"

namespace platform::linux {

// The clipboard of the Qt platform plugin (X11 or Wayland). Needs a QGuiApplication.
class QtClipboard final : public Clipboard {
public:
    QString text() const override;
    void setText(const QString& text) override;
    QImage image() const override;
    void setImage(const QImage& image) override;
    QByteArray imageBytes() const override;
};

} // namespace platform::linux
