#include "FailureDetailDialog.h"

#include "FailureEntryModel.h"
#include "FailureListPopup.h"
#include "NumberedLinesModel.h"

#include "Card.h"
#include "MakeChild.h"

#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace nodes {

namespace {
constexpr QSize kFailureDialogSize{520, 460};
constexpr int kEntryPadding = 6;
// The failed subscriptions are few; past this many rows their list scrolls.
constexpr int kShownSubscriptionRows = 4;

// Title and, when there is one, a dimmer second line, each on one line cut with an ellipsis.
class FailureEntryDelegate final : public QStyledItemDelegate {
public:
    FailureEntryDelegate(bool twoLines, QObject* parent) : QStyledItemDelegate(parent), m_twoLines(twoLines) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const int lines = m_twoLines ? 2 : 1;
        return {option.rect.width(), lines * option.fontMetrics.height() + 2 * kEntryPadding};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect area = option.rect.adjusted(kEntryPadding, kEntryPadding, -kEntryPadding, -kEntryPadding);
        const QFontMetrics& metrics = option.fontMetrics;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        const QString title = index.data(Qt::DisplayRole).toString();
        painter->drawText(QRect(area.left(), area.top(), area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(title, Qt::ElideRight, area.width()));
        if (m_twoLines) {
            painter->setPen(option.palette.color(QPalette::PlaceholderText));
            const QString subtitle = index.data(FailureEntryModel::kSubtitleRole).toString();
            painter->drawText(QRect(area.left(), area.top() + metrics.height(), area.width(), metrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(subtitle, Qt::ElideRight, area.width()));
        }
        painter->restore();
    }

private:
    bool m_twoLines;
};

// The list's model is set by the caller, made with the list as its parent.
QListView* makeEntryList(QWidget* parent, const QString& objectName, bool twoLines) {
    auto* list = makeFailureListView(parent, objectName);
    list->setItemDelegate(ui::makeChild<FailureEntryDelegate>(list, twoLines));
    return list;
}

QLabel* makeHeading(QWidget* parent, const QString& objectName, const QString& text) {
    auto* heading = ui::makePlainLabel(parent, objectName);
    heading->setText(text);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    return heading;
}
} // namespace

QDialog& showFailureDetailDialog(QWidget& window, const SubscriptionFailures& failures,
                                 const settings::AppLocalizations& texts) {
    const FailureListPopup popup = makeFailureListPopup(
        window, QStringLiteral("failureDetailDialog"), kFailureDialogSize, QStringLiteral("failureDetailTitle"),
        texts.text(QStringLiteral("失败详情"), QStringLiteral("Failure detail")), texts);
    QDialog* dialog = popup.dialog;
    QVBoxLayout* column = popup.column;
    if (!failures.subscriptions.isEmpty()) {
        column->addWidget(makeHeading(dialog, QStringLiteral("failedSubscriptionsHeading"),
                                      texts.text(QStringLiteral("失败订阅"), QStringLiteral("Failed subscriptions"))));
        auto* list = makeEntryList(dialog, QStringLiteral("failedSubscriptionsList"), true);
        list->setModel(ui::makeChild<FailureEntryModel>(list, failures.subscriptions));
        const int rows = std::min<int>(static_cast<int>(failures.subscriptions.size()), kShownSubscriptionRows);
        list->setFixedHeight(rows * (2 * list->fontMetrics().height() + 2 * kEntryPadding) + 2 * list->frameWidth());
        column->addWidget(list);
    }
    column->addWidget(makeHeading(dialog, QStringLiteral("failedNodesHeading"),
                                  texts.text(QStringLiteral("失败的节点"), QStringLiteral("Failed nodes"))));
    auto* nodes = makeEntryList(dialog, QStringLiteral("failedNodesList"), false);
    nodes->setModel(ui::makeChild<NumberedLinesModel>(nodes, failures.nodes));
    column->addWidget(nodes, 1);
    showCentred(*dialog, window);
    return *dialog;
}

} // namespace nodes
