#include "LogIcons.h"

#include "Assets.h"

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
    return ui::tintedSvgPixmap(QStringLiteral(":/logs/icons/%1.svg").arg(name), color, size);
}

QIcon logIcon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(logPixmap(name, color, size));
    return icon;
}

} // namespace logs
