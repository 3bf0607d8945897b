#pragma once

#include <QMap>
#include <QString>

namespace nodes {

// A header map with unique names, edited row by row, and a pair of entry fields for a new one.
class HeadersTransportForm final {
public:
    explicit HeadersTransportForm(QMap<QString, QString> headers) : m_headers(std::move(headers)) {}

    const QMap<QString, QString>& headers() const { return m_headers; }

    const QString& keyEntry() const { return m_keyEntry; }
    void setKeyEntry(QString text) { m_keyEntry = std::move(text); }
    const QString& valueEntry() const { return m_valueEntry; }
    void setValueEntry(QString text) { m_valueEntry = std::move(text); }

    // With a Key or a Value typed: the map gets Key -> Value (a listed name takes the new value)
    // and both entries are emptied. With both empty: nothing.
    void add();
    void setValue(const QString& name, QString value);
    // The entry moves to the new name with its value; a header already under that name is
    // replaced.
    void rename(const QString& name, const QString& newName);
    void remove(const QString& name);
    // On Save a typed Key is kept as if added; this never refuses.
    void commitPendingEntry();

private:
    QMap<QString, QString> m_headers;
    QString m_keyEntry;
    QString m_valueEntry;
};

} // namespace nodes
