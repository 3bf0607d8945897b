#include "ServerViewIcons.h"

#include "Assets.h"
#include "CountryFlagText.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

// A static library's resources are linked in only when something refers to them; the macro
// declares a global function, so it stands outside every namespace.
static void ensureServerViewIcons() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(server_view_icons);
        return true;
    }();
    (void)loaded;
}

namespace servers {
namespace {

const QString kFlagFont = QStringLiteral("Noto Color Emoji");

QPixmap blankPixmap(int size) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap serverViewPixmap(const QString& name, const QColor& color, int size) {
    ensureServerViewIcons();
    return ui::tintedSvgPixmap(QStringLiteral(":/servers/icons/%1.svg").arg(name), color, size);
}

QIcon serverViewIcon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(serverViewPixmap(name, color, size));
    return icon;
}

bool hasFlagFont() { return QFontDatabase::families().contains(kFlagFont); }

QPixmap serverFlagPixmap(const std::optional<QString>& countryCode, const QColor& iconColor, int size) {
    const QString flag = countryFlagEmoji(countryCode);
    if (size <= 0) return QPixmap();
    if (flag.isEmpty() || !hasFlagFont()) return serverViewPixmap(QStringLiteral("server"), iconColor, size);
    QPixmap pixmap = blankPixmap(size);
    QFont font(kFlagFont);
    font.setPixelSize(size * 3 / 4);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, flag);
    return pixmap;
}

} // namespace servers
