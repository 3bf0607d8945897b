/*
 * Decides which items the page lists, by kind: sessions are tested by route, text and problems,
 * rejects by their own switch and text. An open filter skips these tests, since the controller
 * then lists the full log itself.
 */
#include "ConnectionLogFilter.h"

#include "Validators.h"

namespace logs {
namespace {

bool acceptsEntry(const ConnectionLogFilter& filter, const ConnectionLogEntry& entry) {
    if (!(entry.isDirect() ? filter.showDirect : filter.showProxy)) return false;
    if (!filter.searchText.isEmpty() && !entrySearchText(entry).contains(filter.searchText)) return false;
    return !filter.problemsOnly || hasProblem(entry);
}

bool acceptsReject(const ConnectionLogFilter& filter, const RejectLogEntry& entry) {
    if (!filter.showReject) return false;
    // The problems switch is not asked here: rejects stay listed under it while showReject is on.
    return filter.searchText.isEmpty() || entry.shownAddress().contains(filter.searchText);
}

} // namespace

bool ConnectionLogFilter::isOpen() const {
    return showDirect && showProxy && showReject && searchText.isEmpty() && !problemsOnly;
}

// Returns a reference into the entry, so it must not outlive it.
const QString& entrySearchText(const ConnectionLogEntry& entry) {
    if (core::isValidDomain(entry.dst)) return entry.dst;
    if (!entry.sniffDomain.isEmpty()) return entry.sniffDomain;
    if (!entry.ipToDomain.isEmpty()) return entry.ipToDomain;
    return entry.dst;
}

bool hasProblem(const ConnectionLogEntry& entry) {
    // An entry with up 0 and down 500 is a problem even with no error text.
    return !entry.errorText.isEmpty() || entry.up == 0u || entry.down == 0u;
}

bool filterAccepts(const ConnectionLogFilter& filter, const ConnectionLogItem& item) {
    if (const auto* entry = std::get_if<ConnectionLogEntry>(&item)) return acceptsEntry(filter, *entry);
    if (const auto* reject = std::get_if<RejectLogEntry>(&item)) return acceptsReject(filter, *reject);
    return false;
}

} // namespace logs
