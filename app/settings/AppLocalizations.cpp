#include "AppLocalizations.h"

#include "AppError.h"
#include "CompactNumber.h"

#include <QRegularExpression>

namespace settings {
namespace {

QString plural(qint64 count, const char* one, const char* other) {
    return QString::fromLatin1(count == 1 ? one : other);
}

} // namespace

QString AppLocalizations::localeName() const {
    return isChinese() ? QStringLiteral("zh") : QStringLiteral("en");
}

QString AppLocalizations::nodesImportResult(qint64 success, qint64 failure) const {
    const QString locale = localeName();
    // Nothing decoded is a failure, not a success of none.
    if (success == 0) {
        if (isChinese())
            return QStringLiteral("获取节点失败，") + compactNumber(failure, locale) + QStringLiteral("个节点无法解析");
        return QStringLiteral("Failed to get nodes, ") + compactNumber(failure, locale) + QLatin1Char(' ') +
               plural(failure, "node could not be parsed", "nodes could not be parsed");
    }
    if (isChinese())
        return QStringLiteral("成功获取") + compactNumber(success, locale) + QStringLiteral("个节点，失败") +
               compactNumber(failure, locale) + QStringLiteral("个节点");
    return QStringLiteral("Successfully got ") + compactNumber(success, locale) + QLatin1Char(' ') +
           plural(success, "node", "nodes") + QStringLiteral(", ") + compactNumber(failure, locale) +
           QLatin1Char(' ') + plural(failure, "node failed", "nodes failed");
}

QString AppLocalizations::subscriptionsUpdateResult(qint64 updated, qint64 failed, qint64 received,
                                                    qint64 unparsed) const {
    const QString locale = localeName();
    // Nothing updated while some failed is a failure, not a success of none.
    if (updated == 0 && failed > 0) {
        if (isChinese()) return compactNumber(failed, locale) + QStringLiteral("个订阅更新失败");
        return QStringLiteral("Failed to update ") + compactNumber(failed, locale) + QLatin1Char(' ') +
               plural(failed, "subscription", "subscriptions");
    }
    // The core counts the nodes the subscriptions hold now, those kept as well as the new ones.
    if (isChinese())
        return QStringLiteral("成功更新") + compactNumber(updated, locale) + QStringLiteral("个订阅，失败") +
               compactNumber(failed, locale) + QStringLiteral("个订阅; 共获取") + compactNumber(received, locale) +
               QStringLiteral("个节点，失败") + compactNumber(unparsed, locale) + QStringLiteral("个节点");
    return QStringLiteral("Successfully updated ") + compactNumber(updated, locale) + QLatin1Char(' ') +
           plural(updated, "subscription", "subscriptions") + QStringLiteral(", ") +
           compactNumber(failed, locale) + QLatin1Char(' ') + plural(failed, "subscription", "subscriptions") +
           QStringLiteral(" failed. Got ") + compactNumber(received, locale) + QLatin1Char(' ') +
           plural(received, "node", "nodes") + QStringLiteral(", ") + compactNumber(unparsed, locale) +
           QLatin1Char(' ') + plural(unparsed, "node", "nodes") + QStringLiteral(" failed to parse");
}

QString AppLocalizations::unusableNodesDeleted(qint64 deleted) const {
    const QString locale = localeName();
    if (deleted == 0) return text(QStringLiteral("没有不可用的节点"), QStringLiteral("There is no unusable node"));
    if (isChinese()) return QStringLiteral("已删除") + compactNumber(deleted, locale) + QStringLiteral("个不可用节点");
    return QStringLiteral("Deleted ") + compactNumber(deleted, locale) + QLatin1Char(' ') +
           plural(deleted, "unusable node", "unusable nodes");
}

QString AppLocalizations::nodesAddedToGroup(qint64 added, qint64 alreadyIn, const QString& group) const {
    const QString locale = localeName();
    if (isChinese()) {
        QString text = QStringLiteral("已添加") + compactNumber(added, locale) + QStringLiteral("个节点至") + group;
        if (alreadyIn > 0) text += QStringLiteral("，") + compactNumber(alreadyIn, locale) + QStringLiteral("个节点已在其中");
        return text;
    }
    QString text = QStringLiteral("Added ") + compactNumber(added, locale) + QLatin1Char(' ') +
                   plural(added, "node", "nodes") + QStringLiteral(" to ") + group;
    if (alreadyIn > 0)
        text += QStringLiteral(", ") + compactNumber(alreadyIn, locale) + QLatin1Char(' ') +
                plural(alreadyIn, "was already in it", "were already in it");
    return text;
}

QString languageCodeOf(const QString& languageTag) {
    const qsizetype end = languageTag.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    return (end < 0 ? languageTag : languageTag.left(end)).toLower();
}

bool isSupportedLocale(const QString& languageTag) {
    const QString code = languageCodeOf(languageTag);
    return code == QLatin1String("en") || code == QLatin1String("zh");
}

AppLocalizations lookupAppLocalizations(const QString& languageTag) {
    const QString code = languageCodeOf(languageTag);
    if (code == QLatin1String("en")) return AppLocalizations(Language::en);
    if (code == QLatin1String("zh")) return AppLocalizations(Language::zh);
    throw engine::AppError(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") +
                           languageTag + QStringLiteral("\"."));
}

Language resolveLanguage(std::optional<Language> chosen, const QStringList& preferredLanguages) {
    if (chosen) return *chosen;
    for (const QString& tag : preferredLanguages) {
        if (isSupportedLocale(tag)) return lookupAppLocalizations(tag).language();
    }
    return Language::en;
}

} // namespace settings
