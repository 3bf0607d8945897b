#pragma once

#include "LogItems.h"

#include <QColor>
#include <QList>

class QVBoxLayout;
class QWidget;

namespace settings {
class AppLocalizations;
}

namespace logs {

class ConnectionLog;

// The detail items of one entry, in their order: Node and Selector (not for a direct entry),
// Address, Sniff Domain, IP to domain, App and App Keyword, each shown only when it has a value.
struct EntryDetailOptions {
    bool withAddButtons = true;
    QColor buttonColor;
};

void addEntryDetails(QVBoxLayout& column, QWidget& parent, const ConnectionLogEntry& entry, ConnectionLog& log,
                     const settings::AppLocalizations& texts, const EntryDetailOptions& options);

// "Add to Proxy?" for a direct entry, else "Add to Direct?".
QString quickRuleTitle(bool entryIsDirect, const settings::AppLocalizations& texts);

} // namespace logs
