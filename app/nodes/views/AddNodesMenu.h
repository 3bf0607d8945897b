#pragma once

#include "AddDialog.h"

#include <QToolButton>

#include <memory>

class QAction;
class QMenu;

namespace core {
class XApiClient;
}
namespace db {
class OutboundRepository;
}
namespace platform {
class Clipboard;
}
namespace settings {
class LanguageController;
class SnackBarQueue;
} // namespace settings
namespace ui {
class EditorPageHost;
class WindowWidthModel;
} // namespace ui

namespace nodes {

class NodeListController;
class RootImportFeedback;
class SubscriptionSink;

// Everything the add menu reaches: where its dialogs and messages show, and what takes nodes
// and subscriptions.
struct AddNodesServices {
    QWidget& window;
    const ui::WindowWidthModel& width;
    ui::EditorPageHost& pages;
    settings::SnackBarQueue& snackBars;
    const settings::LanguageController& language;
    NodeListController& nodes;
    db::OutboundRepository& repository;
    core::XApiClient& api;
    const platform::Clipboard& clipboard;
    SubscriptionSink& subscriptions;
};

enum class AddNodesMenuForm {
    plain,    // a standard icon button, as in the nodes page's top bar
    compact,  // a small filled icon button, 30 by 30, as on the subscriptions page
};

// The add button and its menu: "Clipboard" imports what the clipboard holds, "Input Manually"
// opens the add dialog on the tab of the page it is on (Node on the nodes page, Subscription on
// the subscriptions page). What the dialog gives goes to the node list
// (a node, a chain) or to the subscriptions.
class AddNodesMenu final : public QToolButton {
    Q_OBJECT
public:
    AddNodesMenu(AddNodesServices services, AddNodesMenuForm form, QWidget* parent = nullptr);
    ~AddNodesMenu() override;

    void retranslate();
    QMenu& itemMenu() const { return *m_menu; }
    QAction& clipboardItem() const { return *m_clipboard; }
    QAction& manualItem() const { return *m_manual; }

private:
    void importFromClipboard();
    void inputManually();
    void take(AddDialogResult result);

    AddNodesServices m_services;
    AddDialogTab m_firstTab;
    // Shared with imports still running when the menu goes.
    std::shared_ptr<RootImportFeedback> m_feedback;
    QMenu* m_menu;
    QAction* m_clipboard;
    QAction* m_manual;
};

} // namespace nodes
