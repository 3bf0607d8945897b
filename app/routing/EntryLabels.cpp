/*
 * Maps the match types of domain and app entries to short labels through AppLocalizations, which
 * gets the Chinese and the English text of each.
 */
#include "EntryLabels.h"

#include "AppLocalizations.h"

namespace routing {

QString domainTypeLabel(x::common::geo::Domain::Type type, const settings::AppLocalizations& texts) {
    switch (type) {
    case x::common::geo::Domain::Plain:
        return texts.text(QStringLiteral("关键字"), QStringLiteral("Keyword"));
    case x::common::geo::Domain::RootDomain:
        return texts.text(QStringLiteral("根域名"), QStringLiteral("Root Domain"));
    case x::common::geo::Domain::Full:
        return texts.text(QStringLiteral("精确"), QStringLiteral("Exact"));
    case x::common::geo::Domain::Regex:
        return texts.text(QStringLiteral("正则"), QStringLiteral("Regular Expression"));
    // Protobuf can hand over numbers and sentinel values that have no case here. They all end in
    // this branch, whose text is the same in both languages.
    default:
        return QStringLiteral("Unknown");
    }
}

QString appIdTypeLabel(x::AppId::Type type, const settings::AppLocalizations& texts) {
    switch (type) {
    case x::AppId::Keyword:
        return texts.text(QStringLiteral("关键字"), QStringLiteral("Keyword"));
    case x::AppId::Prefix:
        return texts.text(QStringLiteral("前缀"), QStringLiteral("Prefix"));
    case x::AppId::Exact:
        return texts.text(QStringLiteral("精确"), QStringLiteral("Exact"));
    // As for domains, this keeps an unlisted number from leaving the function without a return
    // value.
    default:
        return QStringLiteral("Unknown");
    }
}

} // namespace routing
