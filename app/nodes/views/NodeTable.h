#pragma once

#include "NodeRowDelegate.h"

#include "NodeRow.h"
#include "SettingsTypes.h"

#include <QTableView>
#include <QTimer>

#include <optional>

namespace nodes {

class NodeTableHeader;
class NodeTableModel;

// The node table: rows of exactly 50 over the table model, drawn by the row delegate, columns of
// fixed widths and shares of what is left (never sized to their contents), and 70 pixels of empty
// space after the last row. Turns presses into taps, secondary taps and drags over the check boxes.
class NodeTable final : public QTableView {
    Q_OBJECT
public:
    static constexpr int kEndSpace = 70;

    explicit NodeTable(NodeTableModel& model, QWidget* parent = nullptr);
    ~NodeTable() override;

    NodeTableHeader& header() const { return *m_header; }
    NodeRowDelegate& rowDelegate() const { return *m_delegate; }

    // The columns shown and their widths for a window `windowWidth` wide; the look's widths are
    // filled in here from the table's own width.
    void setRowLook(NodeRowLook look, int windowWidth, bool chinese);

signals:
    void cellTapped(nodes::NodeRowPtr row, settings::Col column);
    void rowMenuRequested(nodes::NodeRowPtr row, QPoint globalPosition);
    // The pressed row's select cell and the pointer's place relative to it.
    void dragChecked(nodes::NodeRowPtr row, QPointF position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    struct Press {
        NodeRowPtr row;
        int column = -1;
        QPoint position;
        QPoint cellOrigin;
        bool dragging = false;
    };

    void applyWidths();
    void turnSpinners();

    NodeTableModel& m_model;
    NodeTableHeader* m_header;
    NodeRowDelegate* m_delegate;
    NodeRowLook m_look;
    int m_windowWidth = 0;
    bool m_chinese = false;
    std::optional<Press> m_press;
    QTimer m_spinners;
    int m_spinnerPhase = 0;
};

} // namespace nodes
