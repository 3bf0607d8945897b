/*
 * Builds a popup with up to two lists: failed subscriptions with their reasons, then failed nodes.
 * Both lists draw through one delegate, which runs in a one-line or a two-line mode. The
 * subscription list is sized by hand from the delegate's own row heights, so its model and width
 * have to be in place before it is measured. The node list then takes the height that is left, and
 * the dialog is centred and shown last.
 */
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

// Title on one line cut with an ellipsis (a link or an entry) and, when there is one, a dimmer
// reason below it, wrapped and whole: a reason cut short tells nothing.
class FailureEntryDelegate final : public QStyledItemDelegate {
public:
    // Keeps a reference to the list it measures for, so it must not outlive that list;
    // makeEntryList makes it the list's child.
    FailureEntryDelegate(bool twoLines, QListView& list, QObject* parent)
        : QStyledItemDelegate(parent), m_twoLines(twoLines), m_list(list) {}

    // The height is one title line, plus the wrapped reason in two-line mode, plus padding above
    // and below. With a 16 pixel font and a reason that wraps to three lines of 16, a row is 16 +
    // 48 + 12 = 76 high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Before the first show the viewport has no size of its own yet.
        const int width = m_list.isVisible() ? m_list.viewport()->width() : m_list.width() - 2 * m_list.frameWidth();
        int height = option.fontMetrics.height();
        if (m_twoLines) height += subtitleHeight(option.fontMetrics, index, width - 2 * kEntryPadding);
        return {width, height + 2 * kEntryPadding};
    }

    // Must split the row just as sizeHint adds it up: padding, one line for the title, the rest
    // for the reason. Changing one without the other clips reasons or leaves gaps.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect area = option.rect.adjusted(kEntryPadding, kEntryPadding, -kEntryPadding, -kEntryPadding);
        const QFontMetrics& metrics = option.fontMetrics;
        // The view uses one painter for all its rows, so the pen is put back at the end.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        const QString title = index.data(Qt::DisplayRole).toString();
        painter->drawText(QRect(area.left(), area.top(), area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(title, Qt::ElideRight, area.width()));
        if (m_twoLines) {
            painter->setPen(option.palette.color(QPalette::PlaceholderText));
            const QString subtitle = index.data(FailureEntryModel::kSubtitleRole).toString();
            painter->drawText(QRect(area.left(), area.top() + metrics.height(), area.width(),
                                    area.height() - metrics.height()),
                              kWrap | Qt::AlignLeft | Qt::AlignTop, subtitle);
        }
        painter->restore();
    }

private:
    // Shared by measuring and painting so that both break lines at the same places. WrapAnywhere
    // also breaks a long word without spaces, such as a link, which would otherwise run past the
    // edge.
    static constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

    static int subtitleHeight(const QFontMetrics& metrics, const QModelIndex& index, int width) {
        const QString subtitle = index.data(FailureEntryModel::kSubtitleRole).toString();
        // The rectangle is far taller than any reason needs, so only the width shapes the result;
        // qMax keeps that width positive when the list is narrower than its padding.
        const int lines = metrics.boundingRect(QRect(0, 0, qMax(1, width), 1 << 20), kWrap, subtitle).height();
        // An empty reason still takes one line, so two-line rows never shrink to the title alone.
        return qMax(metrics.height(), lines);
    }

    bool m_twoLines;
    QListView& m_list;
};

// The list's model is set by the caller, made with the list as its parent.
QListView* makeEntryList(QWidget* parent, const QString& objectName, bool twoLines) {
    // The shared list starts with uniform, unwrapped rows, which suits one-line entries; two-line
    // entries undo that below, because uniform sizes would give every row the height of the first.
    auto* list = makeFailureListView(parent, objectName);
    list->setItemDelegate(ui::makeChild<FailureEntryDelegate>(list, twoLines, *list));
    if (twoLines) {
        // Rows as tall as their reasons, laid out again at each width.
        list->setUniformItemSizes(false);
        list->setResizeMode(QListView::Adjust);
        list->setWordWrap(true);
    }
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
        // The heading and this list are left out altogether when no subscription failed, so the
        // dialog then starts with the nodes.
        auto* list = makeEntryList(dialog, QStringLiteral("failedSubscriptionsList"), true);
        list->setModel(ui::makeChild<FailureEntryModel>(list, failures.subscriptions));
        column->addWidget(list);
        // At the dialog's width, the first few rows whole; more scroll.
        list->resize(kFailureDialogSize.width() - 2 * column->contentsMargins().left(), list->height());
        // The list is still hidden here, so sizeHint works from the width just set: 520 less two
        // margins of 20 is 480. Two failures give a list of two rows; seven give the height of the
        // first four, and the rest scroll.
        const int rows = std::min<int>(static_cast<int>(failures.subscriptions.size()), kShownSubscriptionRows);
        int height = 0;
        for (int row = 0; row < rows; ++row) height += list->sizeHintForRow(row);
        // The frame is drawn inside the widget's height, so it is added on both sides or the last
        // row would be cut.
        list->setFixedHeight(height + 2 * list->frameWidth());
    }
    column->addWidget(makeHeading(dialog, QStringLiteral("failedNodesHeading"),
                                  texts.text(QStringLiteral("失败的节点"), QStringLiteral("Failed nodes"))));
    auto* nodes = makeEntryList(dialog, QStringLiteral("failedNodesList"), false);
    nodes->setModel(ui::makeChild<NumberedLinesModel>(nodes, failures.nodes));
    // The stretch gives this list all remaining height, however many rows the subscriptions took.
    column->addWidget(nodes, 1);
    showCentred(*dialog, window);
    return *dialog;
}

} // namespace nodes
