#pragma once

#include "SubscriptionFormData.h"

#include "AppLocalizations.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace nodes {

// The two fields of a subscription, "Name" and "Subscription Address", over a record it writes
// as the user types. Checked only when its host saves.
class SubscriptionForm final : public QWidget {
    Q_OBJECT
public:
    SubscriptionForm(SubscriptionFormData& data, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // An empty or blank name fails with "Field Required" under it; an empty address with "Empty", one that is no http or https URL with a host with
    // "Invalid subscription address"; a passing address is written back as it will be stored.
    bool validate();

    QLineEdit& nameField() const { return *m_name; }
    QLineEdit& linkField() const { return *m_link; }
    // Empty while the field passes or was not checked.
    QString nameMessage() const;
    QString linkMessage() const;

private:
    SubscriptionFormData& m_data;
    settings::AppLocalizations m_texts;
    QLineEdit* m_name;
    QLineEdit* m_link;
    QLabel* m_nameMessage;
    QLabel* m_linkMessage;
};

} // namespace nodes
