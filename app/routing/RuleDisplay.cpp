/*
 * Turns a stored router rule into what its row shows: a target label, summary lines of its
 * conditions and a display name. ruleTargetKind decides the target from the two tag fields, and
 * ruleTargetLabel then fills either a text or a node id to match. The functions only read the rule
 * and take their wording from the localizations passed in.
 */
#include "RuleDisplay.h"

#include "AppLocalizations.h"
#include "BuiltInNameTexts.h"
#include "SetNames.h"
#include "BuiltInNames.h"
#include "EntryLabels.h"

#include <array>
#include <charconv>

namespace routing {

namespace {

QStringList items(const google::protobuf::RepeatedPtrField<std::string>& values) {
    QStringList out;
    out.reserve(values.size());
    for (const std::string& value : values) out << QString::fromStdString(value);
    return out;
}

// Set names, each as the user reads it.
QStringList setNames(const google::protobuf::RepeatedPtrField<std::string>& values,
                     const settings::AppLocalizations& texts) {
    QStringList out;
    out.reserve(values.size());
    for (const std::string& value : values) out << displayNameOfSet(QString::fromStdString(value), texts);
    return out;
}

// Adds the colon after the language is chosen, so callers pass bare words. Both pointers must end
// in a null character, because fromUtf16 gets no length.
QString labelled(const settings::AppLocalizations& texts, const char16_t* zh, const char16_t* en) {
    return texts.text(QString::fromUtf16(zh), QString::fromUtf16(en)) + u':';
}

} // namespace

// The order of the tests settles rules that carry both tags: any outbound tag wins, and the
// selector counts only when the outbound tag is empty.
RuleTargetKind ruleTargetKind(const x::RuleConfig& rule) {
    if (rule.outboundtag() == core::names::kDirectOutbound) return RuleTargetKind::direct;
    if (rule.outboundtag().empty() && rule.selectortag().empty()) return RuleTargetKind::block;
    if (!rule.outboundtag().empty()) return RuleTargetKind::node;
    return RuleTargetKind::selector;
}

RuleTargetLabel ruleTargetLabel(const x::RuleConfig& rule, const settings::AppLocalizations& texts) {
    RuleTargetLabel label;
    label.kind = ruleTargetKind(rule);
    switch (label.kind) {
    case RuleTargetKind::direct:
        label.text = texts.text(QStringLiteral("直连"), QStringLiteral("Direct"));
        break;
    case RuleTargetKind::block:
        label.text = texts.text(QStringLiteral("屏蔽"), QStringLiteral("Block"));
        break;
    // Text stays empty here, because the tag holds an id and not a name.
    case RuleTargetKind::node:
        label.nodeId = nodeIdOfTag(QString::fromStdString(rule.outboundtag()));
        break;
    case RuleTargetKind::selector:
        label.text = ruleSelectorLabel(QString::fromStdString(rule.selectortag()), texts);
        break;
    }
    return label;
}

QString ruleSelectorLabel(const QString& selectorTag, const settings::AppLocalizations& texts) {
    if (selectorTag == QString::fromUtf8(core::names::kProxySelector))
        return texts.text(QStringLiteral("代理"), QStringLiteral("Proxy"));
    return selectorTag;
}

// Accepts the tag only when the whole of it is a number that fits in 64 bits: "12" and "+12" give
// 12, "-5" gives -5, while "12a" gives nothing.
std::optional<qint64> nodeIdOfTag(const QString& tag) {
    const std::string text = tag.toStdString();
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a leading minus but rejects a plus, so the plus is stepped over first.
    if (begin != end && *begin == '+') ++begin;
    qint64 id = 0;
    const auto [stop, error] = std::from_chars(begin, end, id);
    // The three tests cover an empty tag or a lone "+", a parse failure or overflow, and
    // characters left after the number.
    if (begin == end || error != std::errc() || stop != end) return std::nullopt;
    return id;
}

QList<SummaryLine> routerRuleSummary(const x::RuleConfig& rule, const settings::AppLocalizations& texts) {
    QList<SummaryLine> lines;
    if (rule.matchall()) lines.append({texts.text(QStringLiteral("匹配所有"), QStringLiteral("Match All")), {}});
    if (rule.inboundtags_size() > 0) {
        QStringList tags = items(rule.inboundtags());
        // Comparing i + 1 with the size leaves the last tag bare, so a, b becomes "a, " and "b";
        // an empty or single-element list is untouched.
        for (qsizetype i = 0; i + 1 < tags.size(); ++i) tags[i] += QStringLiteral(", ");
        lines.append({labelled(texts, u"入站", u"Inbound"), tags});
    }
    if (rule.fakeip()) lines.append({QStringLiteral("Fake IP"), {}});
    if (rule.domaintags_size() > 0)
        lines.append({labelled(texts, u"域名集合", u"Domain Set"), setNames(rule.domaintags(), texts)});
    if (rule.apptags_size() > 0) lines.append({labelled(texts, u"应用集合", u"App Set"), setNames(rule.apptags(), texts)});
    // Each app entry carries its type label in parentheses before the value, since one rule can
    // mix types.
    if (rule.appids_size() > 0) {
        QStringList apps;
        for (const x::AppId& app : rule.appids())
            apps << u'(' + appIdTypeLabel(app.type(), texts) + u')' + QString::fromStdString(app.value());
        lines.append({labelled(texts, u"应用", u"App"), apps});
    }
    if (rule.dstiptags_size() > 0)
        lines.append({labelled(texts, u"目标IP集合", u"Destination IP Set"), setNames(rule.dstiptags(), texts)});
    return lines;
}

QString localizedRuleName(const x::RuleConfig& rule, const settings::AppLocalizations& texts) {
    return core::displayNameOfBuiltIn(core::BuiltInName::rule, QString::fromStdString(rule.rulename()), texts);
}

} // namespace routing
