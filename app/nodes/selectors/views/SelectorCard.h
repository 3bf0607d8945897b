#pragma once

#include "Card.h"

#include "AppLocalizations.h"
#include "SelectorEditor.h"

#include <memory>

class QToolButton;

namespace nodes {

class SelectorEdits;

// A selector other than the proxy selector: its name in bold, its editor, and a delete button
// in the top corner, which asks and deletes nothing itself.
class SelectorCard final : public ui::Card {
    Q_OBJECT
public:
    SelectorCard(std::shared_ptr<SelectorEdits> edits, SelectorEditorServices services,
                 const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    const std::shared_ptr<SelectorEdits>& edits() const { return m_edits; }
    SelectorEditor& editor() const { return *m_editor; }
    QToolButton& deleteButton() const { return *m_delete; }
    void retranslate(const settings::AppLocalizations& texts);

signals:
    void deleteRequested(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<SelectorEdits> m_edits;
    SelectorEditor* m_editor;
    QToolButton* m_delete;
};

} // namespace nodes
