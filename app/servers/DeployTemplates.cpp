#include "DeployTemplates.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <utility>

namespace servers {
namespace {

using Escape = std::function<QString(const QString&)>;

QString hex(char16_t unit, int width) {
    return QString::number(unit, 16).rightJustified(width, QLatin1Char('0'));
}

// The inside of a JSON string.
QString jsonEscaped(const QString& value) {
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
            if (c.unicode() < 0x20) out += QStringLiteral("\\u") + hex(c.unicode(), 4);
            else out += c;
        }
    }
    return out;
}

// The inside of a YAML double-quoted scalar.
QString yamlEscaped(const QString& value) {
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
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) out += QStringLiteral("\\x") + hex(c.unicode(), 2);
            else out += c;
        }
    }
    return out;
}

QString joined(const QList<int>& ports) {
    QStringList texts;
    for (const int port : ports) texts.append(QString::number(port));
    return texts.join(QLatin1Char(','));
}

QString fill(QString text, const QList<std::pair<QString, QString>>& replacements, const Escape& escape) {
    for (const auto& [placeholder, value] : replacements) text.replace(placeholder, escape(value));
    return text;
}

QList<std::pair<QString, QString>> sharedReplacements(const DeployTemplateValues& values) {
    return {{QStringLiteral("__UUID__"), values.uuid},
            {QStringLiteral("__CERTIFICATE_PATH__"), deployedCertificatePath(values.sshUser)},
            {QStringLiteral("__KEY_PATH__"), deployedKeyPath(values.sshUser)}};
}

} // namespace

bool isPortableUserName(const QString& user) {
    static const QRegularExpression portable(QStringLiteral("^[a-z_][a-z0-9_-]{0,31}$"));
    return portable.match(user).hasMatch();
}

QString deployedCertificatePath(const QString& sshUser) {
    return QStringLiteral("/home/") + sshUser + QStringLiteral("/ombrix/certs/cert.pem");
}

QString deployedKeyPath(const QString& sshUser) {
    return QStringLiteral("/home/") + sshUser + QStringLiteral("/ombrix/certs/key.pem");
}

QString fillXrayTemplate(const QString& json, const DeployTemplateValues& values) {
    QList<std::pair<QString, QString>> replacements{{QStringLiteral("__VMESS_PORT__"), joined(values.vmessPorts)},
                                                    {QStringLiteral("__SS_PORT__"), joined(values.shadowsocksPorts)}};
    replacements.append(sharedReplacements(values));
    return fill(json, replacements, jsonEscaped);
}

QString fillHysteriaTemplate(const QString& yaml, const DeployTemplateValues& values) {
    return fill(yaml, sharedReplacements(values), yamlEscaped);
}

} // namespace servers
