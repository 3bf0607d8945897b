#pragma once

#include "LogItems.h"

#include <QString>

namespace logs {

// Which items the log page lists. Open (every item but the status rows passes) by default.
struct ConnectionLogFilter {
    bool showDirect = true;
    bool showProxy = true;
    QString searchText;
    bool problemsOnly = false;
    bool showReject = true;

    // Nothing hidden: the page lists the full log, status rows included.
    bool isOpen() const;
    bool operator==(const ConnectionLogFilter&) const = default;
};

// The text that search and the list use: the destination when it is a domain name, else the
// sniffed domain, else the domain the core mapped the address to, else the destination.
const QString& entrySearchText(const ConnectionLogEntry& entry);
// A session that ended with an error, or moved no bytes one way.
bool hasProblem(const ConnectionLogEntry& entry);
// Status rows never pass; search is a plain, case-sensitive substring test.
bool filterAccepts(const ConnectionLogFilter& filter, const ConnectionLogItem& item);

} // namespace logs
