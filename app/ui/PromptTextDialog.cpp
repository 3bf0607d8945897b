#include "PromptTextDialog.h"

#include "DialogFrame.h"
#include "DialogResult.h"

#include "AppLocalizations.h"
#include "Card.h"
#include "MakeChild.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QDialog* makePromptDialog(QWidget& window, const QString& title, const std::optional<QString>& note,
                          const settings::AppLocalizations& texts, EmptyText empty, const QString& fieldLabel) {
    auto* dialog = makeChild<QDialog>(&window);
    dialog->setObjectName(QStringLiteral("promptTextDialog"));
    frameDialog(*dialog, window, title, texts);
    dialog->setMinimumWidth(360);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* heading = makePlainLabel(dialog, QStringLiteral("promptTitle"));
    heading->setText(title);
    column->addWidget(heading);
    auto* label = makePlainLabel(dialog, QStringLiteral("promptLabel"));
    label->setText(fieldLabel.isEmpty() ? texts.text(QStringLiteral("名称"), QStringLiteral("Name")) : fieldLabel);
    column->addWidget(label);
    auto* field = makeChild<QLineEdit>(dialog);
    field->setObjectName(QStringLiteral("promptField"));
    column->addWidget(field);
    if (note) {
        auto* noteLabel = makePlainLabel(dialog, QStringLiteral("promptNote"));
        noteLabel->setWordWrap(true);
        noteLabel->setText(*note);
        column->addWidget(noteLabel);
    }
    auto actions = std::make_unique<QHBoxLayout>();
    actions->addStretch(1);
    auto* cancel = makeChild<QPushButton>(dialog, texts.text(QStringLiteral("取消"), QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("promptCancel"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    auto* confirm = makeChild<QPushButton>(dialog, texts.text(QStringLiteral("确定"), QStringLiteral("Confirm")));
    confirm->setObjectName(QStringLiteral("promptConfirm"));
    confirm->setDefault(true);
    // A refused confirm says why, until the name is typed.
    auto* refusal = makePlainLabel(dialog, QStringLiteral("promptError"));
    refusal->setText(texts.text(QStringLiteral("名称不能为空"), QStringLiteral("Name cannot be empty")));
    refusal->setProperty("hint", true);
    refusal->hide();
    column->insertWidget(column->indexOf(field) + 1, refusal);
    QObject::connect(field, &QLineEdit::textChanged, refusal, &QWidget::hide);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, field, refusal, empty] {
        if (empty == EmptyText::Accepted || !field->text().isEmpty()) dialog->accept();
        else refusal->show();
    });
    actions->addWidget(confirm);
    column->addLayout(actions.release());
    dialog->setLayout(column.release());
    field->setFocus();
    return dialog;
}

} // namespace

QCoro::Task<std::optional<QString>> promptTextDialog(QWidget& window, QString title, std::optional<QString> note,
                                                     const settings::AppLocalizations& texts, EmptyText empty,
                                                     QString fieldLabel) {
    QPointer<QDialog> dialog = makePromptDialog(window, title, note, texts, empty, fieldLabel);
    dialog->open();
    const std::optional<int> result = co_await dialogResult(*dialog);
    if (!dialog) co_return std::nullopt;  // the window went away with it
    std::optional<QString> text;
    if (result && *result == QDialog::Accepted) text = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"))->text();
    dialog->hide();
    dialog->deleteLater();  // its slot is still on the stack
    co_return text;
}

} // namespace ui
