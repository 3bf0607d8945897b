#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace routing {

// One large set on a set page: its title, "Include：" and "Exclude：" lines and a delete button.
// A built-in set's row reacts to no tap and its delete button is disabled.
class LargeSetRow final : public QFrame {
    Q_OBJECT
public:
    LargeSetRow(const QString& title, const QString& includeLine, const QString& excludeLine, bool isBuiltIn,
                const QString& deleteTip, QWidget* parent = nullptr);

    QString title() const;
    QString includeLine() const;
    QString excludeLine() const;
    QPushButton* deleteButton() const { return m_delete; }

signals:
    void clicked();
    void deleteClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_isBuiltIn;
    QLabel* m_title;
    QLabel* m_include;
    QLabel* m_exclude;
    QPushButton* m_delete;
};

} // namespace routing
