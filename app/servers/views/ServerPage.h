#pragma once

#include "ServerActions.h"

#include "AppLocalizations.h"
#include "Rows.h"

#include <QWidget>

#include <memory>

class QToolButton;
class QVBoxLayout;

namespace settings {
class SnackBarQueue;
}
namespace ui {
class PageTitleBar;
}

namespace servers {

class ServerCard;
class ServerMonitorController;
class ServerOperations;
class QuickDeploySection;

// One server on its own page: its card with the live status, and the shutdown and restart
// buttons. The page owns the status holder, started at once and closed when the page goes.
// Compact, it has a title bar with a back action; else a back button at its top-left corner.
class ServerPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kCardSize{290, 174};

    ServerPage(db::SshServer server, bool compact, ServerOperations& operations, settings::SnackBarQueue& snackBars,
               ConfirmQuestion confirm, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~ServerPage() override;

    void retranslate(const settings::AppLocalizations& texts);
    // Puts the Quick Deploy section under the actions, filling the rest of the page.
    void setQuickDeploySection(QuickDeploySection* section);
    QuickDeploySection* quickDeploySection() const { return m_quickDeploy; }
    const db::SshServer& server() const { return m_server; }
    ServerMonitorController& monitor() const { return *m_monitor; }
    ServerCard* card() const { return m_card; }
    ServerActions* actions() const { return m_actions; }

signals:
    void backRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintIcons();

    db::SshServer m_server;
    std::unique_ptr<ServerMonitorController> m_monitor;
    ui::PageTitleBar* m_titleBar = nullptr;
    QToolButton* m_back = nullptr;
    ServerCard* m_card;
    ServerActions* m_actions;
    QVBoxLayout* m_column;
    QuickDeploySection* m_quickDeploy = nullptr;
};

} // namespace servers
