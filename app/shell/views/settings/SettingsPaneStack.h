#pragma once

#include "AppLocalizations.h"

#include <QStackedWidget>

#include <memory>

namespace ui {
class Page;
}

namespace shell {

// The right pane's own navigator: the pages an entry opens stay inside the pane.
class SettingsPaneStack final : public QStackedWidget {
    Q_OBJECT
public:
    explicit SettingsPaneStack(std::unique_ptr<ui::Page> root, QWidget* parent = nullptr);

    // Its back action closes it.
    void push(std::unique_ptr<ui::Page> page);
    // Closes the top page; the root page is not closed but raises rootPopped.
    void pop();
    // Closes every page above the root page.
    void popToRoot();
    int depth() const { return count(); }
    ui::Page* currentPage() const;
    void retranslate(const settings::AppLocalizations& texts);

signals:
    void rootPopped();
};

} // namespace shell
