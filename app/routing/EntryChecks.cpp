#include "EntryChecks.h"

#include "RoutingMessages.h"

#include <re2/re2.h>

namespace routing {

namespace {

bool compilesInRe2(const QString& pattern) {
    const QByteArray utf8 = pattern.toUtf8();
    const RE2 compiled(re2::StringPiece(utf8.constData(), static_cast<std::size_t>(utf8.size())), RE2::Quiet);
    return compiled.ok();
}

// Why a trimmed entry cannot be stored for what it holds inside: none when it can. A control or
// formatting character (a tab, a zero-width space, a direction mark) is invisible in the chip.
std::optional<QString> hiddenCharacterError(const QString& value, bool spacesAllowed,
                                            const settings::AppLocalizations& texts) {
    for (const QChar c : value) {
        if (c.isSpace()) {
            if (spacesAllowed && c == u' ') continue;
            return messages::spaceInEntry(texts);
        }
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return messages::controlInEntry(texts);
    }
    return std::nullopt;
}

// No domain name is longer than 253 characters or has a label over 63, so no domain, keyword or
// root would ever match such an entry.
bool withinDomainLimits(const QString& value) {
    constexpr qsizetype kLongestName = 253;
    constexpr qsizetype kLongestLabel = 63;
    if (value.size() > kLongestName) return false;
    for (const QStringView label : QStringView(value).split(u'.'))
        if (label.size() > kLongestLabel) return false;
    return true;
}

} // namespace

DomainEntryCheck checkDomainEntry(x::common::geo::Domain::Type type, const QString& text,
                                  const settings::AppLocalizations& texts) {
    DomainEntryCheck check;
    const QString value = text.trimmed();
    if (value.isEmpty()) return check;
    if ((check.error = hiddenCharacterError(value, false, texts))) return check;
    if (type == x::common::geo::Domain::Regex && !compilesInRe2(value)) {
        check.error = messages::invalidRegex(texts);
        return check;
    }
    if (type != x::common::geo::Domain::Regex && !withinDomainLimits(value)) {
        check.error = messages::domainTooLong(texts);
        return check;
    }
    x::common::geo::Domain& domain = check.domain.emplace();
    domain.set_type(type);
    domain.set_value(value.toStdString());
    return check;
}

AppEntryCheck checkAppEntry(x::AppId::Type type, const QString& text, const settings::AppLocalizations& texts) {
    AppEntryCheck check;
    if (text.trimmed().isEmpty()) return check;
    // A path may hold spaces ("C:\Program Files"); a tab or a line break is no part of one.
    if ((check.error = hiddenCharacterError(text.trimmed(), true, texts))) return check;
    check.app = appEntry(type, text);
    return check;
}

std::optional<x::AppId> appEntry(x::AppId::Type type, const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    x::AppId app;
    app.set_type(type);
    app.set_value(text.toStdString());
    return app;
}

} // namespace routing
