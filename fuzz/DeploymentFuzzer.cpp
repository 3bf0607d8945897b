// Feeds any bytes, as the deployment file beside the program, to its reader. A deployment read
// must be what the reader promises: an https back end, or http on a loopback address, with no
// query, fragment or closing slash, and a key of three base64url parts.

#include "Deployment.h"

#include "AppError.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void check(const account::Deployment& deployment) {
    const QUrl& url = deployment.backendUrl;
    const bool secure = url.scheme() == QLatin1String("https");
    const bool localPlain = url.scheme() == QLatin1String("http") && isLoopback(url.host());
    if (!url.isValid() || url.host().isEmpty() || !(secure || localPlain) || url.hasQuery() || url.hasFragment() ||
        url.path().endsWith(QLatin1Char('/')))
        std::abort();
    static const QRegularExpression key(QStringLiteral("^[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+$"));
    if (!key.match(deployment.publicKey).hasMatch()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("deployment.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        check(account::readDeployment(path));
    } catch (const engine::AppError& error) {
        if (error.text().isEmpty()) std::abort();
    }
    return 0;
}
