#include "HttpDownload.h"

#include "AppError.h"
#include "FileReplace.h"
#include "Log.h"
#include "PrivateFiles.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>
#include <optional>

namespace core {

namespace {

// Deletes the temporary file unless the download got as far as renaming it.
class TemporaryTarget {
public:
    explicit TemporaryTarget(QString path) : m_file(std::move(path)) {}
    ~TemporaryTarget() {
        if (m_file.isOpen()) m_file.close();
        if (!m_kept && QFileInfo::exists(m_file.fileName())) removeFileQuietly(m_file.fileName());
    }
    TemporaryTarget(const TemporaryTarget&) = delete;
    TemporaryTarget& operator=(const TemporaryTarget&) = delete;

    QFile& file() { return m_file; }
    void keep() { m_kept = true; }

private:
    QFile m_file;
    bool m_kept = false;
};

// A download's temporary file: the target's name, this, and the time it began in milliseconds.
constexpr QLatin1StringView kTemporaryMark(".tmp.");

bool isTemporaryStamp(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

void removeLeftoverDownloads(const QString& dest) {
    const QFileInfo target(dest);
    const QString prefix = target.fileName() + kTemporaryMark;
    const QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // Only names this file's downloads make.
        if (!isTemporaryStamp(QStringView(name).mid(prefix.size()))) continue;
        engine::logDebug(QStringLiteral("removing a download left unfinished: ") + folder.filePath(name));
        removeFileQuietly(folder.filePath(name));
    }
}

QCoro::Task<> downloadToFile(QUrl url, QString dest) {
    engine::logDebug(QStringLiteral("downloading %1 to %2").arg(url.toString(), dest));
    QNetworkAccessManager http;

    TemporaryTarget tmp(dest + kTemporaryMark + QString::number(QDateTime::currentMSecsSinceEpoch()));
    engine::makePrivateFolder(QFileInfo(dest).absolutePath());
    // NewOnly: a second writer of the same name fails instead of sharing the file.
    if (!tmp.file().open(QIODevice::WriteOnly | QIODevice::NewOnly, engine::kPrivateFileRights)) {
        throw engine::AppError(QStringLiteral("cannot create %1: %2").arg(tmp.file().fileName(), tmp.file().errorString()));
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(http.get(request));

    std::optional<QString> writeError;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        const QByteArray chunk = reply->readAll();
        if (writeError || chunk.isEmpty()) return;
        if (tmp.file().write(chunk) != chunk.size()) {
            writeError = QStringLiteral("cannot write %1: %2").arg(tmp.file().fileName(), tmp.file().errorString());
            reply->abort();
        }
    });
    co_await reply.get();

    if (writeError) throw engine::AppError(*writeError);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
        throw engine::AppError(QStringLiteral("download failed: ") + QString::number(status.toInt()));
    }
    // A transfer cut short still has status 200; only a clean finish counts.
    if (reply->error() != QNetworkReply::NoError) throw engine::AppError(reply->errorString());
    if (!status.isValid()) throw engine::AppError(QStringLiteral("download failed: no HTTP status"));

    const QByteArray rest = reply->readAll();
    if (!rest.isEmpty() && tmp.file().write(rest) != rest.size()) {
        throw engine::AppError(QStringLiteral("cannot write %1: %2").arg(tmp.file().fileName(), tmp.file().errorString()));
    }
    if (!tmp.file().flush()) {
        throw engine::AppError(QStringLiteral("cannot write %1: %2").arg(tmp.file().fileName(), tmp.file().errorString()));
    }
    tmp.file().close();
    replaceFile(tmp.file().fileName(), dest);
    tmp.keep();
    engine::logDebug(QStringLiteral("downloaded %1 to %2").arg(url.toString(), dest));
}

} // namespace core
