#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace nodes {

// One failed check: the field's key (stable, for the view that shows the message under it) and
// the message.
struct FieldError {
    QString field;
    QString message;

    bool operator==(const FieldError&) const = default;
};

// The messages of one validation pass, in the order the fields are checked. A nested form's keys
// are prefixed with the key of the part that holds it ("stream.tls.sha256").
class FieldErrors {
public:
    void add(QString field, QString message);
    void addAll(const QString& prefix, const FieldErrors& inner);

    std::optional<QString> messageFor(const QString& field) const;
    bool isEmpty() const { return m_errors.isEmpty(); }
    const QList<FieldError>& all() const { return m_errors; }

    bool operator==(const FieldErrors&) const = default;

private:
    QList<FieldError> m_errors;
};

} // namespace nodes
