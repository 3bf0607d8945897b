#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QHBoxLayout;

namespace ui {
class PageTitleBar;
}

namespace shell {

// The title bar of a settings page that is a route of its own: the back action, the title and
// any actions of the page on the right.
class SettingsSection final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void addAction(QWidget* action);
    void retranslate(const settings::AppLocalizations& texts);

signals:
    void backRequested();

private:
    ui::PageTitleBar* m_bar;
    QHBoxLayout* m_row;
};

} // namespace shell
