#pragma once

#include <QString>
#include <QStringList>

namespace routing {

// One line of an expanded rule row: a label and its items, each item shown as its own text.
struct SummaryLine {
    QString label{};
    QStringList items{};
    bool operator==(const SummaryLine&) const = default;
};

} // namespace routing
