/*
 * Builds a real nodes page in a window over the fixture's repository and controller, and gives
 * tests ways to fill it, wait on it and click it. SetUp() prepares the stack, editor host and
 * snack bars, and openPage() must run before any helper that reaches the pane. Stored nodes and
 * groups go through the repository, while clicks turn a column into a position in the table's
 * current layout.
 */
#include "NodesPageFixture.h"

#include "NodeTable.h"
#include "NodeTableHeader.h"
#include "NodesPane.h"

#include "NodeTableModel.h"
#include "OutboundRepository.h"

#include "MakeChild.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QTest>
#include <QVBoxLayout>

namespace nodes::testing {

using engine::testing::processEventsUntil;
using engine::testing::runTask;

void NodesPageTest::SetUp() {
    NodesFixture::SetUp();
    restartController(std::chrono::milliseconds(0));
    stack = ui::makeChild<QStackedWidget>(&window);
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
    // The window takes ownership of the layout here, so the unique pointer has to let go of it.
    window.setLayout(layout.release());
    pages = std::make_unique<ui::StackedEditorPageHost>(*stack);
    snackBars = std::make_unique<settings::SnackBarQueue>(m_fakeClock);
}

void NodesPageTest::TearDown() {
    // The page goes before the node list it watches; leaving, it leaves the stack too.
    ownedPage.reset();
    page = nullptr;
    NodesFixture::TearDown();
}

QList<db::OutboundHandler> NodesPageTest::showNodes(const QStringList& names) {
    auto rows = storeNodes(names);
    EXPECT_TRUE(run(LoadNodes{}));
    return rows;
}

void NodesPageTest::makeGroup(const QString& name, const std::vector<std::int64_t>& ids) {
    runTask(m_repository->addHandlerGroup(name));
    // An empty id list creates the group alone and skips the second repository call.
    if (!ids.empty()) runTask(m_repository->addHandlerIdsToGroup(name, ids));
}

OutboundPage& NodesPageTest::openPage(int windowWidth, settings::Language language) {
    // The width given to the page's services is set before the page is built, and the window is
    // resized to the same value below.
    width.setWidth(windowWidth);
    // The lambda builds a fresh editor place at each call, from members of this fixture and a copy
    // of the language, so it stays valid after openPage() returns.
    NodesPageServices services{controller(), connection, *m_repository, [this, language] {
                                   return std::optional<EditorPlace>(EditorPlace{
                                       window, width, *pages, *snackBars, settings::AppLocalizations(language)});
                               },
                               {}, {}, subscriptionServices, deleteQuestion};
    ownedPage = std::make_unique<OutboundPage>(services, settings::AppLocalizations(language));
    page = ownedPage.get();
    stack->addWidget(page);
    window.resize(windowWidth, 700);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    engine::testing::processEventsFor(std::chrono::milliseconds(20));
    // Rendered only after the window is exposed and events have run, so cell and header positions
    // are ready for clicks.
    pane().render();
    return *page;
}

NodesPane& NodesPageTest::pane() const { return page->nodesPane(); }

// Drains events after the push so the page can react before the test looks at it.
void NodesPageTest::setConnection(const core::ConnectionControllerState& state) {
    connection.push(state);
    engine::testing::drainEvents();
}

bool NodesPageTest::waitForShown(const std::function<bool(const NodeListState&)>& passes) {
    return processEventsUntil([&] { return passes(pane().shownState()); });
}

// The column is looked up among those the model shows, so hidden columns shift nothing. A missing
// one gives -1, which is recorded as a failure without stopping, since ASSERT needs a void
// function.
QPoint NodesPageTest::cellCentre(int row, settings::Col column) const {
    const int at = static_cast<int>(pane().model().columns().indexOf(column));
    EXPECT_GE(at, 0) << "column not shown";
    return pane().table().visualRect(pane().model().index(row, at)).center();
}

void NodesPageTest::tapCell(int row, settings::Col column) {
    QTest::mouseClick(pane().table().viewport(), Qt::LeftButton, {}, cellCentre(row, column));
}

void NodesPageTest::tapHeader(settings::Col column) {
    NodeTableHeader& header = pane().table().header();
    const int at = static_cast<int>(pane().model().columns().indexOf(column));
    ASSERT_GE(at, 0) << "column not shown";
    // Viewport coordinates, as the click needs: a section starting at 100 and 80 wide is hit at
    // 140.
    const QPoint centre(header.sectionViewportPosition(at) + header.sectionSize(at) / 2, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
}

} // namespace nodes::testing
