#include "LogIcons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// A static library's resources are linked in only when something refers to them; the macro
// declares a global function, so it stands outside every namespace.
static void ensureLogIcons() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(log_icons);
        return true;
    }();
    (void)loaded;
}

namespace logs {

QPixmap logPixmap(const QString& name, const QColor& color, int size) {
    ensureLogIcons();
    QFile file(QStringLiteral(":/logs/icons/%1.svg").arg(name));
    QByteArray svg;
    if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
    svg.replace("#000000", color.name().toLatin1());
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon logIcon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(logPixmap(name, color, size));
    return icon;
}

} // namespace logs
