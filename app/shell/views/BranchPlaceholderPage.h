#pragma once

#include "Page.h"

namespace ui {
class PageTitleBar;
}

namespace shell {

// The page of a branch that has nothing to show yet: its title alone, after a back action when
// the page shows its own title bar.
class BranchPlaceholderPage final : public ui::Page {
    Q_OBJECT
public:
    BranchPlaceholderPage(int branch, bool showAppBar, const settings::AppLocalizations& texts,
                          QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts) override;

private:
    int m_branch;
    ui::PageTitleBar* m_titleBar;
};

} // namespace shell
