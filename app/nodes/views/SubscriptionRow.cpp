/*
 * Shows one subscription as a column of texts beside its refresh and delete buttons. The row keeps
 * its own copy of the subscription and fills the labels once, in the constructor, so changed data
 * needs a new row. Refreshing goes to the controller through the refresh button, while editing and
 * deleting are only announced by signals that carry the copy; the row itself removes nothing.
 */
#include "SubscriptionRow.h"

#include "NodeViewIcons.h"
#include "SubscriptionRefreshButton.h"

#include "SubscriptionTexts.h"

#include "Card.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace nodes {

namespace {
constexpr int kRowActionsWidth = 80;
} // namespace

SubscriptionRow::SubscriptionRow(db::SubscriptionInfo subscription, SubscriptionController& controller,
                                 const settings::AppLocalizations& texts, QWidget* parent)
    : QFrame(parent), m_subscription(std::move(subscription)), m_texts(texts),
      m_name(ui::makePlainLabel(this, QStringLiteral("subscriptionName"))),
      m_description(ui::makePlainLabel(this, QStringLiteral("subscriptionDescription"))),
      m_updated(ui::makePlainLabel(this, QStringLiteral("subscriptionUpdated"))),
      m_failedAttempt(ui::makePlainLabel(this, QStringLiteral("subscriptionFailedAttempt"))),
      m_refresh(ui::makeChild<SubscriptionRefreshButton>(this, m_subscription, controller)),
      m_delete(ui::makeChild<QToolButton>(this)) {
    setObjectName(QStringLiteral("subscriptionRow"));
    setCursor(Qt::PointingHandCursor);

    // Names and descriptions come from the core's download: plain, and cut rather than widening
    // the list.
    QFont nameFont = m_name->font();
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    m_name->setText(m_subscription.name);
    m_description->setText(m_subscription.description);
    // A hidden label takes no space in the column, so a row without a description is simply
    // shorter.
    m_description->setVisible(!m_subscription.description.isEmpty());
    QFont small = m_description->font();
    // Scaled from the label's own font, so a 10 point font becomes 8.5. The same font is used for
    // the failed attempt line.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_description->setFont(small);
    m_updated->setText(subscriptionUpdatedText(m_subscription.lastSuccessUpdate, texts));
    // The core marks every try; one that failed after the last good update says so on its own line.
    m_failedAttempt->setText(
        subscriptionFailedAttemptText(m_subscription.lastUpdate, m_subscription.lastSuccessUpdate, texts));
    // An empty text stands for nothing to report, and the line is then hidden.
    m_failedAttempt->setVisible(!m_failedAttempt->text().isEmpty());
    m_failedAttempt->setFont(small);
    m_failedAttempt->setStyleSheet(QStringLiteral("color: #d83b3b;"));
    for (QLabel* label : {m_name, m_description, m_updated, m_failedAttempt}) {
        // With the Ignored policy a label's text width does not count as a size hint, so a long
        // name is cut at the width the row has instead of pushing the buttons out.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(0);
    }

    m_delete->setObjectName(QStringLiteral("subscriptionDelete"));
    m_delete->setAutoRaise(true);
    m_delete->setFixedSize(30, 30);
    m_delete->setIconSize(QSize(20, 20));
    m_delete->setToolTip(texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    connect(m_delete, &QToolButton::clicked, this, [this] { emit deleteRequested(m_subscription); });

    auto textColumn = std::make_unique<QVBoxLayout>();
    textColumn->setSpacing(2);
    textColumn->addWidget(m_name);
    textColumn->addWidget(m_description);
    textColumn->addWidget(m_updated);
    textColumn->addWidget(m_failedAttempt);
    auto* actions = ui::makeChild<QWidget>(this);
    actions->setObjectName(QStringLiteral("subscriptionActions"));
    // Two 30 pixel buttons and the 4 pixel gap take 64 of the 80; the stretch in front takes the
    // other 16 and keeps the buttons at the right edge. A third button of that size would not fit.
    actions->setFixedWidth(kRowActionsWidth);
    auto actionRow = std::make_unique<QHBoxLayout>();
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    actionRow->addStretch(1);
    actionRow->addWidget(m_refresh);
    actionRow->addWidget(m_delete);
    actions->setLayout(actionRow.release());
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    // The stretch of 1 gives the texts all the width that the fixed actions column leaves.
    row->addLayout(textColumn.release(), 1);  // owned by row
    row->addWidget(actions);
    setLayout(row.release());
    applyIcons();
}

// Keeps one menu open per row: an earlier one is closed before the next is made. A closed menu
// deletes itself, and m_menu, being a QPointer, then turns null, so contextMenu never returns a
// dangling pointer.
void SubscriptionRow::openMenu(QPoint globalPosition) {
    if (m_menu) m_menu->close();
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setObjectName(QStringLiteral("subscriptionMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAttribute(Qt::WA_NoMouseReplay);  // the tap that closes the menu opens nothing
    QAction* edit = menu->addAction(m_texts.text(QStringLiteral("编辑"), QStringLiteral("Edit")));
    edit->setObjectName(QStringLiteral("editSubscription"));
    QAction* remove = menu->addAction(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    remove->setObjectName(QStringLiteral("deleteSubscription"));
    // The row is the receiver, so these connections end with it as well as with the menu's
    // actions.
    connect(edit, &QAction::triggered, this, [this] { emit editRequested(m_subscription); });
    connect(remove, &QAction::triggered, this, [this] { emit deleteRequested(m_subscription); });
    m_menu = menu;
    ui::popupMenuAt(*menu, globalPosition);
}

void SubscriptionRow::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the row and released outside does not count as a tap, and other
    // buttons are ignored here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit editRequested(m_subscription);
}

void SubscriptionRow::contextMenuEvent(QContextMenuEvent* event) {
    openMenu(event->globalPos());
    // Accepting the event keeps it from going on to the parent widget, which might open a menu of
    // its own.
    event->accept();
}

void SubscriptionRow::applyIcons() {
    m_delete->setIcon(nodeViewIcon(QStringLiteral("delete"), palette().color(QPalette::Active, QPalette::ButtonText)));
}

void SubscriptionRow::changeEvent(QEvent* event) {
    // Only the delete icon is redone here; the refresh button handles palette changes itself.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) applyIcons();
    QFrame::changeEvent(event);
}

} // namespace nodes
