#pragma once

#include <QWidget>

class QLabel;

namespace ui {

// A heading between two lines: a line, 10 of space, the text in a small style, 10, a line. The
// open-source notice and the routing editors head their groups with it.
class LabeledDivider final : public QWidget {
    Q_OBJECT
public:
    explicit LabeledDivider(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_text;
};

} // namespace ui
