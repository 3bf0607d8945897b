/*
 * Wraps the subscription form in a widget and runs it in the shared editor frame. The form works
 * on the record held in the dialog's first base, so save() only has to check the form and return a
 * copy of that record. showEditSubscriptionDialog suspends while the frame is open and gets the
 * record through a local that the save callback fills.
 */
#include "EditSubscriptionDialog.h"

#include "SubscriptionForm.h"

#include "EditorPageHost.h"
#include "MakeChild.h"
#include "ShowEditor.h"

#include <QVBoxLayout>

namespace nodes {

namespace {
constexpr int kEditFormMaxWidth = 400;
} // namespace

EditSubscriptionDialog::EditSubscriptionDialog(const db::SubscriptionInfo& subscription,
                                               const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("editSubscription"));
    // Filled before the form is made, because the form is bound to this record and starts with its
    // values.
    edited = SubscriptionFormData{subscription.name, subscription.link};
    m_form = ui::makeChild<SubscriptionForm>(this, edited, texts);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_form);
    setLayout(column.release());
}

std::optional<SubscriptionFormData> EditSubscriptionDialog::save() {
    if (!m_form->validate()) return std::nullopt;
    return edited;
}

QCoro::Task<std::optional<SubscriptionFormData>> showEditSubscriptionDialog(EditorPlace place,
                                                                            db::SubscriptionInfo subscription) {
    auto content = std::make_unique<EditSubscriptionDialog>(subscription, place.texts);
    // The frame takes ownership of the dialog below; onSave reaches it through this pointer.
    EditSubscriptionDialog* shown = content.get();
    // Kept in the coroutine's frame, so onSave can write to it while the function is suspended.
    std::optional<SubscriptionFormData> saved;
    ui::EditorOptions options;
    options.title = place.texts.text(QStringLiteral("编辑"), QStringLiteral("Edit"));
    options.showSave = true;
    options.maxDialogWidth = kEditFormMaxWidth;
    options.onSave = [shown, &saved] {
        saved = shown->save();
        // A form that fails its checks leaves this empty, and the false result reports the save as
        // refused.
        return saved.has_value();
    };
    std::unique_ptr<QWidget> editor = std::move(content);
    auto shownEditor =
        ui::showEditor(place.window, place.width, place.pages, std::move(editor), std::move(options), place.texts);
    const bool isSaved = co_await std::move(shownEditor);
    if (!isSaved) co_return std::nullopt;
    co_return saved;
}

} // namespace nodes
