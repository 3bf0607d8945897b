/*
 * Edits headers in a map, where inserting under a listed name replaces its value.
 */
#include "HeadersTransportForm.h"

namespace nodes {

void HeadersTransportForm::add() {
    if (m_keyEntry.isEmpty() && m_valueEntry.isEmpty()) return;
    m_headers.insert(m_keyEntry, m_valueEntry);
    m_keyEntry.clear();
    m_valueEntry.clear();
}

void HeadersTransportForm::setValue(const QString& name, QString value) {
    // An unlisted name is ignored, so an edit cannot bring back a removed row.
    if (m_headers.contains(name)) m_headers.insert(name, std::move(value));
}

void HeadersTransportForm::rename(const QString& name, const QString& newName) {
    if (name == newName || !m_headers.contains(name)) return;
    m_headers.insert(newName, m_headers.take(name));
}

void HeadersTransportForm::remove(const QString& name) { m_headers.remove(name); }

void HeadersTransportForm::commitPendingEntry() {
    // A value typed without a key is not added here, though add() would accept it.
    if (!m_keyEntry.isEmpty()) add();
}

} // namespace nodes
