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
// The text with a break opportunity (a zero-width space) inside every run of more than 16
// characters without one, such as a key's fingerprint, so a word-wrapped label can wrap it
// instead of growing past its box.
QString breakableText(const QString& text);

// What a list shows while it has nothing: a centred hint that says how to add the first item.
QLabel* makeEmptyHint(QWidget* parent, const QString& objectName);

} // namespace ui
