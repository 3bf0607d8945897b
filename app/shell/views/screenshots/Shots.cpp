#include "Shots.h"

#include "AppRoot.h"
#include "GeneralSettingsPage.h"
#include "OpenSourceLicensesPage.h"
#include "SettingItem.h"
#include "SettingTile.h"
#include "ToggleSwitch.h"

#include <QDialog>
#include <QPainter>
#include <QPushButton>

namespace shell::screenshots {

namespace {
template <typename T>
T* shownChild(AppRoot& root) {
    for (T* found : root.findChildren<T*>()) {
        if (found->isVisible()) return found;
    }
    return nullptr;
}

// The root dimmed, with the open dialog of that name over its middle.
QPixmap rootWithNamedDialog(AppRoot& root, const QString& name) {
    QPixmap picture = root.grab();
    auto* dialog = root.findChild<QDialog*>(name);
    if (!dialog) return picture;
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 110));
    const QPixmap box = dialog->grab();
    const QSizeF size = box.deviceIndependentSize();
    painter.drawPixmap(QPointF((root.width() - size.width()) / 2, (root.height() - size.height()) / 2), box);
    return picture;
}

QPixmap rootWithDialog(AppRoot& root) { return rootWithNamedDialog(root, QStringLiteral("licenseDialog")); }
QPixmap rootWithEditorDialog(AppRoot& root) { return rootWithNamedDialog(root, QStringLiteral("editorDialog")); }
} // namespace

QList<Shot> allShots() {
    QList<Shot> shots{{QStringLiteral("home"), QString(), QStringLiteral("/node"), {1700, 1000, 500}, {}, {}}};
    // The node selection card in automatic mode, with the proxy selector's editor.
    shots.append({QStringLiteral("home/auto"), QStringLiteral("home-auto"), QStringLiteral("/node"), {1700}, {}, {}});
    for (const SettingItem item : kSettingItems) {
        const QString route = routeNameOf(item);
        shots.append({QStringLiteral("setting/") + route, QStringLiteral("setting-") + route, settingLocationOf(item),
                      {1000, 500}, {}, {}});
    }
    shots.append({QStringLiteral("setting/general/language"), QStringLiteral("setting-general-language"),
                  QStringLiteral("/setting/general"), {1000, 500}, [](AppRoot& root) {
                      if (auto* page = shownChild<GeneralSettingsPage>(root)) page->languageTile().click();
                  },
                  {}});
    // With the share on, so its fields show.
    shots.append({QStringLiteral("setting/advanced/system-proxy"), QStringLiteral("setting-advanced-system-proxy"),
                  QStringLiteral("/setting/advanced/system-proxy"), {1000, 500}, [](AppRoot& root) {
                      auto* toggle = root.findChild<ui::ToggleSwitch*>(QStringLiteral("proxyShareSwitch"));
                      if (toggle && !toggle->isOn()) toggle->click();
                  },
                  {}});
    shots.append({QStringLiteral("setting/license-dialog"), QStringLiteral("setting-license-dialog"),
                  QStringLiteral("/setting/openSourceSoftwareNotice"), {1000}, [](AppRoot& root) {
                      auto* page = shownChild<OpenSourceLicensesPage>(root);
                      if (page && !page->componentTiles().empty()) page->componentTiles().front()->click();
                  },
                  rootWithDialog});
    const auto openEmailForm = [](AppRoot& root) {
        for (auto* button : root.findChildren<QPushButton*>(QStringLiteral("loginByEmail")))
            if (button->isVisible()) button->click();
    };
    shots.append({QStringLiteral("setting/account/email-dialog"), QStringLiteral("setting-account-email-dialog"),
                  QStringLiteral("/setting/account"), {1000}, openEmailForm, rootWithEditorDialog});
    shots.append({QStringLiteral("setting/account/email-page"), QStringLiteral("setting-account-email-page"),
                  QStringLiteral("/setting/account"), {500}, openEmailForm, {}});
    shots.append({QStringLiteral("setting/account/signed-in"), QStringLiteral("setting-account-signed-in"),
                  QStringLiteral("/setting/account"), {1000, 500}, {}, {}});
    return shots;
}

QList<Shot> shotsNamed(const QList<Shot>& shots, const QString& name) {
    QList<Shot> picked;
    for (const Shot& shot : shots) {
        if (shot.name == name || shot.name.startsWith(name + QLatin1Char('/'))) picked.append(shot);
    }
    return picked;
}

} // namespace shell::screenshots
