#include "Assets.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// The resources of a static library are only linked in when something refers to them; the
// macro declares a global function, so it must stand outside every namespace.
static void ensureAssets() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(assets);
        Q_INIT_RESOURCE(flags);
        return true;
    }();
    (void)loaded;
}

namespace ui {

QString assetPath(const QString& name) { return QStringLiteral(":/assets/icons/%1.svg").arg(name); }

static QPixmap render(const QByteArray& svg, int size) {
    // No picture at no size: a painter on an empty pixmap only warns.
    if (size <= 0) return QPixmap();
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

static QByteArray readAsset(const QString& name) {
    ensureAssets();
    QFile file(assetPath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QPixmap assetPixmap(const QString& name, int size) { return render(readAsset(name), size); }

QPixmap tintedSvgPixmap(const QString& resourcePath, const QColor& color, int size) {
    QFile file(resourcePath);
    QByteArray svg;
    if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
    svg.replace("#000000", color.name().toLatin1());
    return render(svg, size);
}

QIcon assetIcon(const QString& name, const QColor& color, int size) {
    QByteArray svg = readAsset(name);
    svg.replace("#000000", color.name().toLatin1());
    QIcon icon;
    icon.addPixmap(render(svg, size));
    return icon;
}

QString flagAssetPath(const QString& countryCode) {
    ensureAssets();
    return flagAssetPath(countryCode, QStringLiteral(":/assets/icons/flags"));
}

QString flagAssetPath(const QString& countryCode, const QString& folder) {
    const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (countryCode.size() != 2 || !isAsciiLetter(countryCode[0]) || !isAsciiLetter(countryCode[1])) return {};
    QString path = folder + QLatin1Char('/') + countryCode.toLower() + QStringLiteral(".svg");
    return QFile::exists(path) ? path : QString();
}

QPixmap flagPixmap(const QString& countryCode, int size) {
    const QString path = flagAssetPath(countryCode);
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return render(file.readAll(), size);
}

} // namespace ui
