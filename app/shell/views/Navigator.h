#pragma once

#include "AppLocalizations.h"
#include "PageFactory.h"
#include "RouteTable.h"

#include <QStackedWidget>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace ui {
class Page;
} // namespace ui

namespace shell {


// The shell's router: one page stack per branch, each kept alive while another branch shows,
// and the pages that cover the whole window. Those go on `window`, whose first page is the
// home shell; they belong to the current branch.
class Navigator final : public QStackedWidget {
    Q_OBJECT
public:
    Navigator(PageFactory factory, RouteTable table, const settings::AppLocalizations& texts, QStackedWidget& window,
              QWidget* parent = nullptr);

    // Shows the location's branch with the location on top: a page already on the branch's
    // stack is kept (what lies above it goes), any other replaces the stack; a covering
    // location also puts the pages under it in place. False when no route matches.
    bool go(const QString& location);
    // Puts a location of the current branch on top: a covering one above the covering pages,
    // another on the branch's stack while nothing covers it.
    bool push(const QString& location);
    // Puts a page that has no location of its own above the current one: on the covering pages
    // while any show, else on the current branch. Its back action closes it; it goes when a page
    // under it is shown again or the table changes. False when no branch shows yet.
    bool openPage(std::unique_ptr<ui::Page> page);
    // Closes the top covering page, or else the top page of the branch.
    bool pop();
    // Rebuilds the pages from a different table; a location the new table only redirects
    // keeps no page unless it is on top.
    void setTable(const RouteTable& table);
    // Builds every page afresh where it is, so each shows what the stores hold now.
    void rebuild();
    const RouteTable& table() const { return m_table; }
    void retranslate(const settings::AppLocalizations& texts);

    int currentBranch() const { return m_current; }
    QString location() const;
    // The covering page on top, or else the current branch's top page.
    ui::Page* currentPage() const;
    // The pages on the branch's own stack, without the covering ones.
    int depth(int branch) const;
    int coveringDepth() const { return static_cast<int>(m_covering.locations.size()); }

signals:
    void branchChanged(int branch);

private:
    struct Branch {
        QStackedWidget* stack = nullptr;
        QStringList locations;
    };
    void showBranch(int branch);
    void pushPage(Branch& branch, const RouteMatch& match);
    void addPage(Branch& branch, std::unique_ptr<ui::Page> page, const QString& location);
    void popTo(Branch& branch, qsizetype size);
    // Covering pages go above the home shell, which stays at index 0 of the window.
    void popCoveringTo(qsizetype size);
    void setBranchPages(Branch& branch, const QList<RouteMatch>& pages);
    void setCoveringPages(const QList<RouteMatch>& pages);

    PageFactory m_factory;
    RouteTable m_table;
    settings::AppLocalizations m_texts;
    QStackedWidget& m_window;
    std::array<Branch, 5> m_branches;
    // The covering pages of the current branch, bottom first; their pages are on m_window.
    Branch m_covering;
    int m_current = -1;
};

} // namespace shell
