#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QToolButton;

namespace logs {

// One detail of a log row in its dialog: a title over the value, with an optional note under it
// and an optional add button at its end. The value comes from outside: it is shown as plain text
// in a box of at most maxLines lines, whole (a longer one scrolls), and can be selected.
class DetailItem final : public QWidget {
    Q_OBJECT
public:
    DetailItem(const QString& title, const QString& value, int maxLines, QWidget* parent = nullptr);

    void setNote(const QString& note);
    // The button starts ready; once the action answers true it shows done and is disabled for
    // as long as the dialog is open. A false answer leaves it ready.
    void setAddAction(std::function<QCoro::Task<bool>()> action, const QColor& color);

    QString title() const;
    QString value() const;
    QToolButton* addButton() const { return m_add; }
    bool isDone() const { return m_done; }

private:
    void markDone();

    QHBoxLayout* m_row;
    QVBoxLayout* m_column;
    QLabel* m_title;
    QPlainTextEdit* m_value;
    QLabel* m_note = nullptr;
    QToolButton* m_add = nullptr;
    QColor m_color;
    bool m_done = false;
};

// A title and its value side by side; the value may arrive later.
class DetailPair final : public QWidget {
    Q_OBJECT
public:
    DetailPair(const QString& title, const QString& value, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString title() const;
    QString value() const;

private:
    QLabel* m_title;
    QLabel* m_value;
};

} // namespace logs
