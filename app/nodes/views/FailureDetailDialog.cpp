#include "FailureDetailDialog.h"

#include "FailureEntryModel.h"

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

QListView* makeEntryList(QWidget* parent, const QString& objectName, QList<std::pair<QString, QString>> entries,
                         bool twoLines) {
    auto* list = ui::makeChild<QListView>(parent);
    list->setObjectName(objectName);
    // Rows of one height: the view lays out only what it shows.
    list->setUniformItemSizes(true);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setItemDelegate(ui::makeChild<FailureEntryDelegate>(list, twoLines));
    list->setModel(ui::makeChild<FailureEntryModel>(list, std::move(entries)));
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
    auto* dialog = ui::makeChild<QDialog>(&window);
    dialog->setObjectName(QStringLiteral("failureDetailDialog"));
    // A popup: a click anywhere outside closes it, as Escape does.
    dialog->setWindowFlags(Qt::Popup);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(kFailureDialogSize);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(20, 20, 20, 20);
    auto* title = ui::makePlainLabel(dialog, QStringLiteral("failureDetailTitle"));
    title->setText(texts.text(QStringLiteral("失败详情"), QStringLiteral("Failure detail")));
    column->addWidget(title);
    if (!failures.subscriptions.isEmpty()) {
        column->addWidget(makeHeading(dialog, QStringLiteral("failedSubscriptionsHeading"),
                                      texts.text(QStringLiteral("失败订阅"), QStringLiteral("Failed subscriptions"))));
        auto* list = makeEntryList(dialog, QStringLiteral("failedSubscriptionsList"), failures.subscriptions, true);
        const int rows = std::min<int>(static_cast<int>(failures.subscriptions.size()), kShownSubscriptionRows);
        list->setFixedHeight(rows * (2 * list->fontMetrics().height() + 2 * kEntryPadding) + 2 * list->frameWidth());
        column->addWidget(list);
    }
    // The same words in both languages.
    column->addWidget(makeHeading(dialog, QStringLiteral("failedNodesHeading"), QStringLiteral("失败的节点")));
    QList<std::pair<QString, QString>> nodes;
    nodes.reserve(failures.nodes.size());
    for (const QString& line : failures.nodes) nodes.append({line, QString()});
    column->addWidget(makeEntryList(dialog, QStringLiteral("failedNodesList"), std::move(nodes), false), 1);
    dialog->setLayout(column.release());
    const QPoint centre = window.mapToGlobal(window.rect().center());
    dialog->move(centre - QPoint(kFailureDialogSize.width() / 2, kFailureDialogSize.height() / 2));
    dialog->show();
    return *dialog;
}

} // namespace nodes
