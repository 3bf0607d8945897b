#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QLabel;

namespace shell {

// A page of a branch; it re-texts itself when the language changes.
class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void retranslate(const AppLocalizations& texts) = 0;
};

// The page of a branch that has nothing to show yet: its title alone.
class BranchPlaceholderPage final : public Page {
    Q_OBJECT
public:
    BranchPlaceholderPage(int branch, const AppLocalizations& texts, QWidget* parent = nullptr);
    void retranslate(const AppLocalizations& texts) override;

private:
    int m_branch;
    QLabel* m_title;
};

} // namespace shell
