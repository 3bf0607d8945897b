#pragma once

#include <QObject>

class QDBusVariant;

namespace shell {

// Tells when the desktop's preferred colour scheme changes (the settings portal's signal), so
// a root in the system theme can follow it while it runs.
class SystemColorScheme final : public QObject {
    Q_OBJECT
public:
    explicit SystemColorScheme(QObject* parent = nullptr);

signals:
    void changed(bool dark);

private slots:
    void onSettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);
};

} // namespace shell
