#pragma once

#include <QString>
#include <QUrl>

namespace account {

// The deployment's own values, from a small JSON file installed beside the program:
//   {"backend": {"url": "https://<project>.example.com", "publicKey": "<header>.<payload>.<signature>"}}
// Nothing of it is built into the program.
struct Deployment {
    QUrl backendUrl;       // https, or http on a loopback address only
    QString publicKey;     // the back end's public (anonymous) key: three dot-separated base64url parts
    bool operator==(const Deployment&) const = default;
};

// The environment variable that names another deployment file (tests, demos).
inline constexpr const char* kDeploymentFileVariable = "OMBRIX_DEPLOYMENT_FILE";

// The file named by the environment variable, else "deployment.json" in programDirectory.
QString deploymentFilePath(const QString& programDirectory);

// Throws engine::AppError saying what is missing or malformed.
Deployment readDeployment(const QString& path);

} // namespace account
