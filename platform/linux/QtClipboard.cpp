#include "linux/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::linux {

QString QtClipboard::text() const { return QGuiApplication::clipboard()->text(); }

void QtClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QImage QtClipboard::image() const { return QGuiApplication::clipboard()->image(); }

void QtClipboard::setImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

} // namespace platform::linux
