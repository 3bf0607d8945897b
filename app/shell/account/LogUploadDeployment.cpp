/*
 * Reads the optional log upload section of a deployment file and builds the upload address from
 * its host. An absent section gives nothing, while one that is present must pass every check or
 * the read throws. The address function only inserts the host into a fixed pattern, so it relies
 * on the host check made while reading.
 */
#include "LogUploadDeployment.h"

#include "AppError.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QUrl>

namespace account {

QString logUploadUrl(const LogUploadDeployment& deployment) {
    return QStringLiteral("https://%1:443/api/upload-logs").arg(deployment.host);
}

std::optional<LogUploadDeployment> readLogUploadDeployment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw engine::AppError(QStringLiteral("Cannot read the deployment file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.read(64 * 1024);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (!document.isObject())
        throw engine::AppError(
            QStringLiteral("The deployment file %1 is not a JSON object: %2").arg(path, parseError.errorString()));
    const QJsonValue section = document.object().value(QStringLiteral("logUpload"));
    // Absent and null both mean switched off. A value of another type, such as false or a string,
    // is an error and not a silent off.
    if (section.isUndefined() || section.isNull())
        return std::nullopt;
    if (!section.isObject())
        throw engine::AppError(QStringLiteral("The deployment file %1 needs logUpload as an object").arg(path));
    const QJsonObject upload = section.toObject();

    LogUploadDeployment deployment;
    // A missing or mistyped field reads as empty text, which the checks below refuse.
    deployment.host = upload.value(QStringLiteral("host")).toString();
    deployment.signingKey = upload.value(QStringLiteral("signingKey")).toString().toUtf8();
    deployment.caCertificate = upload.value(QStringLiteral("caCertificate")).toString().toUtf8();

    // A bare host name: anything that would change the address's scheme, port or path is refused.
    const QUrl url(QStringLiteral("https://") + deployment.host, QUrl::StrictMode);
    if (deployment.host.isEmpty() || !url.isValid() || url.host() != deployment.host.toLower() || url.port() != -1 ||
        !url.path().isEmpty() || !url.userInfo().isEmpty())
        throw engine::AppError(QStringLiteral("The deployment file %1 needs logUpload.host: a host name only").arg(path));
    // Keeps the lower-case form: Logs.Example.com is stored as logs.example.com.
    deployment.host = url.host();
    if (deployment.signingKey.isEmpty())
        throw engine::AppError(QStringLiteral("The deployment file %1 needs logUpload.signingKey").arg(path));
    // Text without a PEM certificate gives an empty list, and a chain of two is refused as well.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(deployment.caCertificate, QSsl::Pem);
    if (certificates.size() != 1 || certificates.front().isNull())
        throw engine::AppError(
            QStringLiteral("The deployment file %1 needs logUpload.caCertificate: one certificate in PEM form").arg(path));
    return deployment;
}

} // namespace account
