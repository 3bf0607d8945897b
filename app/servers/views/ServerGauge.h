#pragma once

#include "ServerStatusFigures.h"

#include <QWidget>

namespace servers {

// A circular percentage gauge: the label above, the arc over its track, the percentage inside.
class ServerGauge final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLineWidth = 7;

    ServerGauge(int radius, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setFigure(GaugeFigure figure);
    const GaugeFigure& figure() const { return m_figure; }
    QString label() const { return m_label; }
    QString valueText() const;
    // The arc's colour for the shown percentage.
    QColor arcColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int labelHeight() const;

    int m_radius;
    QString m_label;
    GaugeFigure m_figure;
};

} // namespace servers
