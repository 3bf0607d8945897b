#pragma once

#include "FieldErrors.h"

#include "x/transport/protocols/splithttp/splithttp.pb.h"

#include <QString>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// A From-To pair of numbers over one RangeConfig. A range that is not stored shows two empty
// fields and stays unset until a number is typed; the minimum applies to a From other than 0.
// Validation writes what passes. Field keys: "from", "to".
class RangeField final {
public:
    using Range = x::transport::protocols::splithttp::RangeConfig;

    // `initial` is null for a range that is not stored.
    explicit RangeField(const Range* initial, std::optional<qint32> minimum = std::nullopt);

    const QString& fromText() const { return m_fromText; }
    void setFromText(QString text) { m_fromText = std::move(text); }
    const QString& toText() const { return m_toText; }
    void setToText(QString text) { m_toText = std::move(text); }
    std::optional<qint32> minimum() const { return m_minimum; }

    // The values of the last validation (the stored ones before it).
    const Range& range() const { return m_range; }
    bool isSet() const { return m_isSet; }

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    Range m_range;
    bool m_isSet;
    std::optional<qint32> m_minimum;
    QString m_fromText;
    QString m_toText;
};

// Sets the range into its field of the message being built, or clears it while it is unset.
template <typename Message>
void putRange(const RangeField& field, Message& message, RangeField::Range* (Message::*mutableRange)(),
              void (Message::*clearRange)()) {
    if (field.isSet()) *(message.*mutableRange)() = field.range();
    else (message.*clearRange)();
}

} // namespace nodes
