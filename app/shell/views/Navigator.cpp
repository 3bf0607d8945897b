#include "Navigator.h"

#include "HomeLayout.h"
#include "MakeChild.h"
#include "Page.h"

namespace shell {

Navigator::Navigator(PageFactory factory, RouteTable table, const settings::AppLocalizations& texts, QStackedWidget& window,
                     QWidget* parent)
    : QStackedWidget(parent), m_factory(std::move(factory)), m_table(table), m_texts(texts), m_window(window) {
    setObjectName(QStringLiteral("navigator"));
    m_covering.stack = &m_window;
    for (int i = 0; i < kBranchCount; ++i) {
        Branch& branch = m_branches[static_cast<std::size_t>(i)];
        branch.stack = ui::makeChild<QStackedWidget>(this);
        branch.stack->setObjectName(QStringLiteral("branch_%1").arg(i));
        addWidget(branch.stack);
    }
}

namespace {
// The branch's own pages and the covering ones, each bottom first.
std::pair<QList<RouteMatch>, QList<RouteMatch>> splitCovering(const QList<RouteMatch>& pages) {
    std::pair<QList<RouteMatch>, QList<RouteMatch>> parts;
    for (const RouteMatch& page : pages) (page.coversWindow ? parts.second : parts.first).append(page);
    return parts;
}
} // namespace

bool Navigator::go(const QString& location) {
    const QList<RouteMatch> pages = m_table.pagesOf(location);
    if (pages.isEmpty()) return false;
    const int index = pages.front().branch;
    // Covering pages belong to the branch they were opened from.
    if (index != m_current) popCoveringTo(0);
    const auto [own, covering] = splitCovering(pages);
    Branch& branch = m_branches[static_cast<std::size_t>(index)];
    const qsizetype at = own.isEmpty() ? -1 : branch.locations.indexOf(own.last().location);
    if (at >= 0) popTo(branch, at + 1);
    else setBranchPages(branch, own);
    setCoveringPages(covering);
    showBranch(index);
    return true;
}

bool Navigator::push(const QString& location) {
    const auto match = m_table.match(location);
    if (!match || match->branch != m_current) return false;
    if (match->coversWindow) {
        pushPage(m_covering, *match);
        return true;
    }
    // A branch page would lie under the pages that cover it.
    if (!m_covering.locations.isEmpty()) return false;
    pushPage(m_branches[static_cast<std::size_t>(m_current)], *match);
    return true;
}

bool Navigator::openPage(std::unique_ptr<ui::Page> page) {
    if (m_current < 0) return false;
    Branch& branch = m_covering.locations.isEmpty() ? m_branches[static_cast<std::size_t>(m_current)] : m_covering;
    if (branch.locations.isEmpty()) return false;
    // It stands at the location of the page under it, so going to that location closes it.
    const QString location = branch.locations.last();
    addPage(branch, std::move(page), location);
    return true;
}

bool Navigator::pop() {
    if (!m_covering.locations.isEmpty()) {
        popCoveringTo(m_covering.locations.size() - 1);
        return true;
    }
    if (m_current < 0) return false;
    Branch& branch = m_branches[static_cast<std::size_t>(m_current)];
    if (branch.locations.size() <= 1) return false;
    popTo(branch, branch.locations.size() - 1);
    return true;
}

void Navigator::setTable(const RouteTable& table) {
    if (table == m_table) return;
    m_table = table;
    rebuild();
}

void Navigator::rebuild() {
    for (int i = 0; i < kBranchCount; ++i) {
        Branch& branch = m_branches[static_cast<std::size_t>(i)];
        const bool current = i == m_current;
        QStringList locations = branch.locations;
        if (current) locations += m_covering.locations;
        QList<RouteMatch> pages;
        for (qsizetype at = 0; at < locations.size(); ++at) {
            const QList<RouteMatch> chain = m_table.pagesOf(locations.at(at));
            if (chain.isEmpty()) continue;
            // The wide "/setting" is only a way to the account page: under another page it is none.
            if (chain.last().location != locations.at(at) && at + 1 < locations.size()) continue;
            for (const RouteMatch& page : chain) {
                if (!pages.contains(page)) pages.append(page);
            }
        }
        const auto [own, covering] = splitCovering(pages);
        setBranchPages(branch, own);
        // Another branch's location opens no covering page until it is shown again.
        if (current) {
            popCoveringTo(0);
            setCoveringPages(covering);
        }
    }
}

void Navigator::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    const auto retranslateStack = [&texts](QStackedWidget& stack) {
        for (int i = 0; i < stack.count(); ++i) {
            if (auto* page = qobject_cast<ui::Page*>(stack.widget(i))) page->retranslate(texts);
        }
    };
    for (Branch& branch : m_branches) retranslateStack(*branch.stack);
    retranslateStack(m_window);
}

QString Navigator::location() const {
    if (!m_covering.locations.isEmpty()) return m_covering.locations.last();
    if (m_current < 0) return {};
    const QStringList& locations = m_branches[static_cast<std::size_t>(m_current)].locations;
    return locations.isEmpty() ? QString() : locations.last();
}

ui::Page* Navigator::currentPage() const {
    if (!m_covering.locations.isEmpty()) return qobject_cast<ui::Page*>(m_window.currentWidget());
    if (m_current < 0) return nullptr;
    return qobject_cast<ui::Page*>(m_branches[static_cast<std::size_t>(m_current)].stack->currentWidget());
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
    addPage(branch, m_factory(match, m_table.kind(), m_texts), match.location);
}

void Navigator::addPage(Branch& branch, std::unique_ptr<ui::Page> page, const QString& location) {
    page->setParent(branch.stack);
    ui::Page* shown = page.release();  // owned by the branch's stack
    branch.stack->addWidget(shown);
    branch.stack->setCurrentWidget(shown);
    branch.locations.append(location);
    connect(shown, &ui::Page::backRequested, this, [this, shown] {
        if (currentPage() == shown) pop();
    });
}

void Navigator::popTo(Branch& branch, qsizetype size) {
    // The page that stays on top shows first, so the stack gives the keyboard back to where it
    // was on that page; a focused page hidden first hands it on as by Tab, to the window's first
    // stop.
    const int above = static_cast<int>(branch.locations.size() - size);
    if (above > 0 && branch.stack->count() > above) branch.stack->setCurrentIndex(branch.stack->count() - 1 - above);
    while (branch.locations.size() > size) {
        QWidget* top = branch.stack->widget(branch.stack->count() - 1);
        branch.stack->removeWidget(top);
        top->deleteLater();
        branch.locations.removeLast();
    }
    if (branch.stack->count() > 0) branch.stack->setCurrentIndex(branch.stack->count() - 1);
}

void Navigator::popCoveringTo(qsizetype size) { popTo(m_covering, size); }

void Navigator::setBranchPages(Branch& branch, const QList<RouteMatch>& pages) {
    popTo(branch, 0);
    for (const RouteMatch& page : pages) pushPage(branch, page);
}

void Navigator::setCoveringPages(const QList<RouteMatch>& pages) {
    qsizetype kept = 0;
    while (kept < pages.size() && kept < m_covering.locations.size() &&
           m_covering.locations.at(kept) == pages.at(kept).location)
        ++kept;
    popCoveringTo(kept);
    for (qsizetype at = kept; at < pages.size(); ++at) pushPage(m_covering, pages.at(at));
}

} // namespace shell
