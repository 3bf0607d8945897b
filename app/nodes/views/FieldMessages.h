#pragma once

#include "FieldErrors.h"

#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace nodes {

// The message lines of the fields on screen, by field key, so that one validation's messages
// appear under their fields and nowhere else.
class FieldMessages final {
public:
    // The message line under `input`, which is marked while its message shows.
    void add(const QString& field, QLabel& label, QWidget& input);
    void clear() { m_labels.clear(); }
    // Each line shows its field's message, or hides.
    void show(const FieldErrors& errors);

private:
    struct Line {
        QString field;
        QPointer<QLabel> label;
        QPointer<QWidget> input;
    };
    std::vector<Line> m_labels;
};

} // namespace nodes
