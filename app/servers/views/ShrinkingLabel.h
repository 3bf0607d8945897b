#pragma once

#include <QLabel>

namespace servers {

// One line of plain text whose font shrinks until the text fits, but not below a least size;
// beyond that the text is elided.
class ShrinkingLabel final : public QLabel {
    Q_OBJECT
public:
    ShrinkingLabel(qreal leastPointSize, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_text; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    qreal m_least;
    QString m_text;
    bool m_fitting = false;
};

} // namespace servers
