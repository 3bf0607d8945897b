#pragma once

#include "AppLocalizations.h"
#include "RouteTable.h"

#include <QStackedWidget>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace shell {

class Page;

// Builds the page for a matched location in a table.
using PageFactory =
    std::function<std::unique_ptr<Page>(const RouteMatch& match, RouteTableKind table, const AppLocalizations& texts)>;

// The shell's router: one page stack per branch, each kept alive while another branch shows.
class Navigator final : public QStackedWidget {
    Q_OBJECT
public:
    Navigator(PageFactory factory, RouteTable table, const AppLocalizations& texts, QWidget* parent = nullptr);

    // Shows the location's branch with the location on top: a page already on the branch's
    // stack is kept (what lies above it goes), any other replaces the stack. False when no
    // route matches.
    bool go(const QString& location);
    // Puts a location of the current branch on top of its stack.
    bool push(const QString& location);
    bool pop();
    // Rebuilds the pages from a different table at the same locations.
    void setTable(const RouteTable& table);
    const RouteTable& table() const { return m_table; }
    void retranslate(const AppLocalizations& texts);

    int currentBranch() const { return m_current; }
    QString location() const;
    Page* currentPage() const;
    int depth(int branch) const;

signals:
    void branchChanged(int branch);

private:
    struct Branch {
        QStackedWidget* stack = nullptr;
        QStringList locations;
    };
    void showBranch(int branch);
    void pushPage(Branch& branch, const RouteMatch& match);
    void popTo(Branch& branch, qsizetype size);

    PageFactory m_factory;
    RouteTable m_table;
    AppLocalizations m_texts;
    std::array<Branch, 5> m_branches;
    int m_current = -1;
};

} // namespace shell
