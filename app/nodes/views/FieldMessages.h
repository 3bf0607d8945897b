#pragma once

#include "FieldErrors.h"

#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class QLabel;

namespace nodes {

// The message lines of the fields on screen, by field key, so that one validation's messages
// appear under their fields and nowhere else.
class FieldMessages final {
public:
    void add(const QString& field, QLabel& label);
    void clear() { m_labels.clear(); }
    // Each line shows its field's message, or hides.
    void show(const FieldErrors& errors);

private:
    std::vector<std::pair<QString, QPointer<QLabel>>> m_labels;
};

} // namespace nodes
