#pragma once

#include "EditorPlace.h"

#include "Rows.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace nodes {

class OutboundForm;
class OutboundFormView;

namespace detail {
// A base of the editor so that the form outlives the widgets bound to it: QWidget, the later
// base, deletes them first.
struct NodeEditorForm {
    explicit NodeEditorForm(const db::OutboundHandler& row);
    ~NodeEditorForm();
    std::unique_ptr<OutboundForm> form;
};
} // namespace detail

// The node form over a stored node, with the save steps of its two hosts, EditNodeDialog and
// NodeEditorPage. No Q_OBJECT: its first base is not a QObject.
class NodeEditor final : private detail::NodeEditorForm, public QWidget {
public:
    // Throws engine::AppError for a protocol the form does not edit ("unknown protocol: " and the
    // type URL).
    NodeEditor(db::OutboundHandler row, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // Runs the checks and shows their messages. When all pass, the row to store: the edited
    // row's id, selection and subscription with the new configuration, and no test results.
    std::optional<db::OutboundHandler> save();

private:
    db::OutboundHandler m_row;
    OutboundFormView* m_view;
};

// Edits a stored node: as EditNodeDialog over a wide window, as NodeEditorPage on a narrow one.
// Gives the row to store, or none when closed without saving. A node whose protocol the form
// does not edit opens nothing: the snack bar says why.
QCoro::Task<std::optional<db::OutboundHandler>> editNode(EditorPlace place, db::OutboundHandler row);

} // namespace nodes
