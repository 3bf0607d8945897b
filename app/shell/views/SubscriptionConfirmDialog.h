#pragma once

#include "DeepLinkHandler.h"

#include <QPointer>
#include <QWidget>

namespace settings {
class LanguageController;
} // namespace settings

namespace shell {


// Asks in a window-modal dialog over the given widget whether a subscription that a link brought
// may be added. Name and address come from outside and are shown as plain text only. Only the
// add button answers yes; closing the dialog, or the widget going away, answers no.
class SubscriptionConfirmDialog final : public SubscriptionLinkConfirmation {
public:
    SubscriptionConfirmDialog(QWidget& parent, const settings::LanguageController& language);

    QCoro::Task<bool> confirmAddSubscription(const QString& name, const QString& url) override;

private:
    QPointer<QWidget> m_parent;
    const settings::LanguageController& m_language;
};

} // namespace shell
