/*
 * Hosts the nodes page in a real window, so that a benchmark can paint its table and click its
 * titles as a user would. The page sits in a stacked widget that fills the window, and the page
 * host works on that same stack. The constructor shows the window and runs the event loop briefly,
 * so callers get a page already laid out.
 */
#include "PageWindow.h"

#include "NodeTable.h"
#include "NodeTableHeader.h"
#include "OutboundPage.h"

#include "NodeTableModel.h"

#include "MakeChild.h"
#include "TestSupport.h"

#include <QTest>
#include <QVBoxLayout>

namespace bench {

PageWindow::PageWindow(nodes::NodeListController& controller, db::OutboundRepository& repository,
                       std::function<QCoro::Task<QString>(core::StoredKind kind, QStringList keys)> deleteQuestion)
    : m_stack(ui::makeChild<QStackedWidget>(&m_window)) {
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_window.setLayout(layout.release());
    m_width.setWidth(kWidth);
    // The callback captures this and hands out members by reference, so it holds only while this
    // object lives.
    nodes::NodesPageServices services{controller, m_connection, repository,
                                      [this]() -> std::optional<nodes::EditorPlace> {
                                          return nodes::EditorPlace{m_window, m_width, m_pages, m_snackBars,
                                                                    settings::AppLocalizations(settings::Language::en)};
                                      }};
    services.deleteQuestion = std::move(deleteQuestion);
    m_page = ui::makeChild<nodes::OutboundPage>(m_stack, services, settings::AppLocalizations(settings::Language::en));
    m_stack->addWidget(m_page);
    m_window.resize(kWidth, 800);
    m_window.show();
    engine::testing::processEventsFor(std::chrono::milliseconds(20));
}

nodes::NodesPane& PageWindow::pane() const { return m_page->nodesPane(); }

// repaint() draws before it returns, where update() would only queue a paint, so the caller can
// time it.
void PageWindow::paintTable() const { pane().table().viewport()->repaint(); }

// Clicks the middle of the title: a section at 300 that is 120 wide is hit at x = 360. The column
// must be among the model's current columns, since indexOf gives -1 for others.
void PageWindow::tapTitle(settings::Col column) const {
    nodes::NodeTableHeader& header = pane().table().header();
    const int at = static_cast<int>(pane().model().columns().indexOf(column));
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(at) + header.sectionSize(at) / 2, header.height() / 2));
}

} // namespace bench
