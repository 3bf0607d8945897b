#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace settings {
class AppLocalizations;
}

namespace routing {

// The entries of a typed or pasted text: one per line (line feeds, carriage returns and the
// Unicode line and paragraph separators), each trimmed; blank lines are skipped.
QStringList entryLines(const QString& text);

// A line that was not added, and why.
struct RefusedEntry {
    QString text;
    QString reason;
    bool operator==(const RefusedEntry&) const = default;
};

// The message under an entry field that names each refused line (the first few, then how many
// more), so that nothing of a paste goes without a word.
QString refusedEntriesText(const QList<RefusedEntry>& refused, const settings::AppLocalizations& texts);

} // namespace routing
