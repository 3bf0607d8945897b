#pragma once

#include "NodeListState.h"

#include "SettingsTypes.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QScrollArea;

namespace ui {
class ChoiceChips;
}

namespace nodes {

// The choice of the shown view. Over a wide window a scrolling row of chips: All, then one per
// node group and subscription (selecting the selected chip again shows all nodes too); otherwise
// a drop-down list that starts with All. Names are shown as plain text.
class NodeGroupBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit NodeGroupBar(QWidget* parent = nullptr);

    void setViews(const QList<NodeView>& views, const std::optional<NodeView>& shown, bool wide,
                  settings::Language language);

    ui::ChoiceChips& chips() const { return *m_chips; }
    QComboBox& list() const { return *m_list; }
    bool isWide() const { return m_wide; }

    // The view at an index of the list given, none for All.
    std::optional<NodeView> viewAt(int index) const;

signals:
    // An index into the views given, or -1 for All.
    void viewChosen(int index);

private:
    void chipClicked(const QString& key);
    void entryChosen(int entry);

    QScrollArea* m_scroll;
    ui::ChoiceChips* m_chips;
    QComboBox* m_list;
    QList<NodeView> m_views;
    std::optional<NodeView> m_shown;
    bool m_wide = false;
    settings::Language m_language = settings::Language::en;
    bool m_built = false;
    bool m_filling = false;
};

} // namespace nodes
