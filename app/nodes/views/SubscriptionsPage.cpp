/*
 * Shows the stored subscriptions and turns clicks on them into events. The constructor lays out
 * the controls and then subscribes to the repository's list, and each list delivered goes to
 * showList, which replaces the rows. A row's edit opens a dialog whose saved form becomes a
 * controller event, while its delete asks first and then adds an event to the node list. Neither
 * path changes the rows directly; they follow the next list from the repository. The last list is
 * kept, so a language change can rebuild the rows without a new delivery.
 */
#include "SubscriptionsPage.h"

#include "DeleteQuestion.h"

#include "EditSubscriptionDialog.h"
#include "NodeViewIcons.h"
#include "SubscriptionRow.h"
#include "SubscriptionUpdateAllButton.h"
#include "SubscriptionUpdateControls.h"

#include "NodeListPort.h"
#include "SubscriptionController.h"
#include "SubscriptionEdit.h"

#include "OutboundRepository.h"

#include "Card.h"
#include "Detach.h"
#include "Log.h"
#include "MakeChild.h"
#include "WindowWidthModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nodes {

namespace {

constexpr int kAddSide = 30;
// The settings row folds at this window width and below.
constexpr double kNarrowWidth = 600;

// The place and the subscription are taken by value, because the coroutine goes on after its
// caller has returned and the row that raised the edit may be gone by then. The controller is a
// reference and must outlive the open dialog.
QCoro::Task<> editSubscription(EditorPlace place, SubscriptionController& controller,
                               db::SubscriptionInfo subscription) {
    auto shown = showEditSubscriptionDialog(std::move(place), subscription);
    const std::optional<SubscriptionFormData> saved = co_await std::move(shown);
    if (!saved) co_return;
    // The edit is worked out against the subscription as it was when the dialog opened. Without an
    // event the controller hears nothing.
    if (std::optional<EditSubscription> event = editEventFor(subscription, *saved))
        controller.handle(std::move(*event));
}

QString emptyHintText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("还没有订阅。点击 + 添加订阅链接。"),
                      QStringLiteral("No subscriptions yet. Click + to add a subscription link."));
}

} // namespace

// services is moved into m_services, so the body has to read the member and not the parameter.
SubscriptionsPage::SubscriptionsPage(NodesPageServices services, SubscriptionsPageServices subscriptions,
                                     const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_subscriptions(subscriptions), m_texts(texts),
      m_controls(ui::makeChild<SubscriptionUpdateControls>(this, subscriptions.settings, texts)),
      m_updateAll(ui::makeChild<SubscriptionUpdateAllButton>(this, subscriptions.controller, texts)),
      m_add(ui::makeChild<QToolButton>(this)), m_scroll(ui::makeChild<QScrollArea>(this)) {
    setObjectName(QStringLiteral("subscriptionsPage"));
    m_add->setObjectName(QStringLiteral("addNodesCompact"));
    m_add->setFixedSize(kAddSide, kAddSide);
    m_add->setIconSize(QSize(18, 18));
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: palette(highlight); border: none; border-radius: 6px; }"));
    m_add->setEnabled(static_cast<bool>(m_services.addNodes));
    connect(m_add, &QToolButton::clicked, this, [this] {
        if (m_services.addNodes) m_services.addNodes(*m_add, true);
    });
    m_scroll->setObjectName(QStringLiteral("subscriptionList"));
    // Lets the list widget take the viewport's width; otherwise it would stay at its own size.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->hide();  // nothing until the first list
    m_empty = ui::makeEmptyHint(this, QStringLiteral("subscriptionsEmpty"));
    m_empty->setText(emptyHintText(texts));

    auto actions = std::make_unique<QHBoxLayout>();
    actions->setContentsMargins(16, 4, 16, 4);
    actions->addWidget(m_updateAll);
    actions->addStretch(1);
    actions->addWidget(m_add);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_controls);
    column->addLayout(actions.release());  // owned by column
    column->addWidget(m_empty);
    column->addWidget(m_scroll, 1);
    setLayout(column.release());

    applyIcons();
    // Later width changes are followed if a place is available at this moment.
    if (const std::optional<EditorPlace> place = m_services.place())
        connect(&place->width, &ui::WindowWidthModel::widthChanged, this, &SubscriptionsPage::followWidth);
    // The signal reports changes only, so the starting width is applied by hand.
    followWidth();
    // Subscribed last, since showList needs m_empty and m_scroll even if the first list arrives at
    // once. The callback uses this; m_list is declared after the other members and is therefore
    // destroyed before them.
    m_list = m_services.repository.watchSubscriptions().subscribe(
        [this](const QList<db::SubscriptionInfo>& list) { showList(list); },
        [](const engine::AppError& error) { engine::reportError(QStringLiteral("watchSubscriptions"), error.text()); });
}

SubscriptionsPage::~SubscriptionsPage() = default;

void SubscriptionsPage::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_controls->retranslate(texts);
    m_updateAll->retranslate(texts);
    m_add->setToolTip(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    m_empty->setText(emptyHintText(texts));
    // Rows get their texts when built, so they are built anew. Before the first list this is
    // skipped, as showList would set m_hasList and present an empty list as a loaded one.
    if (m_hasList) showList(m_shown);
}

void SubscriptionsPage::followWidth() {
    const std::optional<EditorPlace> place = m_services.place();
    const std::optional<double> width = place ? place->width.width() : std::nullopt;
    // An unknown width counts as narrow. With a limit of 600, a width of 600 folds the row and 601
    // does not.
    m_controls->setNarrow(!width || *width <= kNarrowWidth);
}

void SubscriptionsPage::showList(const QList<db::SubscriptionInfo>& subscriptions) {
    m_hasList = true;
    m_shown = subscriptions;
    m_empty->setVisible(subscriptions.isEmpty());
    // Dropped before the old list widget is deleted below, so that no pointer to a deleted row
    // stays in m_rows.
    m_rows.clear();
    // A new list widget: setWidget deletes the old one with its rows.
    auto list = std::make_unique<QWidget>();
    list->setObjectName(QStringLiteral("subscriptionRows"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(2);
    for (const db::SubscriptionInfo& subscription : subscriptions) {
        auto* row = ui::makeChild<SubscriptionRow>(list.get(), subscription, m_subscriptions.controller, m_texts);
        connect(row, &SubscriptionRow::editRequested, this, &SubscriptionsPage::edit);
        connect(row, &SubscriptionRow::deleteRequested, this, [this](const db::SubscriptionInfo& chosen) {
            // Asked only when something uses the subscription or its nodes.
            NodeListPort& nodeList = m_services.nodeList;
            // Holds the node list and a copy of the subscription instead of this or the row, so
            // the answer can still be carried out after the rows were rebuilt.
            std::function<void()> agreed = [&nodeList, chosen] { nodeList.add(DeleteSubscriptionNodes{chosen}); };
            engine::detach(askBeforeDelete(m_services, QPointer<QObject>(this), core::StoredKind::subscription,
                                           {QString::number(chosen.id)}, {},
                                           m_texts.text(QStringLiteral("删除订阅"), QStringLiteral("Delete Subscription")),
                                           std::move(agreed)),
                           QStringLiteral("DeleteSubscriptionNodes"));
        });
        column->addWidget(row);
        m_rows.push_back(row);
    }
    // Keeps the rows at the top when they are fewer than fill the viewport.
    column->addStretch(1);
    list->setLayout(column.release());
    m_scroll->setWidget(list.release());
    m_scroll->show();
}

void SubscriptionsPage::edit(const db::SubscriptionInfo& subscription) {
    std::optional<EditorPlace> place = m_services.place();
    if (!place) return;
    engine::detach(editSubscription(std::move(*place), m_subscriptions.controller, subscription),
                   QStringLiteral("EditSubscription"));
}

void SubscriptionsPage::applyIcons() {
    // The colour is baked into the icon, so changeEvent has to call this again when the palette
    // changes.
    m_add->setIcon(nodeViewIcon(QStringLiteral("add"), palette().color(QPalette::Active, QPalette::HighlightedText)));
}

void SubscriptionsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) applyIcons();
    QWidget::changeEvent(event);
}

} // namespace nodes
