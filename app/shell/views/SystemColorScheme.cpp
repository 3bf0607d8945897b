#include "SystemColorScheme.h"

#include "Theme.h"

#include <QDBusConnection>
#include <QDBusVariant>

namespace shell {

SystemColorScheme::SystemColorScheme(QObject* parent) : QObject(parent) {
    // Without a session bus or portal nothing arrives and the theme stays as read at start.
    QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                          QStringLiteral("SettingChanged"), this,
                                          SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void SystemColorScheme::onSettingChanged(const QString& settingNamespace, const QString& key,
                                         const QDBusVariant& value) {
    if (const std::optional<bool> dark = ui::colorSchemeChange(settingNamespace, key, value.variant())) emit changed(*dark);
}

} // namespace shell
