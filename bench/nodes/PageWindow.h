#pragma once

#include "NodeListController.h"
#include "NodesPane.h"

#include "EditorPageHost.h"
#include "FakeClock.h"
#include "OutboundRepository.h"
#include "SnackBarQueue.h"
#include "StoredReferences.h"
#include "Stream.h"
#include "WindowWidthModel.h"

#include <QCoroTask>
#include <QStackedWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace nodes {
class OutboundPage;
}

namespace bench {

// The nodes page in a window as the root makes it, over one node list.
class PageWindow {
public:
    static constexpr int kWidth = 1200;

    // `deleteQuestion` is what the program asks before a delete (empty: the nodes' own question).
    PageWindow(nodes::NodeListController& controller, db::OutboundRepository& repository,
               std::function<QCoro::Task<QString>(core::StoredKind kind, QStringList keys)> deleteQuestion = {});

    nodes::NodesPane& pane() const;
    // The window, whose children include the editors and questions the page opens.
    QWidget& window() { return m_window; }
    // Paints the table now, as the next frame would.
    void paintTable() const;
    void tapTitle(settings::Col column) const;

private:
    QWidget m_window;
    QStackedWidget* m_stack;
    ui::WindowWidthModel m_width;
    ui::StackedEditorPageHost m_pages{*m_stack};
    engine::testing::FakeClock m_clock;
    settings::SnackBarQueue m_snackBars{m_clock};
    engine::ReplayStream<core::ConnectionControllerState> m_connection{core::ConnectionControllerState{}};
    nodes::OutboundPage* m_page = nullptr;
};

} // namespace bench
