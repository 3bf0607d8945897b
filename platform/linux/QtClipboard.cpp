/*
 * Passes text and pictures to and from the Qt application's clipboard; a picture can be read
 * decoded or as the bytes the other program offered.
 */
#include "linux/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::linux {

QString QtClipboard::text() const { return QGuiApplication::clipboard()->text(); }

void QtClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QImage QtClipboard::image() const { return QGuiApplication::clipboard()->image(); }

void QtClipboard::setImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

QByteArray QtClipboard::imageBytes() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    // PNG first: every desktop offers it for a copied picture.
    if (data->hasFormat(QStringLiteral("image/png"))) return data->data(QStringLiteral("image/png"));
    // Without PNG, the first image format in the offered order wins, and its bytes are returned
    // undecoded. Plain text ends below with an empty array.
    for (const QString& format : data->formats())
        if (format.startsWith(QLatin1String("image/"))) return data->data(format);
    return {};
}

} // namespace platform::linux
