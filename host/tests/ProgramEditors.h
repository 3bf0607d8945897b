#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace host {

class ProgramWindow;

// One way a user opens an editor, a dialog or a form page of the program, by the clicks a user
// makes. Fails the test (and leaves nothing open) when a step finds nothing to click.
struct EditorOpener {
    QString name;
    std::function<void(ProgramWindow&)> open;
    bool isPage = false;  // a form page of the program rather than an editor or a dialog
};

// Every editor and dialog of the program, for walks over them (layout, texts, focus). The
// program needs the records some of them edit: seedEditorRecords first, which stores a VMess node
// "Tokyo" and the custom route mode kCustomMode.
QList<EditorOpener> programEditorOpeners();
void seedEditorRecords(ProgramWindow& program);
extern const QString kCustomMode;

// The routing page's advanced face, on one of its tabs (0 the custom modes, 2 the selectors), and
// there the rules of one custom mode.
void openAdvancedRoutingTab(ProgramWindow& program, int tab);
void openCustomMode(ProgramWindow& program, const QString& mode = kCustomMode);
// An item of the node page's row menu, for its first row.
void openNodeRowMenuItem(ProgramWindow& program, const QString& item);

// What the last opener showed: the open dialog, else the editor page; for a page opener, else
// the current page. None when nothing opened.
QWidget* shownEditor(ProgramWindow& program, bool isPage);
// Cancels every open dialog, editor page and menu.
void closeShownEditors(ProgramWindow& program);

} // namespace host
