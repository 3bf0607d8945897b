#pragma once

#include "EditorPlace.h"
#include "ExistingNodeCatalogue.h"
#include "SubscriptionFormData.h"

#include "Rows.h"

#include "x/handler.pb.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <variant>

class QTabWidget;

namespace nodes {

class ChainProxyEditor;
class OutboundForm;
class OutboundFormView;
class SubscriptionForm;

// What the add dialog ends with: nothing (cancelled), a new node, a subscription or a chain.
using AddDialogResult = std::variant<std::monostate, db::OutboundHandler, SubscriptionFormData, x::ChainHandlerConfig>;

enum AddDialogTab { kNodeTab = 0, kSubscriptionTab = 1, kChainTab = 2 };

namespace detail {
// A base of the dialog so that the forms outlive the widgets bound to them: QWidget, the later
// base, deletes them first.
struct AddDialogForms {
    AddDialogForms();
    ~AddDialogForms();
    std::unique_ptr<OutboundForm> node;
    SubscriptionFormData subscription;
};
} // namespace detail

// The three tabs of the add dialog: "Node", "Subscription", "Chain Proxy". Each keeps what was
// typed while the user switches tabs. No Q_OBJECT: its first base is not a QObject.
class AddDialogContent final : private detail::AddDialogForms, public QWidget {
public:
    AddDialogContent(ExistingNodeSources sources, int initialTab, const settings::AppLocalizations& texts,
                     QWidget* parent = nullptr);

    // The save of the tab shown: its checks, then the result; none keeps the dialog open with
    // the messages shown (a chain's in a snack bar).
    std::optional<AddDialogResult> save(settings::SnackBarQueue& snackBars);

    QTabWidget& tabs() const { return *m_tabs; }
    SubscriptionForm& subscriptionForm() const { return *m_subscriptionForm; }
    ChainProxyEditor& chainEditor() const { return *m_chainEditor; }

    // As tall as the tab shown.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    void sizeToShownTab();
    // saveNodeFromDialog: a new, untested node around the form's outbound.
    std::optional<db::OutboundHandler> saveNode();
    std::optional<SubscriptionFormData> saveSubscription();

    QTabWidget* m_tabs;
    OutboundFormView* m_nodeView;
    SubscriptionForm* m_subscriptionForm;
    ChainProxyEditor* m_chainEditor;
};

// Opens the add dialog over a wide window, as a page of its own on a narrow one, on the given
// tab; ends when it closes.
QCoro::Task<AddDialogResult> showAddDialog(EditorPlace place, ExistingNodeSources sources,
                                           int initialTab = kSubscriptionTab);

} // namespace nodes
