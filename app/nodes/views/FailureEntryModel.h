#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <utility>

namespace nodes {

// How a failure list shows the entry at `row`: counted from 1, then its title.
QString numberedEntry(int row, const QString& title);

// Numbered entries of a failure list: "<n>. <title>", and a second line under it when the entry
// has one. Texts are made as rows are drawn, so long lists cost nothing until scrolled to.
class FailureEntryModel final : public QAbstractListModel {
public:
    static constexpr int kSubtitleRole = Qt::UserRole + 1;

    FailureEntryModel(QList<std::pair<QString, QString>> entries, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<std::pair<QString, QString>> m_entries;
};

} // namespace nodes
