#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace routing {

// One chip of an entry list as it is painted: a set's entry, or a label chip that cannot be
// deleted (a GeoSite code, an included set).
struct EntryChip {
    QString text;
    QColor background;
    std::optional<QColor> textColor;  // the theme's text colour when none
    bool deletable = true;
    bool isAdd = false;  // the add button after the last chip
    bool operator==(const EntryChip&) const = default;
};

// The text colour on the fixed light chip colours, dark in both themes so it stays readable.
inline QColor chipTextOnLight() { return QColor(0x1f, 0x23, 0x28); }

} // namespace routing
