#include "ConfirmDialog.h"

#include "DialogFrame.h"
#include "DialogResult.h"

#include "AppLocalizations.h"
#include "Card.h"
#include "MakeChild.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

QCoro::Task<bool> confirmDialog(QWidget& window, QString title, QString message, QString action,
                                const settings::AppLocalizations& texts) {
    QPointer<QDialog> dialog = makeChild<QDialog>(&window);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    frameDialog(*dialog, window, title, texts);
    dialog->setMinimumWidth(360);
    auto* column = makeChild<QVBoxLayout>(dialog.data());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* heading = makePlainLabel(dialog, QStringLiteral("confirmTitle"));
    heading->setProperty("cardTitle", true);
    heading->setText(title);
    column->addWidget(heading);
    auto* text = makePlainLabel(dialog, QStringLiteral("confirmMessage"));
    text->setWordWrap(true);
    text->setText(message);
    column->addWidget(text);
    auto* actions = std::make_unique<QHBoxLayout>().release();  // owned by the column below
    column->addLayout(actions);
    actions->addStretch(1);
    auto* cancel = makeChild<QPushButton>(dialog.data(), texts.text(QStringLiteral("取消"), QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    auto* confirm = makeChild<QPushButton>(dialog.data(), action);
    confirm->setObjectName(QStringLiteral("confirmAction"));
    confirm->setDefault(true);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    actions->addWidget(confirm);
    confirm->setFocus();
    dialog->open();
    const std::optional<int> result = co_await dialogResult(*dialog);
    if (!dialog) co_return false;  // the window went away with it
    dialog->hide();
    dialog->deleteLater();  // its slot is still on the stack
    co_return result && *result == QDialog::Accepted;
}

} // namespace ui
