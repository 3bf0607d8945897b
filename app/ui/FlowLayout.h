#pragma once

#include <QLayout>

#include <memory>
#include <vector>

namespace ui {

// Lays its widgets out in rows that wrap like text, for short chip lists.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(int spacing = 10, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // A widget at that place of the flow (the end when past it).
    void insertWidget(int index, QWidget* widget);
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;
    // Takes every item out; their widgets go once the current event is handled.
    void clear();

private:
    int arrange(const QRect& rect, bool apply) const;

    int m_spacing;
    std::vector<QLayoutItem*> m_items;  // owned: QLayout hands items over as raw pointers
};

} // namespace ui
