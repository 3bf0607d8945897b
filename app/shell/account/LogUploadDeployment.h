#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace account {

// The log collection service of the deployment, from the same deployment file:
//   {"logUpload": {"host": "logs.example.com", "signingKey": "...",
//                  "caCertificate": "-----BEGIN CERTIFICATE-----\n...\n-----END CERTIFICATE-----\n"}}
// Optional: without the section the log upload stays off.
struct LogUploadDeployment {
    QString host;             // a host name only; the address is https on port 443
    QByteArray signingKey;    // shared with the collection service; never logged
    QByteArray caCertificate; // one X.509 certificate in PEM form
    bool operator==(const LogUploadDeployment&) const = default;
};

// The collection service's upload address for the host.
QString logUploadUrl(const LogUploadDeployment& deployment);

// Nothing when the file has no "logUpload" section. Throws engine::AppError when the file cannot
// be read or the section is malformed; the text never repeats the signing key.
std::optional<LogUploadDeployment> readLogUploadDeployment(const QString& path);

} // namespace account
