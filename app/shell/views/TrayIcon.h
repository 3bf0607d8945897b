#pragma once

#include "LanguageController.h"
#include "TrayMenuModel.h"
#include "YxStatus.h"

#include "Stream.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace shell {

TrayStatus trayStatusOf(core::YxStatus status);

// The tray icon and its menu, rebuilt for every status of the tunnel and every language change.
// A left click on the icon runs onShow; a menu item runs onAction with the item's action.
// The owner calls rebuildMenu() when the theme changes, which the tray cannot see by itself.
// A message for a user who has only the tray shows as the desktop's notification, in the
// tooltip and at the head of the menu until the window is shown or a connection starts.
class TrayIcon final : public QObject {
public:
    TrayIcon(const engine::ReplayStream<core::CoreStatusEvent>& statuses, const settings::LanguageController& language,
             std::function<void(TrayAction)> onAction, std::function<void()> onShow, QObject* parent = nullptr);
    ~TrayIcon() override;

    void show() { m_icon.show(); }
    const QMenu& menu() const { return *m_menu; }
    // Clicks a menu item as the user would, by its key.
    void trigger(const QString& key);
    // The icon and the whole menu again, for the current status and language.
    void rebuildMenu();
    void showNotice(const QString& text);
    void clearNotice();

private:
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon m_icon;
    TrayStatus m_status = TrayStatus::unknown;
    settings::Language m_language;
    QString m_notice;
    std::function<void(TrayAction)> m_onAction;
    std::function<void()> m_onShow;
    engine::Subscription m_statusSubscription;
    engine::Subscription m_languageSubscription;
};

} // namespace shell
