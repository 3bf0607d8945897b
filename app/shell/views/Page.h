#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace shell {

// A page of a branch; it re-texts itself when the language changes.
class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void retranslate(const AppLocalizations& texts) = 0;

signals:
    // The back action of the page's own title bar.
    void backRequested();
};

// The page of a branch that has nothing to show yet: its title alone, after a back action when
// the page shows its own title bar.
class BranchPlaceholderPage final : public Page {
    Q_OBJECT
public:
    BranchPlaceholderPage(int branch, bool showAppBar, const AppLocalizations& texts, QWidget* parent = nullptr);
    void retranslate(const AppLocalizations& texts) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintBackIcon();

    int m_branch;
    QLabel* m_title;
    QToolButton* m_back = nullptr;
};

} // namespace shell
