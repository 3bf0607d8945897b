/*
 * Edits one stored node in a form and gives back the row to store. The form model is built from
 * the row first, then the view is bound to it, and save() turns the model back into a
 * configuration once the view's checks pass. The coroutine creates the editor, hands it to the
 * shared editor host and waits there until it closes; the save callback leaves its result in a
 * local of the coroutine.
 */
#include "NodeEditor.h"

#include "OutboundFormView.h"

#include "OutboundForm.h"

#include "HandlerRows.h"

#include "AppError.h"
#include "FailureText.h"
#include "MakeChild.h"
#include "ShowEditor.h"
#include "SnackBarQueue.h"
#include "WindowWidthModel.h"

#include <QVBoxLayout>

namespace nodes {

detail::NodeEditorForm::NodeEditorForm(const db::OutboundHandler& row)
    : form(std::make_unique<OutboundForm>(db::rowOutbound(row))) {}

// Defined here, where OutboundForm is a complete type, as its unique_ptr needs for deletion.
detail::NodeEditorForm::~NodeEditorForm() = default;

// The form base reads `row` before m_row moves from it, since bases are initialized before
// members.
NodeEditor::NodeEditor(db::OutboundHandler row, const settings::AppLocalizations& texts, QWidget* parent)
    : detail::NodeEditorForm(row), QWidget(parent), m_row(std::move(row)) {
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = ui::makeChild<OutboundFormView>(this, *form, texts);
    layout->addWidget(m_view);
    layout->addStretch(1);
    setLayout(layout.release());
}

std::optional<db::OutboundHandler> NodeEditor::save() {
    if (!m_view->validate()) return std::nullopt;
    // Starts from an empty row, so whatever is not copied below, such as the test results, is back
    // at its default.
    db::OutboundHandler saved;
    saved.id = m_row.id;
    saved.selected = m_row.selected;
    saved.subId = m_row.subId;
    *saved.config.mutable_outbound() = form->buildOutboundConfig();
    return saved;
}

QCoro::Task<std::optional<db::OutboundHandler>> editNode(EditorPlace place, db::OutboundHandler row) {
    std::unique_ptr<NodeEditor> editor;
    try {
        // An unsupported protocol throws here, before any window or page is opened.
        editor = std::make_unique<NodeEditor>(std::move(row), place.texts);
    } catch (const engine::AppError& e) {
        place.snackBars.showSnackBar(settings::failureMessage(
            place.texts, place.texts.text(QStringLiteral("无法编辑该节点"), QStringLiteral("Cannot edit the node")),
            e.text()));
        co_return std::nullopt;
    }
    const bool asPage = place.width.isNarrowLayout();
    editor->setObjectName(asPage ? QStringLiteral("nodeEditorPage") : QStringLiteral("editNodeDialog"));
    std::optional<db::OutboundHandler> saved;
    // Ownership moves to the host below, so the callback needs a plain pointer.
    NodeEditor* shown = editor.get();
    ui::EditorOptions options;
    options.title = place.texts.text(QStringLiteral("编辑"), QStringLiteral("Edit"));
    options.showSave = true;
    // Capturing `saved` by reference works because it lives in the coroutine's frame, which is
    // kept while the editor is awaited.
    options.onSave = [shown, &saved] {
        saved = shown->save();
        return saved.has_value();
    };
    std::unique_ptr<QWidget> content = std::move(editor);
    auto shownEditor = ui::showEditor(place.window, place.width, place.pages, std::move(content), std::move(options),
                                      place.texts);
    const bool isSaved = co_await std::move(shownEditor);
    // A row left by the callback counts only if the host also reports a save.
    if (!isSaved) co_return std::nullopt;
    co_return saved;
}

} // namespace nodes
