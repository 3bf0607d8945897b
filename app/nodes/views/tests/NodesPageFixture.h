#pragma once

#include "NodesFixture.h"

#include "NodesPageServices.h"
#include "OutboundPage.h"

#include "ConnectionControllerState.h"

#include "EditorPageHost.h"
#include "SnackBarQueue.h"
#include "WindowWidthModel.h"

#include <QStackedWidget>
#include <QWidget>

#include <memory>

namespace nodes::testing {

// The nodes page over the node list of the development-core stack, every change published at
// once, in a window as the root makes it (a stack of covering pages, the snack bars), with the
// connection's state set by the test.
class NodesPageTest : public NodesFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores nodes of those names and shows them all.
    QList<db::OutboundHandler> showNodes(const QStringList& names);
    void makeGroup(const QString& name, const std::vector<std::int64_t>& ids = {});
    // Opens the page in a window this wide, rendered and laid out.
    OutboundPage& openPage(int width, settings::Language language = settings::Language::en);
    NodesPane& pane() const;
    void setConnection(const core::ConnectionControllerState& state);

    // Runs the loop until the page shows a state that passes, or a few seconds went.
    bool waitForShown(const std::function<bool(const NodeListState&)>& passes);
    // The centre of a cell in the table's viewport, by column kind.
    QPoint cellCentre(int row, settings::Col column) const;
    void tapCell(int row, settings::Col column);
    void tapHeader(settings::Col column);

    QWidget window;
    QStackedWidget* stack = nullptr;
    ui::WindowWidthModel width;
    std::unique_ptr<ui::StackedEditorPageHost> pages;
    std::unique_ptr<settings::SnackBarQueue> snackBars;
    engine::ReplayStream<core::ConnectionControllerState> connection{core::ConnectionControllerState{}};
    // Given to the page when set before openPage.
    std::optional<SubscriptionsPageServices> subscriptionServices;
    std::function<QCoro::Task<QString>(core::StoredKind, QStringList)> deleteQuestion;
    std::unique_ptr<OutboundPage> ownedPage;
    OutboundPage* page = nullptr;
};

} // namespace nodes::testing
