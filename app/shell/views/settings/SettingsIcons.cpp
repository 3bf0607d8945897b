#include "SettingsIcons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// A static library's resources are linked in only when something refers to them; the macro
// declares a global function, so it stands outside every namespace.
static void initSettingsAssets() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(settings_assets);
        return true;
    }();
    (void)loaded;
}

namespace shell {

void ensureSettingsAssets() { initSettingsAssets(); }

QPixmap settingsPixmap(const QString& name, const QColor& color, int size) {
    ensureSettingsAssets();
    QFile file(QStringLiteral(":/settings/icons/%1.svg").arg(name));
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

QIcon settingsIcon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(settingsPixmap(name, color, size));
    return icon;
}

} // namespace shell
