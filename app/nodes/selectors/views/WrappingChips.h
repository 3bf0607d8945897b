#pragma once

#include <QStringList>
#include <QWidget>

#include <map>

class QPushButton;

namespace ui {
class FlowLayout;
}

namespace nodes {



// Choice chips that wrap to the next line where the width ends, as in a narrow card. Like the
// kit's chips, the selection follows setSelected only: a click raises chipClicked.
class WrappingChips final : public QWidget {
    Q_OBJECT
public:
    explicit WrappingChips(QWidget* parent = nullptr);

    void setChip(const QString& key, const QString& text);
    void setSelected(const QString& key);
    QPushButton* chip(const QString& key) const;
    QStringList keys() const { return m_order; }

signals:
    void chipClicked(const QString& key);

private:
    void applySelection();

    ui::FlowLayout* m_flow;
    std::map<QString, QPushButton*> m_chips;
    QStringList m_order;
    QString m_selected;
};

} // namespace nodes
