#pragma once

#include "EditorPlace.h"
#include "SubscriptionFormData.h"

#include "NodeSource.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace nodes {

class SubscriptionForm;

namespace detail {
// A base of the dialog so that the record outlives the form bound to it: QWidget, the later base,
// deletes the form only after the dialog's own members are gone.
struct EditSubscriptionData {
    SubscriptionFormData edited;
};
} // namespace detail

// The edit view of one subscription: its form, starting with the stored name and link. No
// Q_OBJECT: its first base is not a QObject.
class EditSubscriptionDialog final : private detail::EditSubscriptionData, public QWidget {
public:
    EditSubscriptionDialog(const db::SubscriptionInfo& subscription, const settings::AppLocalizations& texts,
                           QWidget* parent = nullptr);

    // The form's checks; the record as it will be stored when they pass, else none with the
    // message shown.
    std::optional<SubscriptionFormData> save();
    SubscriptionForm& form() const { return *m_form; }

private:
    SubscriptionForm* m_form;
};

// Shows the edit view titled "Edit": a dialog over a wide window, a page of its own on a narrow
// one. Ends with the saved record, or none when it was cancelled or closed.
QCoro::Task<std::optional<SubscriptionFormData>> showEditSubscriptionDialog(EditorPlace place,
                                                                            db::SubscriptionInfo subscription);

} // namespace nodes
