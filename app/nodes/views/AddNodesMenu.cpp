/*
 * Offers two ways to add nodes, from the clipboard or by hand, and passes what comes back to the
 * node list or the subscriptions. Both run as detached coroutines that can outlast the button, so
 * each guards what it uses afterwards: the import shares ownership of its feedback, and the dialog
 * holds a weak pointer to the menu. The services are held by reference and must outlive the button
 * and the work it started.
 */
#include "AddNodesMenu.h"

#include "NodeViewIcons.h"
#include "RootImportFeedback.h"

#include "ClipboardImport.h"
#include "NodeListController.h"
#include "NodeImport.h"
#include "NewNodeEvent.h"

#include "Detach.h"
#include "LanguageController.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QMenu>
#include <QPointer>

namespace nodes {

namespace {

constexpr int kCompactSide = 30;

// The services hold a plain reference to the feedback. Taking the shared pointer by value puts a
// copy in the coroutine's frame, which keeps that reference valid if the menu is deleted during
// the import.
QCoro::Task<> importKeepingFeedback(std::shared_ptr<RootImportFeedback> feedback, const platform::Clipboard& clipboard,
                                    ImportServices services) {
    co_await addNodesFromClipboardOrQr(clipboard, services);
    (void)feedback;  // lives until the import has ended
}

} // namespace

AddNodesMenu::AddNodesMenu(AddNodesServices services, AddNodesMenuForm form, QWidget* parent)
    : QToolButton(parent),
      m_services(services),
      m_firstTab(form == AddNodesMenuForm::compact ? kSubscriptionTab : kNodeTab),
      m_feedback(std::make_shared<RootImportFeedback>(services.window, services.snackBars, services.language)) {
    setObjectName(form == AddNodesMenuForm::compact ? QStringLiteral("addNodesCompact") : QStringLiteral("addNodes"));
    setPopupMode(QToolButton::InstantPopup);
    setIcon(nodeViewIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText)));
    if (form == AddNodesMenuForm::compact) {
        setFixedSize(kCompactSide, kCompactSide);
        setIconSize(QSize(18, 18));
        setProperty("filled", true);
        setStyleSheet(QStringLiteral("QToolButton { background: palette(highlight); border: none; border-radius: 6px; }"
                                     "QToolButton::menu-indicator { image: none; }"));
        // Replaces the icon set above: this form is filled with the highlight colour, so the sign
        // needs the text colour that goes with it.
        setIcon(nodeViewIcon(QStringLiteral("add"), palette().color(QPalette::HighlightedText)));
    } else {
        setAutoRaise(true);
        setIconSize(QSize(22, 22));
        setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    }
    m_menu = ui::makeChild<QMenu>(this);
    m_menu->setObjectName(QStringLiteral("addNodesMenu"));
    m_clipboard = m_menu->addAction(QString());
    m_clipboard->setObjectName(QStringLiteral("addFromClipboard"));
    m_manual = m_menu->addAction(QString());
    m_manual->setObjectName(QStringLiteral("addManually"));
    connect(m_clipboard, &QAction::triggered, this, [this] { importFromClipboard(); });
    connect(m_manual, &QAction::triggered, this, [this] { inputManually(); });
    ui::setButtonMenu(*this, *m_menu);
    // The entries were made with empty texts; this gives them their first ones.
    retranslate();
}

AddNodesMenu::~AddNodesMenu() = default;

// Reads the language anew on each call, so it has to be called again after a language change. A
// dialog already open keeps the texts it was opened with.
void AddNodesMenu::retranslate() {
    const settings::AppLocalizations texts = m_services.language.localizations();
    m_clipboard->setText(texts.text(QStringLiteral("剪贴板"), QStringLiteral("Clipboard")));
    m_manual->setText(texts.text(QStringLiteral("手动输入"), QStringLiteral("Input Manually")));
}

void AddNodesMenu::importFromClipboard() {
    ImportServices services{m_services.nodes, m_services.subscriptions, m_services.repository, m_services.api,
                            *m_feedback};
    engine::detach(importKeepingFeedback(m_feedback, m_services.clipboard, services), QStringLiteral("getNodes"));
}

void AddNodesMenu::inputManually() {
    EditorPlace place{m_services.window, m_services.width, m_services.pages, m_services.snackBars,
                      m_services.language.localizations()};
    ExistingNodeSources sources{m_services.repository, m_services.nodes.state().views};
    // The dialog may stay open after the menu is gone; the pointer turns null then and the result
    // is dropped.
    QPointer<AddNodesMenu> self(this);
    // Captures nothing on purpose: a lambda coroutine's captures live in the lambda object, which
    // ends with this function, while its parameters are kept in the coroutine's frame until it
    // finishes.
    auto run = [](QPointer<AddNodesMenu> menu, EditorPlace at, ExistingNodeSources from,
                  AddDialogTab tab) -> QCoro::Task<> {
        AddDialogResult result = co_await showAddDialog(at, std::move(from), tab);
        if (menu) menu->take(std::move(result));
    };
    engine::detach(run(self, place, std::move(sources), m_firstTab), QStringLiteral("addDialog"));
}

// A cancelled dialog gives monostate, which matches no branch, so nothing is added.
void AddNodesMenu::take(AddDialogResult result) {
    // The view shown now, when the dialog has closed, not the one shown when it opened.
    const std::optional<NodeView>& shown = m_services.nodes.state().view;
    if (auto* row = std::get_if<db::OutboundHandler>(&result)) {
        m_services.nodes.add(newNodeEvent(shown, std::move(*row)));
    } else if (auto* data = std::get_if<SubscriptionFormData>(&result)) {
        m_services.subscriptions.addSubscription(data->name, data->link);
    } else if (auto* chain = std::get_if<x::ChainHandlerConfig>(&result)) {
        // A chain is wrapped in a handler config first, so that it reaches the list as the same
        // kind of row as a single node.
        x::HandlerConfig config;
        *config.mutable_chain() = std::move(*chain);
        m_services.nodes.add(newNodeEvent(shown, db::newOutboundHandler(std::move(config))));
    }
}

} // namespace nodes
