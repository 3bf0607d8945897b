#include "TrayIcon.h"

#include "AppLocalizations.h"
#include "Assets.h"

#include <QFileInfo>

namespace shell {

TrayStatus trayStatusOf(core::YxStatus status) {
    switch (status) {
    case core::YxStatus::disconnected: return TrayStatus::disconnected;
    case core::YxStatus::connecting: return TrayStatus::connecting;
    case core::YxStatus::connected: return TrayStatus::connected;
    case core::YxStatus::disconnecting: return TrayStatus::disconnecting;
    case core::YxStatus::reconnecting: return TrayStatus::reconnecting;
    case core::YxStatus::unknown: break;
    }
    return TrayStatus::unknown;
}

TrayIcon::TrayIcon(const engine::ReplayStream<core::CoreStatusEvent>& statuses, const settings::LanguageController& language,
                   std::function<void(TrayAction)> onAction, std::function<void()> onShow, QObject* parent)
    : QObject(parent),
      m_menu(std::make_unique<QMenu>()),
      m_language(language.language()),
      m_onAction(std::move(onAction)),
      m_onShow(std::move(onShow)) {
    m_icon.setToolTip(QString::fromLatin1(kTrayToolTip));
    m_icon.setContextMenu(m_menu.get());
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_onShow) m_onShow();
    });
    m_statusSubscription = statuses.subscribe([this](const core::CoreStatusEvent& event) {
        m_status = trayStatusOf(event.status);
        // A new attempt makes the last one's outcome old news.
        if (m_status == TrayStatus::connecting || m_status == TrayStatus::connected) m_notice.clear();
        rebuildMenu();
    });
    m_languageSubscription = language.changes().subscribe([this](settings::Language value) {
        m_language = value;
        rebuildMenu();
    });
    rebuildMenu();
}

TrayIcon::~TrayIcon() { m_icon.setContextMenu(nullptr); }

void TrayIcon::rebuildMenu() {
    // The icon files keep their own colours; only the name of the asset is taken.
    m_icon.setIcon(QIcon(ui::assetPixmap(QFileInfo(trayIconAsset(m_status)).completeBaseName(), 64)));
    m_icon.setToolTip(m_notice.isEmpty() ? QString::fromLatin1(kTrayToolTip)
                                         : QString::fromLatin1(kTrayToolTip) + QLatin1Char('\n') + m_notice);
    m_menu->clear();
    if (!m_notice.isEmpty()) {
        // A menu item holds one line; the rest is in the tooltip and the notification.
        QAction* notice = m_menu->addAction(m_notice.section(QLatin1Char('\n'), 0, 0));
        notice->setObjectName(QStringLiteral("trayNotice"));
        notice->setToolTip(m_notice);
        notice->setEnabled(false);
        m_menu->addSeparator();
    }
    for (const TrayMenuItem& item : buildTrayMenu(m_status, settings::AppLocalizations(m_language))) {
        if (item.isSeparator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(item.label);
        action->setObjectName(item.key);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, [this, what = item.action] {
            if (m_onAction) m_onAction(what);
        });
    }
}

void TrayIcon::showNotice(const QString& text) {
    m_notice = text;
    rebuildMenu();
    m_icon.showMessage(QString::fromLatin1(kTrayToolTip), text, QSystemTrayIcon::Information);
}

void TrayIcon::clearNotice() {
    if (m_notice.isEmpty()) return;
    m_notice.clear();
    rebuildMenu();
}

void TrayIcon::trigger(const QString& key) {
    for (QAction* action : m_menu->actions())
        if (action->objectName() == key && action->isEnabled()) action->trigger();
}

} // namespace shell
