/*
 * Builds a small dialog for naming a route mode and runs it as a coroutine. ask() creates the
 * dialog, opens it without blocking, waits for its result and reads choice() before the dialog is
 * destroyed. Confirm and cancel end it through QDialog's accept and reject, whose result code
 * decides whether a choice is returned.
 */
#include "NewRouteModeDialog.h"

#include "Card.h"
#include "DialogFrame.h"
#include "DialogResult.h"
#include "MakeChild.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace routing {

NewRouteModeDialog::NewRouteModeDialog(const settings::AppLocalizations& texts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("newRouteModeDialog"));
    const QString heading = texts.text(QStringLiteral("添加路由模式"), QStringLiteral("Add Route Mode"));
    setWindowTitle(heading);
    // The layout has no parent while it is being filled; the unique_ptr owns it until setLayout()
    // takes it over.
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 24, 24, 24);
    QLabel* title = ui::makePlainLabel(this);
    title->setProperty("cardTitle", true);
    title->setText(heading);
    column->addWidget(title);
    m_name = ui::makeChild<QLineEdit>(this);
    m_name->setObjectName(QStringLiteral("routeModeName"));
    m_name->setPlaceholderText(texts.text(QStringLiteral("名称"), QStringLiteral("Name")));
    column->addWidget(m_name);
    m_copy = ui::makeChild<QComboBox>(this);
    m_copy->setObjectName(QStringLiteral("routeModeCopy"));
    m_copy->setPlaceholderText(texts.text(QStringLiteral("复制默认"), QStringLiteral("Copy Default")));
    // The mode travels as item data, so choice() depends on neither the item's position nor its
    // translated label.
    for (auto mode : {settings::DefaultRouteMode::black, settings::DefaultRouteMode::white,
                      settings::DefaultRouteMode::proxyAll})
        m_copy->addItem(displayNameOfDefaultRouteMode(mode, texts), static_cast<int>(mode));
    // No item is selected at first, which shows the placeholder and means that nothing was picked
    // to copy.
    m_copy->setCurrentIndex(-1);
    column->addWidget(m_copy);
    auto actions = std::make_unique<QHBoxLayout>();
    actions->addStretch(1);
    m_cancel = ui::makeChild<QPushButton>(this, texts.text(QStringLiteral("取消"), QStringLiteral("Cancel")));
    m_cancel->setObjectName(QStringLiteral("routeModeCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_confirm = ui::makeChild<QPushButton>(this, texts.text(QStringLiteral("确定"), QStringLiteral("Confirm")));
    m_confirm->setObjectName(QStringLiteral("routeModeConfirm"));
    m_confirm->setProperty("filled", true);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // With an empty name the dialog just stays open, so an accepted choice has a non-empty
        // name.
        if (!m_name->text().isEmpty()) accept();
    });
    actions->addWidget(m_confirm);
    column->addLayout(actions.release());
    setLayout(column.release());
    setMinimumWidth(320);
}

NewRouteModeChoice NewRouteModeDialog::choice() const {
    NewRouteModeChoice choice{m_name->text(), std::nullopt};
    // Index -1 leaves copyFrom empty; index 1, the second item added, gives
    // DefaultRouteMode::white.
    if (m_copy->currentIndex() >= 0)
        choice.copyFrom = static_cast<settings::DefaultRouteMode>(m_copy->currentData().toInt());
    return choice;
}

// The texts are taken by value so that the coroutine keeps its own copy across the wait.
QCoro::Task<std::optional<NewRouteModeChoice>> NewRouteModeDialog::ask(QWidget& parent,
                                                                       settings::AppLocalizations texts) {
    // The parent owns the dialog and may destroy it during the wait; the QPointer then turns null
    // and ask() returns none.
    QPointer<NewRouteModeDialog> dialog = ui::makeChild<NewRouteModeDialog>(&parent, texts);
    ui::frameDialog(*dialog, *parent.window(), dialog->windowTitle(), texts);
    dialog->open();
    const std::optional<int> result = co_await ui::dialogResult(*dialog);
    if (!dialog) co_return std::nullopt;
    // Closing only hides the dialog, so it is disposed of here on accept and cancel alike.
    // Deletion waits for the event loop, and nothing suspends before choice() is read below, so
    // the widgets are still alive there.
    dialog->deleteLater();
    if (!result || *result != QDialog::Accepted) co_return std::nullopt;
    co_return std::optional<NewRouteModeChoice>(dialog->choice());
}

} // namespace routing
