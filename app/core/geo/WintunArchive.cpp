#include "WintunArchive.h"

#include "AppError.h"
#include "FileReplace.h"
#include "PrivateFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace core {

namespace {

struct CloseArchive {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct CloseEntry {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using ArchiveHandle = std::unique_ptr<zip_t, CloseArchive>;
using EntryHandle = std::unique_ptr<zip_file_t, CloseEntry>;

constexpr std::array kArchitectures{"amd64", "arm", "arm64", "x86"};

QString libraryEntry(const QString& architecture) {
    return QStringLiteral("wintun/bin/%1/wintun.dll").arg(architecture);
}

bool isUnsafeEntryName(const QString& name) {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/'))) return true;
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':')) return true; // a drive letter
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

QString archiveError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

void extractEntry(zip_t* archive, zip_uint64_t index, const QString& target) {
    EntryHandle entry(zip_fopen_index(archive, index, 0));
    if (!entry) throw engine::AppError(QStringLiteral("cannot read the Wintun archive: ") + archiveError(archive));

    engine::makePrivateFolder(QFileInfo(target).absolutePath());
    const QString tmpPath = target + QStringLiteral(".tmp.") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QFile tmp(tmpPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly, engine::kPrivateFileRights)) {
        throw engine::AppError(QStringLiteral("cannot create %1: %2").arg(tmpPath, tmp.errorString()));
    }
    try {
        std::array<char, 64 * 1024> buffer{};
        for (;;) {
            const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (read < 0) {
                throw engine::AppError(QStringLiteral("cannot read the Wintun archive: ") +
                                       QString::fromUtf8(zip_file_strerror(entry.get())));
            }
            if (read == 0) break;
            if (tmp.write(buffer.data(), read) != read) {
                throw engine::AppError(QStringLiteral("cannot write %1: %2").arg(tmpPath, tmp.errorString()));
            }
        }
        if (!tmp.flush()) throw engine::AppError(QStringLiteral("cannot write %1: %2").arg(tmpPath, tmp.errorString()));
        tmp.close();
        replaceFile(tmpPath, target);
    } catch (...) {
        tmp.close();
        removeFileQuietly(tmpPath);
        throw;
    }
}

} // namespace

void verifySha256(const QString& file, const QString& expectedHex) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        throw engine::AppError(QStringLiteral("cannot read %1: %2").arg(file, input.errorString()));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&input)) {
        throw engine::AppError(QStringLiteral("cannot read %1: %2").arg(file, input.errorString()));
    }
    const QString actual = QString::fromLatin1(hash.result().toHex());
    if (actual.compare(expectedHex.trimmed(), Qt::CaseInsensitive) != 0) {
        throw engine::AppError(QStringLiteral("checksum mismatch"));
    }
}

void extractWintunLibraries(const QString& zipFile, const QString& destination, const QString& architecture) {
    int openError = 0;
    ArchiveHandle archive(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw engine::AppError(QStringLiteral("cannot open the Wintun archive: ") + reason);
    }

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<std::pair<zip_uint64_t, QString>> wanted;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName) throw engine::AppError(QStringLiteral("cannot read the Wintun archive: ") + archiveError(archive.get()));
        const QString name = QString::fromUtf8(rawName);
        if (isUnsafeEntryName(name)) {
            throw engine::AppError(QStringLiteral("unsafe entry in the Wintun archive: ") + name);
        }
        for (const char* known : kArchitectures) {
            if (name == libraryEntry(QLatin1String(known))) wanted.emplace_back(index, name);
        }
    }
    const bool hasOwn = std::any_of(wanted.begin(), wanted.end(),
                                    [&](const auto& entry) { return entry.second == libraryEntry(architecture); });
    if (!hasOwn) {
        throw engine::AppError(QStringLiteral("the Wintun archive has no library for ") + architecture);
    }

    const QDir target(destination);
    for (const auto& [index, name] : wanted) extractEntry(archive.get(), index, target.filePath(name));
}

} // namespace core
