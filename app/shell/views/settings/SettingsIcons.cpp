#include "SettingsIcons.h"

#include "Assets.h"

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
    return ui::tintedSvgPixmap(QStringLiteral(":/settings/icons/%1.svg").arg(name), color, size);
}

QIcon settingsIcon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(settingsPixmap(name, color, size));
    return icon;
}

} // namespace shell
