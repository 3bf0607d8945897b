#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace nodes {

// The node views' own icons (views/icons/<name>.svg) in one colour. The picture is drawn when it
// is first painted, so making a view draws nothing.
QIcon nodeViewIcon(const QString& name, const QColor& color);

// An icon on its own, as a label shows a picture.
class IconView final : public QWidget {
public:
    IconView(QIcon icon, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    int m_size;
};

// A line of plain text after an icon, in one widget.
class IconLabel final : public QWidget {
public:
    IconLabel(QIcon icon, QString text, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kIconSize = 24;
    static constexpr int kGap = 8;
    QIcon m_icon;
    QString m_text;
};

} // namespace nodes
