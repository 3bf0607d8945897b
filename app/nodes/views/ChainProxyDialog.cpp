/*
 * Runs the chain editor inside the shared editor frame and turns the outcome into an optional
 * chain. editChain hands the editor to the frame together with a save callback, then suspends
 * until the frame is done. The callback goes through saveChainFromDialog and leaves the chain in a
 * local of the coroutine, which is returned only when the frame reports a save.
 */
#include "ChainProxyDialog.h"

#include "ChainProxyEditor.h"

#include "ShowEditor.h"
#include "SnackBarQueue.h"
#include "WindowWidthModel.h"

namespace nodes {

std::optional<x::ChainHandlerConfig> saveChainFromDialog(ChainProxyEditor& editor, settings::SnackBarQueue& snackBars) {
    ChainSave result = editor.save();
    if (!result.chain) snackBars.showSnackBar(result.message, kChainMessageDuration);
    // The explicit move is needed because a member of a local is not moved implicitly on return;
    // without it the chain would be copied.
    return std::move(result.chain);
}

QCoro::Task<std::optional<x::ChainHandlerConfig>> editChain(EditorPlace place, ExistingNodeSources sources,
                                                            x::ChainHandlerConfig chain) {
    auto editor = std::make_unique<ChainProxyEditor>(std::optional(std::move(chain)), std::move(sources), place.texts);
    editor->setObjectName(place.width.isNarrowLayout() ? QStringLiteral("chainProxyPage")
                                                       : QStringLiteral("chainProxyDialog"));
    // Lives in the coroutine's frame, so the reference held by onSave stays valid while editChain
    // is suspended.
    std::optional<x::ChainHandlerConfig> saved;
    // Ownership of the editor passes to the frame below; this pointer is how onSave still reaches
    // it.
    ChainProxyEditor* shown = editor.get();
    settings::SnackBarQueue& snackBars = place.snackBars;
    ui::EditorOptions options;
    options.title = place.texts.text(QStringLiteral("链式代理"), QStringLiteral("Chain Proxy"));
    options.showSave = true;
    options.maxDialogWidth = 400;
    options.onSave = [shown, &snackBars, &saved] {
        saved = saveChainFromDialog(*shown, snackBars);
        // False tells the frame that the save was refused.
        return saved.has_value();
    };
    std::unique_ptr<QWidget> content = std::move(editor);
    auto shownEditor = ui::showEditor(place.window, place.width, place.pages, std::move(content), std::move(options),
                                      place.texts);
    const bool isSaved = co_await std::move(shownEditor);
    if (!isSaved) co_return std::nullopt;
    co_return saved;
}

} // namespace nodes
