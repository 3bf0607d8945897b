#include "ServerViewIcons.h"

#include "Assets.h"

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

QPixmap serverViewPixmap(const QString& name, const QColor& color, int size) {
    ensureServerViewIcons();
    return ui::tintedSvgPixmap(QStringLiteral(":/servers/icons/%1.svg").arg(name), color, size);
}

QIcon serverViewIcon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(serverViewPixmap(name, color, size));
    return icon;
}

QPixmap serverFlagPixmap(const std::optional<QString>& countryCode, const QColor& iconColor, int size) {
    if (size <= 0) return QPixmap();
    QPixmap flag = countryCode ? ui::flagPixmap(*countryCode, size) : QPixmap();
    return flag.isNull() ? serverViewPixmap(QStringLiteral("server"), iconColor, size) : flag;
}

} // namespace servers
