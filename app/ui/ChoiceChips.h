#pragma once

#include <QWidget>

#include <map>

class QLayout;
class QPushButton;

namespace ui {

// one: the chips stand in one row. wrap: they wrap to the next row where the width ends, for
// chips whose number the user decides (route modes) in a narrow place.
enum class ChipRows { one, wrap };

// A row of choice chips. The selected chip follows setSelected only: a click raises chipClicked
// and leaves the selection to the state that comes back.
class ChoiceChips final : public QWidget {
    Q_OBJECT
public:
    explicit ChoiceChips(QWidget* parent = nullptr) : ChoiceChips(ChipRows::one, parent) {}
    ChoiceChips(ChipRows rows, QWidget* parent);

    // A chip's text may come from outside (a custom mode's name): it is shown as plain text.
    void setChip(const QString& key, const QString& text, const QString& toolTip = {});
    // Keeps the chips of these keys, in this order.
    void removeChipsExcept(const QStringList& keys);
    void setSelected(const QString& key);
    void setChipEnabled(const QString& key, bool enabled);
    QPushButton* chip(const QString& key) const;
    QStringList keys() const;

signals:
    void chipClicked(const QString& key);

protected:
    // The arrows move the focus along the chips, in their order.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySelection();
    void place(int index, QPushButton* button);
    QLayout* m_layout;
    std::map<QString, QPushButton*> m_chips;
    QStringList m_order;
    QString m_selected;
};

} // namespace ui
