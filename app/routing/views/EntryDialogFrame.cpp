/*
 * Builds the common shell of the add dialogs and runs a dialog until it closes. The builder gives
 * back the column for the fields and the add button, which it leaves unconnected; only cancel is
 * wired here. openUntilClosed then opens the finished dialog and turns the way it closed into a
 * bool.
 */
#include "EntryDialogFrame.h"

#include "Card.h"
#include "DialogFrame.h"
#include "DialogResult.h"
#include "MakeChild.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace routing {

namespace {
constexpr QSize kDialogButtonMinimum{100, 40};
}

EntryDialogFrame buildEntryDialogFrame(QDialog& dialog, const settings::AppLocalizations& texts) {
    const QString title = texts.text(QStringLiteral("添加"), QStringLiteral("Add"));
    // Named for the desktop's task lists also when it stands alone, with no window to frame it in.
    dialog.setWindowTitle(title);
    if (QWidget* over = dialog.parentWidget()) ui::frameDialog(dialog, *over->window(), title, texts);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* heading = ui::makePlainLabel(&dialog, QStringLiteral("entryDialogTitle"));
    heading->setText(title);
    column->addWidget(heading);
    auto fields = std::make_unique<QVBoxLayout>();
    fields->setSpacing(10);
    // Taken before release empties the unique_ptr; from then on the outer column owns this layout.
    QVBoxLayout* fieldColumn = fields.get();
    column->addLayout(fields.release());
    auto actions = std::make_unique<QHBoxLayout>();
    actions->setSpacing(10);
    actions->addStretch(1);
    auto* cancel = ui::makeChild<QPushButton>(&dialog, texts.text(QStringLiteral("取消"), QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("entryDialogCancel"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused cancel button
    // would then take Enter for itself.
    cancel->setAutoDefault(false);
    cancel->setMinimumSize(kDialogButtonMinimum);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    actions->addWidget(cancel);
    auto* add = ui::makeChild<QPushButton>(&dialog, title);
    add->setObjectName(QStringLiteral("entryDialogAdd"));
    add->setAutoDefault(false);
    // Enter in a field adds, as the button does; the multi-line IP field keeps Enter for its lines.
    add->setDefault(true);
    add->setMinimumSize(kDialogButtonMinimum);
    actions->addWidget(add);
    column->addLayout(actions.release());
    dialog.setLayout(column.release());
    return {fieldColumn, add};
}

// The dialog must exist at the call, as it is opened unchecked. During the wait it may be
// destroyed, so the QPointer is tested again afterwards; a missing result or a code other than
// Accepted gives false.
QCoro::Task<bool> openUntilClosed(QPointer<QDialog> dialog) {
    dialog->open();
    const std::optional<int> result = co_await ui::dialogResult(*dialog);
    co_return dialog && result && *result == QDialog::Accepted;
}

} // namespace routing
