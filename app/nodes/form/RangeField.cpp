/*
 * Checks a pair of numbers against each other and writes each side that passes into its own copy
 * of the range. The sides are judged separately, so one can be stored while the other reports an
 * error. A number that passes also marks the range as set, and nothing here unsets it again.
 */
#include "RangeField.h"

#include "FormTexts.h"
#include "NumberText.h"

namespace nodes {

RangeField::RangeField(const Range* initial, std::optional<qint32> minimum)
    : m_range(initial != nullptr ? *initial : Range()), m_isSet(initial != nullptr), m_minimum(minimum) {
    // A stored 0 shows as "0", which tells it apart from a range that is not stored.
    if (m_isSet) {
        m_fromText = QString::number(m_range.from());
        m_toText = QString::number(m_range.to());
    }
}

FieldErrors RangeField::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    // Both texts are parsed up front because each side's check needs the other's number; when that
    // is unreadable, the comparison is skipped. From 10 with To 5 reports an error on both sides
    // and writes neither.
    const auto from = int32FieldValue(m_range, Range::kFromFieldNumber, m_fromText);
    const auto to = int32FieldValue(m_range, Range::kToFieldNumber, m_toText);
    // Emptying writes 0 without touching m_isSet, so an unset range stays unset and a stored one
    // becomes 0 but remains set.
    if (m_fromText.isEmpty()) {
        m_range.set_from(0);
    } else if (!from) {
        errors.add(QStringLiteral("from"), formtexts::notAnInteger(texts));
    } else if (*from < 0) {
        errors.add(QStringLiteral("from"), formtexts::mustNotBeNegative(texts));
    } else if (to && *from > *to) {
        // The minimum itself is excluded: with a minimum of 100, a From of 100 is refused, 101
        // passes and 0 is exempt.
        errors.add(QStringLiteral("from"), formtexts::mustBeLessThan(m_toText, texts));
    } else if (m_minimum && *from != 0 && *from <= *m_minimum) {
        errors.add(QStringLiteral("from"), formtexts::mustBeBiggerThan(*m_minimum, texts));
    } else {
        m_range.set_from(*from);
        m_isSet = true;
    }
    if (m_toText.isEmpty()) {
        m_range.set_to(0);
    } else if (!to) {
        errors.add(QStringLiteral("to"), formtexts::notAnInteger(texts));
    } else if (*to < 0) {
        errors.add(QStringLiteral("to"), formtexts::mustNotBeNegative(texts));
    } else if (from && *to < *from) {
        errors.add(QStringLiteral("to"), formtexts::mustBeGreaterThan(m_fromText, texts));
    } else {
        m_range.set_to(*to);
        m_isSet = true;
    }
    return errors;
}

} // namespace nodes
