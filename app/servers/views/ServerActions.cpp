#include "ServerActions.h"

#include "HostKeyMismatch.h"

#include "ServerOperations.h"
#include "ServerViewIcons.h"

#include "AppError.h"
#include "Detach.h"
#include "Log.h"
#include "BusyIndicator.h"
#include "MakeChild.h"
#include "SnackBarQueue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>

namespace servers {
namespace {

constexpr int kActionBox = 32;
constexpr int kActionIconSize = 16;

QStackedWidget* actionSlot(QWidget* parent, QToolButton*& button) {
    auto* slot = ui::makeChild<QStackedWidget>(parent);
    slot->setFixedSize(kActionBox, kActionBox);
    button = ui::makeChild<QToolButton>(slot);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kActionIconSize, kActionIconSize));
    slot->addWidget(button);
    slot->addWidget(ui::makeChild<ui::BusyIndicator>(slot, 12, ui::BusyIndicator::Look{2, QPalette::Highlight, true}));
    return slot;
}

} // namespace

ServerActions::ServerActions(db::SshServer server, ServerOperations& operations, settings::SnackBarQueue& snackBars,
                             ConfirmQuestion confirm, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_server(std::move(server)), m_operations(operations), m_snackBars(snackBars),
      m_confirm(std::move(confirm)), m_texts(texts) {
    auto* row = ui::makeChild<QHBoxLayout>(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_shutdownSlot = actionSlot(this, m_shutdown);
    m_restartSlot = actionSlot(this, m_restart);
    m_shutdown->setObjectName(QStringLiteral("serverShutdown"));
    m_restart->setObjectName(QStringLiteral("serverRestart"));
    row->addWidget(m_shutdownSlot);
    row->addWidget(m_restartSlot);
    connect(m_shutdown, &QToolButton::clicked, this, [this] { engine::detach(shutdown(), QStringLiteral("shutdown server")); });
    connect(m_restart, &QToolButton::clicked, this, [this] { engine::detach(restart(), QStringLiteral("restart server")); });
    paintIcons();
    retranslate(texts);
}

void ServerActions::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_shutdown->setToolTip(texts.text(QStringLiteral("关机"), QStringLiteral("Shut down")));
    m_restart->setToolTip(texts.text(QStringLiteral("重启"), QStringLiteral("Restart")));
}

void ServerActions::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_shutdown->setIcon(serverViewIcon(QStringLiteral("shutdown"), ink, kActionIconSize));
    m_restart->setIcon(serverViewIcon(QStringLiteral("restart"), ink, kActionIconSize));
}

void ServerActions::showRunning() {
    m_shutdownSlot->setCurrentIndex(m_shutdownRunning ? 1 : 0);
    m_restartSlot->setCurrentIndex(m_restartRunning ? 1 : 0);
}

QCoro::Task<> ServerActions::shutdown() {
    if (m_shutdownRunning) co_return;
    const QPointer<ServerActions> self(this);
    // Held while the question is open, so a second press does not ask twice.
    m_shutdownRunning = true;
    const QString title = m_texts.text(QStringLiteral("关闭服务器"), QStringLiteral("Shut Down Server"));
    const QString question = m_texts.text(QStringLiteral("确定关闭此服务器吗？"), QStringLiteral("Shut down this server?"));
    const QString action = m_texts.text(QStringLiteral("关机"), QStringLiteral("Shut Down"));
    QCoro::Task<bool> asking = m_confirm(*window(), title, question, action, m_texts);
    const bool confirmed = co_await std::move(asking);
    if (!self) co_return;
    if (!confirmed) {
        m_shutdownRunning = false;
        co_return;
    }
    showRunning();
    ServerOperations& operations = m_operations;
    settings::SnackBarQueue& snackBars = m_snackBars;
    const settings::AppLocalizations texts = m_texts;
    std::optional<engine::AppError> failure;
    try {
        co_await operations.shutdownServer(m_server);
    } catch (const engine::AppError& error) {
        failure = error;
    }
    if (failure) {
        engine::logError(QStringLiteral("shutdown server error"), *failure);
        snackBars.showSnackBar(serverFailureText(
            texts, texts.text(QStringLiteral("关闭服务器失败"), QStringLiteral("Failed to shut down the server")), *failure));
    }
    if (!self) co_return;
    m_shutdownRunning = false;
    showRunning();
}

QCoro::Task<> ServerActions::restart() {
    if (m_restartRunning) co_return;
    const QPointer<ServerActions> self(this);
    // A restart cuts every connection through the server: asked first, as a shutdown is.
    m_restartRunning = true;
    const QString title = m_texts.text(QStringLiteral("重启服务器"), QStringLiteral("Restart Server"));
    const QString question = m_texts.text(QStringLiteral("确定重启此服务器吗？重启期间经过它的连接都会中断。"),
                                          QStringLiteral("Restart this server? Connections through it stop while it restarts."));
    const QString action = m_texts.text(QStringLiteral("重启"), QStringLiteral("Restart"));
    QCoro::Task<bool> asking = m_confirm(*window(), title, question, action, m_texts);
    const bool confirmed = co_await std::move(asking);
    if (!self) co_return;
    if (!confirmed) {
        m_restartRunning = false;
        co_return;
    }
    showRunning();
    ServerOperations& operations = m_operations;
    settings::SnackBarQueue& snackBars = m_snackBars;
    const settings::AppLocalizations texts = m_texts;
    std::optional<engine::AppError> failure;
    try {
        co_await operations.restartServer(m_server);
    } catch (const engine::AppError& error) {
        failure = error;
    }
    if (failure) {
        engine::logError(QStringLiteral("restart server error"), *failure);
        snackBars.showSnackBar(serverFailureText(
            texts, texts.text(QStringLiteral("重启服务器失败"), QStringLiteral("Failed to restart the server")), *failure));
    }
    if (!self) co_return;
    m_restartRunning = false;
    showRunning();
}

void ServerActions::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintIcons();
}

} // namespace servers
