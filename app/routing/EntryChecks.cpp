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

} // namespace

DomainEntryCheck checkDomainEntry(x::common::geo::Domain::Type type, const QString& text,
                                  const settings::AppLocalizations& texts) {
    DomainEntryCheck check;
    const QString value = text.trimmed();
    if (value.isEmpty()) return check;
    if (type == x::common::geo::Domain::Regex && !compilesInRe2(value)) {
        check.error = messages::invalidRegex(texts);
        return check;
    }
    x::common::geo::Domain& domain = check.domain.emplace();
    domain.set_type(type);
    domain.set_value(value.toStdString());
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
