#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace ui {

// A rounded panel with a title on top, the frame of every dashboard card.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

protected:
    QLabel* titleLabel() const { return m_title; }
    QVBoxLayout* body() const { return m_body; }

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
};

// A label for the project's own texts and for outside texts alike: never rich text.
QLabel* makePlainLabel(QWidget* parent, const QString& objectName = {});
// What a list shows while it has nothing: a centred hint that says how to add the first item.
QLabel* makeEmptyHint(QWidget* parent, const QString& objectName);

} // namespace ui
