#pragma once

#include "AppLocalizations.h"
#include "SelectorNodeMenu.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QMenu;
class QToolButton;

namespace ui {
class FlowLayout;
}

namespace nodes {

class FlagIcons;

class SelectorNodeChip;

// A list of node ids as chips, in list order, then an add button whose menu lists every view's
// nodes. It changes nothing itself: adding and removing are asked for, and the owner sets the
// ids that result.
class SelectorNodeList final : public QWidget {
    Q_OBJECT
public:
    SelectorNodeList(SelectorNodeMenu::Sources sources, const settings::AppLocalizations& texts,
                     QWidget* parent = nullptr);
    ~SelectorNodeList() override;

    void setIds(const QList<std::int64_t>& ids);
    void retranslate(const settings::AppLocalizations& texts);

    QList<SelectorNodeChip*> chips() const;
    QToolButton& addButton() const { return *m_add; }
    QMenu& addMenu() const { return *m_menu; }
    SelectorNodeMenu& nodeMenu() const { return *m_nodes; }

signals:
    void addRequested(std::int64_t id);
    void removeRequested(std::int64_t id);

private:
    SelectorNodeMenu::Sources m_sources;
    settings::AppLocalizations m_texts;
    std::unique_ptr<FlagIcons> m_flags;
    ui::FlowLayout* m_flow;
    QToolButton* m_add;
    QMenu* m_menu;
    SelectorNodeMenu* m_nodes;
    QList<std::int64_t> m_ids;
    std::vector<SelectorNodeChip*> m_chips;
};

} // namespace nodes
