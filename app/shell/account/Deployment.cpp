/*
 * Finds the deployment file, reads its backend section and refuses values of the wrong form.
 * Choosing the path does not look at the disk; the reader then opens, parses and checks the file
 * and throws at the first check that fails, so a returned Deployment has passed all of them.
 */
#include "Deployment.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace account {

namespace {
bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

QString deploymentFilePath(const QString& programDirectory) {
    const QString named = qEnvironmentVariable(kDeploymentFileVariable);
    if (!named.isEmpty()) return named;
    return QDir(programDirectory).filePath(QStringLiteral("deployment.json"));
}

Deployment readDeployment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw engine::AppError(QStringLiteral("Cannot read the deployment file %1: %2").arg(path, file.errorString()));
    // A deployment file is a few lines; anything large is not one.
    const QByteArray bytes = file.read(64 * 1024);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A file longer than the read limit normally ends up here too, because the cut leaves its JSON
    // unclosed.
    if (!document.isObject())
        throw engine::AppError(QStringLiteral("The deployment file %1 is not a JSON object: %2").arg(path, parseError.errorString()));
    // A missing or mistyped section becomes an empty object, so it is reported below as a missing
    // backend.url.
    const QJsonObject backend = document.object().value(QStringLiteral("backend")).toObject();

    Deployment deployment;
    deployment.backendUrl = QUrl(backend.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    deployment.publicKey = backend.value(QStringLiteral("publicKey")).toString();
    const QUrl& url = deployment.backendUrl;
    const bool secure = url.scheme() == QLatin1String("https");
    const bool localPlain = url.scheme() == QLatin1String("http") && isLoopback(url.host());
    if (!url.isValid() || url.host().isEmpty() || !(secure || localPlain) || url.hasQuery() || url.hasFragment())
        throw engine::AppError(
            QStringLiteral("The deployment file %1 needs backend.url: an https address (http only on a loopback address)").arg(path));
    static const QRegularExpression keyPattern(QStringLiteral("^[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+$"));
    if (!keyPattern.match(deployment.publicKey).hasMatch())
        throw engine::AppError(
            QStringLiteral("The deployment file %1 needs backend.publicKey: three dot-separated base64url parts").arg(path));
    // Requests add their own paths after it: no closing slash, however many were written.
    QString urlPath = url.path();
    while (urlPath.endsWith(QLatin1Char('/'))) urlPath.chop(1);
    deployment.backendUrl.setPath(urlPath);
    return deployment;
}

} // namespace account
