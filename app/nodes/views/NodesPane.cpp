/*
 * Shows the node list and turns what the user does there into events for that list. Data runs one
 * way: the two streams store their newest values in m_state and m_connection, and render() reads
 * those copies to bring the model, header, row look, bars and empty hint into line together. An
 * action does not edit m_state; its effect shows once the node list publishes a new state.
 * Deleting chosen nodes or a group, and adding a group, go through a detached coroutine that can
 * wait for an answer. Since render() takes no arguments, a new state or language must be stored
 * before it is called.
 */
#include "NodesPane.h"

#include "DeleteQuestion.h"
#include "MultiSelectBar.h"
#include "NodeGroupBar.h"
#include "NodeRowEdits.h"
#include "NodeTable.h"
#include "NodeTableHeader.h"
#include "NodeTaps.h"
#include "NodeViewIcons.h"
#include "NodesToolbar.h"
#include "SubscriptionRefreshButton.h"

#include "NodeColumns.h"
#include "NodeListPort.h"
#include "NodeTableModel.h"

#include "Card.h"
#include "Detach.h"
#include "MakeChild.h"
#include "MenuPlacement.h"
#include "ShowEditor.h"
#include "WindowWidthModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace nodes {

using settings::Col;

namespace {

// Gives the button only a name and a size. Its picture comes from applyIcons() and its tooltip
// from retranslate(), so a new palette or language can replace either without a new button.
QToolButton* iconButton(QWidget* parent, const QString& name) {
    auto* button = ui::makeChild<QToolButton>(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    return button;
}

} // namespace

// m_services has to be declared before m_connection and m_state, which are initialised from it
// once the parameter has been moved away. A connection stream with no value yet gives a default
// state, so render() has something to read from the start.
NodesPane::NodesPane(NodesPageServices services, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_texts(texts),
      m_connection(m_services.connection.latest().value_or(core::ConnectionControllerState{})),
      m_state(m_services.nodeList.state()), m_model(ui::makeChild<NodeTableModel>(this)) {
    setObjectName(QStringLiteral("nodesPane"));
    m_groupBar = ui::makeChild<NodeGroupBar>(this);
    m_test = iconButton(this, QStringLiteral("testNodes"));
    m_speedTest = iconButton(this, QStringLiteral("speedTestNodes"));
    m_add = iconButton(this, QStringLiteral("addNodes"));
    m_add->setEnabled(static_cast<bool>(m_services.addNodes));
    m_toolbar = ui::makeChild<NodesToolbar>(this, [this](NodeListEvent event) {
        // A group deletion chosen in the menu is held back for deleteGroup(), which sends the
        // event itself after the check. That second send goes straight to the node list and not
        // through this callback, so it does not loop.
        if (auto* group = std::get_if<DeleteNodeGroup>(&event)) deleteGroup(group->group);
        else send(std::move(event));
    });
    m_table = ui::makeChild<NodeTable>(this, *m_model);
    m_empty = ui::makeEmptyHint(this, QStringLiteral("nodesEmpty"));
    m_empty->hide();
    m_multiBar = ui::makeChild<MultiSelectBar>(this);

    auto top = std::make_unique<QHBoxLayout>();
    top->setContentsMargins(8, 4, 8, 4);
    top->setSpacing(4);
    top->addWidget(m_groupBar, 1);
    // The plain pointer is taken before release() passes the layout to the column. The column
    // belongs to the pane, so the pointer lasts as long as the pane does.
    m_top = top.get();  // the shown subscription's refresh button goes after the view choice
    top->addWidget(m_test);
    top->addWidget(m_speedTest);
    top->addWidget(m_add);
    top->addWidget(m_toolbar);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top.release());  // owned by column
    column->addWidget(m_table, 1);
    // The table and the hint have the same stretch, but render() shows just one of them, which
    // then gets all the spare height.
    column->addWidget(m_empty, 1);
    column->addWidget(m_multiBar);
    setLayout(column.release());

    connect(m_groupBar, &NodeGroupBar::viewChosen, this,
            [this](int index) { send(ChangeNodeView{m_groupBar->viewAt(index)}); });
    connect(m_test, &QToolButton::clicked, this, [this] { send(TestNodes{}); });
    connect(m_speedTest, &QToolButton::clicked, this, [this] { send(SpeedTestNodes{}); });
    connect(m_add, &QToolButton::clicked, this, [this] {
        if (m_services.addNodes) m_services.addNodes(*m_add, false);
    });
    connect(m_toolbar, &NodesToolbar::addGroupRequested, this, &NodesPane::askForGroup);
    connect(&m_table->header(), &NodeTableHeader::sortChosen, this,
            [this](std::optional<NodeSortSpec> sort) { send(SortNodes{sort}); });
    connect(&m_table->header(), &NodeTableHeader::checkAllRequested, this, [this] { send(CheckAllNodes{true}); });
    connect(m_table, &NodeTable::cellTapped, this, &NodesPane::cellTapped);
    connect(m_table, &NodeTable::rowMenuRequested, this, &NodesPane::openRowMenu);
    connect(m_table, &NodeTable::dragChecked, this,
            [this](NodeRowPtr row, QPointF position) { send(DragCheckNodes{std::move(row), position}); });
    connect(m_multiBar, &MultiSelectBar::deleteChecked, this, &NodesPane::deleteChecked);
    connect(m_multiBar, &MultiSelectBar::addCheckedToGroup, this,
            [this](const QString& group) { send(AddCheckedNodesToGroup{group}); });

    applyIcons();
    // This makes the first render, so the widgets, the layout and m_top must exist by now.
    retranslate(texts);
    m_nodeStates = m_services.nodeList.states().subscribe([this](const NodeListState& state) {
        m_state = state;
        render();
    });
    m_connectionStates = m_services.connection.subscribe(
        [this](const core::ConnectionControllerState& state) { connectionChanged(state); });
}

NodesPane::~NodesPane() = default;

void NodesPane::send(NodeListEvent event) { m_services.nodeList.add(std::move(event)); }

// The tooltips are set here, while the texts that depend on the state are left to render(), which
// reads them from m_texts. That is why the copy is made first.
void NodesPane::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_test->setToolTip(texts.text(QStringLiteral("测试可用性"), QStringLiteral("Test usability")));
    m_speedTest->setToolTip(texts.text(QStringLiteral("测速"), QStringLiteral("Speed test")));
    m_add->setToolTip(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    render();
}

void NodesPane::applyIcons() {
    const QColor color = palette().color(QPalette::ButtonText);
    m_test->setIcon(nodeViewIcon(QStringLiteral("test"), color));
    m_speedTest->setIcon(nodeViewIcon(QStringLiteral("speed"), color));
    m_add->setIcon(nodeViewIcon(QStringLiteral("add"), color));
}

void NodesPane::connectionChanged(const core::ConnectionControllerState& state) {
    // Only what the table reads rebuilds it.
    const bool same = state.status == m_connection.status && state.usesProxySelector == m_connection.usesProxySelector &&
                      state.proxySelectorMode == m_connection.proxySelectorMode;
    // Stored even when nothing is redrawn, so the other fields do not go stale, and stored before
    // render(), which reads this copy.
    m_connection = state;
    if (!same) render();
}

int NodesPane::layoutWidth() const {
    // The window's width, as the page's layout goes; a pane on its own measures itself.
    const QWidget* top = window();
    return top ? top->width() : width();
}

// Works out the whole look again from the stored states on each call, so callers need not say what
// changed. It also runs on every resize, which is why the steps below that would disturb the user,
// such as scrolling, compare with what is already shown.
void NodesPane::render() {
    const NodeListState& state = m_state;
    const int windowWidth = layoutWidth();
    const bool usesProxySelector = m_connection.usesProxySelector.value_or(false);
    const settings::ProxySelectorMode mode = m_connection.proxySelectorMode;
    // The same column list goes to the model, the header and the row look, so that the three agree
    // on which columns there are and in which order.
    const QList<Col> columns =
        visibleNodeColumns(windowWidth, usesProxySelector, mode, state.multiSelect, state.columns);
    const std::optional<EditorPlace> place = m_services.place();
    const bool narrowLayout = !place || place->width.isNarrowLayout();

    m_model->setColumns(columns);
    m_model->setState(state);
    // The header's width flag comes from the pixel width alone: 599 gives true and 600 gives
    // false. It is separate from narrowLayout, which comes from the place and is true when there
    // is none.
    m_table->header().setLook(
        HeaderLook{columns, state.sort, state.isUpdatingCountries, windowWidth < 600, m_texts.language()});
    NodeRowLook look;
    look.columns = columns;
    look.connected = m_connection.status == core::XStatus::connected;
    look.mode = mode;
    look.activeColumn = state.columns.active;
    look.narrowLayout = narrowLayout;
    look.font = m_table->font();
    m_table->setRowLook(std::move(look), windowWidth, m_texts.isChinese());

    m_groupBar->setViews(state.views, state.view, !narrowLayout, m_texts.language());
    // Another group's rows start at their top, not at the place the last group was scrolled to.
    if (state.view != m_shownView) {
        m_shownView = state.view;
        m_table->scrollToTop();
    }
    showSubscriptionRefresh(state.view);
    m_toolbar->setState(state, m_texts, static_cast<bool>(m_services.promptText));
    // Once the rows were read, an empty list says how to fill it rather than showing a bare header,
    // and offers nothing to do with ticked rows.
    const bool empty = state.loaded && state.rows.isEmpty();
    m_multiBar->setVisible(state.multiSelect && !empty);
    m_multiBar->setViews(state.views, m_texts);

    // No chosen view counts as all nodes, and so gets the longer hint that explains how to add
    // some.
    const bool everyNode = !state.view || std::holds_alternative<db::AllNodesSource>(*state.view);
    m_empty->setText(everyNode ? m_texts.text(QStringLiteral("还没有节点。点击上方的 + 手动输入节点，或从剪贴板导入分享链接。"),
                                              QStringLiteral("No nodes yet. Click + above to enter a node by hand or to "
                                                             "import share links from the clipboard."))
                               : m_texts.text(QStringLiteral("这里还没有节点。"), QStringLiteral("No nodes here yet.")));
    m_empty->setVisible(empty);
    m_table->setVisible(!empty);
}

// Leaves the top bar with a button for exactly the subscription in view, or with none. It runs on
// every render, so an unchanged subscription returns early and keeps its button.
void NodesPane::showSubscriptionRefresh(const std::optional<NodeView>& view) {
    const auto* subscription = view ? std::get_if<db::SubscriptionInfo>(&*view) : nullptr;
    // Without the services there is no controller to give a button. Clearing the pointer here also
    // means the dereference of m_services.subscriptions below is reached only when it has a value.
    if (!m_services.subscriptions) subscription = nullptr;
    if (m_subscriptionRefresh && subscription && m_subscriptionRefresh->subscription() == *subscription) return;
    if (m_subscriptionRefresh) {
        // The owner deletes the button at the end of this block, after the member is already null,
        // so subscriptionRefresh() does not return a destroyed widget. Deleting the widget also
        // takes it out of the layout.
        std::unique_ptr<SubscriptionRefreshButton> gone(m_subscriptionRefresh);
        m_subscriptionRefresh = nullptr;
    }
    if (!subscription) return;
    m_subscriptionRefresh =
        ui::makeChild<SubscriptionRefreshButton>(this, *subscription, m_services.subscriptions->controller);
    // The view choice sits at index 0, so the button goes in at 1 and the test button moves from 1
    // to 2.
    m_top->insertWidget(m_top->indexOf(m_groupBar) + 1, m_subscriptionRefresh);
}

// What a tap means depends on multi-select and the selector mode, both taken from the last stored
// states. A tap with no meaning there gives no event, and nothing is sent.
void NodesPane::cellTapped(const NodeRowPtr& row, Col column) {
    const TapContext context{m_state.multiSelect, m_connection.usesProxySelector.value_or(false),
                             m_connection.proxySelectorMode};
    if (auto event = nodeTapEvent(row, column, context)) send(std::move(*event));
}

void NodesPane::openRowMenu(const NodeRowPtr& row, QPoint globalPosition) {
    // Only one row menu is open at a time. m_rowMenu is a QPointer, so it turns null by itself
    // once a closed menu has been deleted.
    if (m_rowMenu) m_rowMenu->close();
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setObjectName(QStringLiteral("nodeRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The tap that closes the menu does nothing else.
    menu->setAttribute(Qt::WA_NoMouseReplay);
    QAction* edit = menu->addAction(m_texts.text(QStringLiteral("编辑"), QStringLiteral("Edit")));
    edit->setObjectName(QStringLiteral("editNode"));
    // A configuration that cannot be read can only be deleted.
    edit->setEnabled(row->handler.config.has_outbound() || row->handler.config.has_chain());
    menu->addSeparator();
    QAction* remove = menu->addAction(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    remove->setObjectName(QStringLiteral("deleteNode"));
    // The actions keep their own id or handler, not a reference to the row, because the list may
    // publish new rows while the menu is open.
    connect(remove, &QAction::triggered, this, [this, id = row->id()] { deleteNodes({id}); });
    connect(edit, &QAction::triggered, this, [this, handler = row->handler] {
        // The place is asked for when Edit is chosen, not when the menu opens. Without one there
        // is nowhere to open the editor, so the choice does nothing.
        std::optional<EditorPlace> place = m_services.place();
        if (!place) return;
        engine::detach(editNodeRow(m_services.nodeList, m_services.repository, std::move(*place), m_state.views, handler),
                       QStringLiteral("EditNode"));
    });
    m_rowMenu = menu;
    ui::popupMenuAt(*menu, globalPosition);
}

// Walks the shown rows and not the checked set, so ids come in row order and only for rows that
// are there. With rows 1, 3, 5 and ticks on 3 and 9, only 3 is passed on. No match asks nothing.
void NodesPane::deleteChecked() {
    std::vector<std::int64_t> ids;
    for (const NodeRowPtr& row : m_state.rows)
        if (m_state.checked.contains(row->id())) ids.push_back(row->id());
    if (!ids.empty()) deleteNodes(std::move(ids));
}

void NodesPane::deleteNodes(std::vector<std::int64_t> ids) {
    // A deletion cannot be taken back: asked first, by the node's name, or with what still uses
    // the nodes when something does.
    QString plainQuestion;
    if (ids.size() == 1) {
        QString name;
        for (const NodeRowPtr& row : m_state.rows)
            if (row->id() == ids.front()) name = row->name;
        plainQuestion = m_texts.text(QStringLiteral("删除节点“%1”？此操作无法撤销。"),
                                     QStringLiteral("Delete the node \u201c%1\u201d? This cannot be undone."))
                            .arg(name);
    } else {
        plainQuestion = m_texts.text(QStringLiteral("删除 %1 个节点？此操作无法撤销。"),
                                     QStringLiteral("Delete %1 nodes? This cannot be undone."))
                            .arg(ids.size());
    }
    QStringList keys;
    // The keys must be made before the ids are moved into the callback below.
    for (const std::int64_t id : ids) keys << QString::number(id);
    const QPointer<NodesPane> pane(this);
    std::function<void()> agreed = [pane, ids = std::move(ids)] {
        // The answer may come after the pane is gone; the guarded pointer is then null and nothing
        // is deleted.
        if (pane) pane->send(DeleteNodes{ids});
    };
    engine::detach(askBeforeDelete(m_services, QPointer<QObject>(this), core::StoredKind::node, std::move(keys), std::move(plainQuestion),
                                   m_texts.text(QStringLiteral("删除节点"), QStringLiteral("Delete Node")), std::move(agreed)),
                   QStringLiteral("DeleteNodes"));
}

void NodesPane::deleteGroup(db::OutboundHandlerGroup group) {
    // Asked only when a selector's range names the group: otherwise its nodes stay, in no group.
    const QPointer<NodesPane> pane(this);
    std::function<void()> agreed = [pane, group] {
        if (pane) pane->send(DeleteNodeGroup{group});
    };
    // A group is looked up by its name, where nodes are looked up by id. The empty argument is the
    // plain question, which deleteNodes() fills in.
    engine::detach(askBeforeDelete(m_services, QPointer<QObject>(this), core::StoredKind::group, {group.name}, {},
                                   m_texts.text(QStringLiteral("删除分组"), QStringLiteral("Delete Group")), std::move(agreed)),
                   QStringLiteral("DeleteNodeGroup"));
}

void NodesPane::askForGroup() {
    // Calling an empty std::function would throw, so this guards the call even though the menu
    // entry is disabled in that case.
    if (!m_services.promptText) return;
    // The lambda captures nothing on purpose. Its parameters are copied into the coroutine and
    // live until it ends, whereas captures would die with the lambda object when this method
    // returns, while the prompt is still open.
    auto ask = [](NodesPageServices services, QPointer<NodesPane> pane, QString title) -> QCoro::Task<> {
        if (!pane) co_return;
        const std::optional<QString> name = co_await services.promptText(*pane, std::move(title));
        // Uses the coroutine's own copy of the services and not the pane, so a name entered is
        // still added if the pane was closed meanwhile. A cancelled prompt gives no name and adds
        // nothing.
        if (name) services.nodeList.add(AddNodeGroup{*name});
    };
    engine::detach(ask(m_services, this, m_texts.text(QStringLiteral("添加分组"), QStringLiteral("Add Group"))),
                   QStringLiteral("AddNodeGroup"));
}

void NodesPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The columns and the layout depend on the window's width, so a new size can change which
    // columns are shown.
    render();
}

void NodesPane::changeEvent(QEvent* event) {
    // The icons were made in the old text colour and do not follow the palette by themselves.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) applyIcons();
    QWidget::changeEvent(event);
}

} // namespace nodes
