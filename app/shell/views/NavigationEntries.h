#pragma once

#include "AppLocalizations.h"

#include <QWidget>

#include <vector>

class QToolButton;

namespace shell {

// The five destinations as buttons in a column or a row, the current branch marked.
class NavigationEntries final : public QWidget {
    Q_OBJECT
public:
    enum class Direction { column, row };
    NavigationEntries(Direction direction, bool showAllLabels, const settings::AppLocalizations& texts,
                      QWidget* parent = nullptr);
    void setCurrent(int branch);
    void retranslate(const settings::AppLocalizations& texts);
    QToolButton* entry(int branch) const { return m_entries.at(static_cast<std::size_t>(branch)); }

signals:
    void destinationTapped(int branch);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    bool m_showAllLabels;
    settings::AppLocalizations m_texts;
    int m_current = 0;
    std::vector<QToolButton*> m_entries;
};

} // namespace shell
