/*
 * Appends messages in check order and builds nested keys by prefixing: "sha256" added under "tls"
 * becomes "tls.sha256".
 */
#include "FieldErrors.h"

namespace nodes {

void FieldErrors::add(QString field, QString message) {
    m_errors.append(FieldError{std::move(field), std::move(message)});
}

void FieldErrors::addAll(const QString& prefix, const FieldErrors& inner) {
    for (const FieldError& error : inner.m_errors) add(prefix + QLatin1Char('.') + error.field, error.message);
}

std::optional<QString> FieldErrors::messageFor(const QString& field) const {
    for (const FieldError& error : m_errors) {
        // The first message for a field wins; later ones remain reachable through all().
        if (error.field == field) return error.message;
    }
    return std::nullopt;
}

} // namespace nodes
