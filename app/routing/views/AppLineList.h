#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace routing {

// One line of the narrow application list: the value as title, its match type below.
struct AppLine {
    QString title;
    QString subtitle;
    bool operator==(const AppLine&) const = default;
};

class AppLineModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1 };
    explicit AppLineModel(QObject* parent = nullptr);
    void setLines(QList<AppLine> lines);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<AppLine> m_lines;
};

// The application entries on a narrow width: one painted line each, however many there are,
// with a delete button at the end of the line.
class AppLineList final : public QListView {
    Q_OBJECT
public:
    explicit AppLineList(QWidget* parent = nullptr);
    void setLines(QList<AppLine> lines) { m_model->setLines(std::move(lines)); }
    // Where a line's delete button is, in viewport coordinates.
    QRect deleteButtonRect(int row) const;

signals:
    void deleteRequested(int row);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppLineModel* m_model;
};

class AppLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace routing
