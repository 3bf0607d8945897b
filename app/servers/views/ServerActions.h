#pragma once

#include "AppLocalizations.h"
#include "Rows.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QToolButton;

namespace settings {
class SnackBarQueue;
}

namespace servers {

class ServerOperations;

// Asks the user over `window` before an action: a heading, the question and the action's word on
// its button (as ui::confirmDialog does); true once the action was chosen.
using ConfirmQuestion = std::function<QCoro::Task<bool>(QWidget& window, QString title, QString question,
                                                        QString action, const settings::AppLocalizations& texts)>;

// The shutdown and restart buttons of a server page. A running action shows a spinner in place
// of its button; the other stays usable. Shutdown asks first; a failure is shown and logged.
class ServerActions final : public QWidget {
    Q_OBJECT
public:
    ServerActions(db::SshServer server, ServerOperations& operations, settings::SnackBarQueue& snackBars,
                  ConfirmQuestion confirm, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    QToolButton* shutdownButton() const { return m_shutdown; }
    QToolButton* restartButton() const { return m_restart; }
    bool isShutdownRunning() const { return m_shutdownRunning; }
    bool isRestartRunning() const { return m_restartRunning; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> shutdown();
    QCoro::Task<> restart();
    void paintIcons();
    void showRunning();

    db::SshServer m_server;
    ServerOperations& m_operations;
    settings::SnackBarQueue& m_snackBars;
    ConfirmQuestion m_confirm;
    settings::AppLocalizations m_texts;
    QStackedWidget* m_shutdownSlot;
    QStackedWidget* m_restartSlot;
    QToolButton* m_shutdown;
    QToolButton* m_restart;
    bool m_shutdownRunning = false;
    bool m_restartRunning = false;
};

} // namespace servers
