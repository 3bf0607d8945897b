#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace settings {
class AppLocalizations;
}

namespace ui {

class EditorPageHost;
class WindowWidthModel;

struct EditorOptions {
    QString title;
    // Offers "保存"/"Save", which calls onSave; true from onSave closes the editor as saved, false
    // keeps it open (the form shows its own messages).
    bool showSave = false;
    std::function<bool()> onSave;
    // The width of the editor's content in the dialog form: wider only when the content cannot
    // be narrower, narrower when the window is; the dialog is then as tall as the content.
    int maxDialogWidth = 450;
    // Other words for the two actions, such as a confirmation's; the page form then offers the
    // cancel action beside the save.
    std::optional<QString> saveLabel{};
    std::optional<QString> cancelLabel{};
    // The dialog form only above this width, for a confirmation that wants the page up to it;
    // otherwise the dialog from a width of 600.
    std::optional<int> dialogAboveWidth{};
};

// Shows an editor as a window-modal dialog over `window` when the window is wide (600 or more),
// else as a full page on `pages` with its own title bar and a back action. Completes when it
// closes: true when it closed through a save, false when it was cancelled or closed.
QCoro::Task<bool> showEditor(QWidget& window, const WindowWidthModel& width, EditorPageHost& pages,
                             std::unique_ptr<QWidget> editor, EditorOptions options,
                             const settings::AppLocalizations& texts);

// Closes the editor that shows `content` (as saved when given true), for an editor that closes
// itself. False when `content` is shown by no editor.
bool closeEditorOf(QWidget& content, bool saved);

} // namespace ui
