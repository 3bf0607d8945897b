/*
 * Fills the server config templates by replacing placeholders with escaped values. Both templates
 * take the UUID and the certificate and key paths from one shared list, and the Xray one gets its
 * two port lists as well. The module also supplies those paths and checks user names.
 */
#include "DeployTemplates.h"

#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace servers {
namespace {

// The inside of a double-quoted string, valid in JSON and in YAML alike: both read the same
// escapes, and YAML needs DEL escaped as well.
QString quotedEscaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
            else out += c;
        }
    }
    return out;
}

// Two ports give text such as "2000,3000", and an empty list gives an empty string.
QString joined(const QList<int>& ports) {
    QStringList texts;
    for (const int port : ports) texts.append(QString::number(port));
    return texts.join(QLatin1Char(','));
}

QString fill(QString text, const QList<std::pair<QString, QString>>& replacements) {
    // Replacements run one after another over the whole text, so a value must not contain a later
    // placeholder. Escaping adds no quotes; the template has to supply them around the
    // placeholder.
    for (const auto& [placeholder, value] : replacements) text.replace(placeholder, quotedEscaped(value));
    return text;
}

QList<std::pair<QString, QString>> sharedReplacements(const DeployTemplateValues& values) {
    return {{QStringLiteral("__UUID__"), values.uuid},
            {QStringLiteral("__CERTIFICATE_PATH__"), deployedCertificatePath()},
            {QStringLiteral("__KEY_PATH__"), deployedKeyPath()}};
}

} // namespace

bool isPortableUserName(const QString& user) {
    // The first character is a lowercase letter or underscore and up to 31 more may follow, which
    // limits a name to 32; capitals and dots are refused.
    static const QRegularExpression portable(QStringLiteral("^[a-z_][a-z0-9_-]{0,31}$"));
    return portable.match(user).hasMatch();
}

// The tilde is written into the template unexpanded.
QString deployedCertificatePath() { return QStringLiteral("~/ombrix/certs/cert.pem"); }

QString deployedKeyPath() { return QStringLiteral("~/ombrix/certs/key.pem"); }

QString fillXrayTemplate(const QString& json, const DeployTemplateValues& values) {
    QList<std::pair<QString, QString>> replacements{{QStringLiteral("__VMESS_PORT__"), joined(values.vmessPorts)},
                                                    {QStringLiteral("__SS_PORT__"), joined(values.shadowsocksPorts)}};
    replacements.append(sharedReplacements(values));
    return fill(json, replacements);
}

QString fillHysteriaTemplate(const QString& yaml, const DeployTemplateValues& values) {
    return fill(yaml, sharedReplacements(values));
}

} // namespace servers
