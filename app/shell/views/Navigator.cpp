#include "Navigator.h"

#include "HomeLayout.h"
#include "MakeChild.h"
#include "Page.h"

namespace shell {

Navigator::Navigator(PageFactory factory, RouteTable table, const AppLocalizations& texts, QWidget* parent)
    : QStackedWidget(parent), m_factory(std::move(factory)), m_table(table), m_texts(texts) {
    setObjectName(QStringLiteral("navigator"));
    for (int i = 0; i < kBranchCount; ++i) {
        Branch& branch = m_branches[static_cast<std::size_t>(i)];
        branch.stack = makeChild<QStackedWidget>(this);
        branch.stack->setObjectName(QStringLiteral("branch_%1").arg(i));
        addWidget(branch.stack);
    }
}

bool Navigator::go(const QString& location) {
    const auto match = m_table.match(location);
    if (!match) return false;
    Branch& branch = m_branches[static_cast<std::size_t>(match->branch)];
    const qsizetype at = branch.locations.indexOf(match->location);
    if (at >= 0) {
        popTo(branch, at + 1);
    } else {
        popTo(branch, 0);
        pushPage(branch, *match);
    }
    showBranch(match->branch);
    return true;
}

bool Navigator::push(const QString& location) {
    const auto match = m_table.match(location);
    if (!match || match->branch != m_current) return false;
    pushPage(m_branches[static_cast<std::size_t>(m_current)], *match);
    return true;
}

bool Navigator::pop() {
    if (m_current < 0) return false;
    Branch& branch = m_branches[static_cast<std::size_t>(m_current)];
    if (branch.locations.size() <= 1) return false;
    popTo(branch, branch.locations.size() - 1);
    return true;
}

void Navigator::setTable(const RouteTable& table) {
    if (table == m_table) return;
    m_table = table;
    for (Branch& branch : m_branches) {
        const QStringList locations = branch.locations;
        popTo(branch, 0);
        for (const QString& location : locations) {
            if (const auto match = m_table.match(location)) pushPage(branch, *match);
        }
    }
}

void Navigator::retranslate(const AppLocalizations& texts) {
    m_texts = texts;
    for (Branch& branch : m_branches) {
        for (int i = 0; i < branch.stack->count(); ++i) {
            if (auto* page = qobject_cast<Page*>(branch.stack->widget(i))) page->retranslate(texts);
        }
    }
}

QString Navigator::location() const {
    if (m_current < 0) return {};
    const QStringList& locations = m_branches[static_cast<std::size_t>(m_current)].locations;
    return locations.isEmpty() ? QString() : locations.last();
}

Page* Navigator::currentPage() const {
    if (m_current < 0) return nullptr;
    return qobject_cast<Page*>(m_branches[static_cast<std::size_t>(m_current)].stack->currentWidget());
}

int Navigator::depth(int branch) const {
    return static_cast<int>(m_branches.at(static_cast<std::size_t>(branch)).locations.size());
}

void Navigator::showBranch(int branch) {
    const bool changed = branch != m_current;
    m_current = branch;
    setCurrentIndex(branch);
    if (changed) emit branchChanged(branch);
}

void Navigator::pushPage(Branch& branch, const RouteMatch& match) {
    std::unique_ptr<Page> page = m_factory(match, m_table.kind(), m_texts);
    page->setParent(branch.stack);
    Page* shown = page.release();  // owned by the branch's stack
    branch.stack->addWidget(shown);
    branch.stack->setCurrentWidget(shown);
    branch.locations.append(match.location);
}

void Navigator::popTo(Branch& branch, qsizetype size) {
    while (branch.locations.size() > size) {
        QWidget* top = branch.stack->widget(branch.stack->count() - 1);
        branch.stack->removeWidget(top);
        top->deleteLater();
        branch.locations.removeLast();
    }
    if (branch.stack->count() > 0) branch.stack->setCurrentIndex(branch.stack->count() - 1);
}

} // namespace shell
