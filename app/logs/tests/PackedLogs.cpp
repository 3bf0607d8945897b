/*
 * File and archive helpers for the upload tests. decodePacked() reverses what the record carries,
 * from base64url text through the zip archive to a map of entry names and contents, and reports a
 * broken archive as a test failure with an empty map.
 */
#include "PackedLogs.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

namespace logs::testing {

// A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::map<QString, PackedEntry> decodePacked(const QString& packed) {
    const QByteArray bytes = QByteArray::fromBase64(packed.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                           QByteArray::AbortOnBase64DecodingErrors);
    std::map<QString, PackedEntry> out;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from bytes, which therefore
    // has to outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // An archive that opens takes over the source. After a failed open it still belongs to
        // this function.
        if (source) zip_source_free(source);
        ADD_FAILURE() << "not a zip archive";
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray content(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        out[QString::fromUtf8(stat.name)] = PackedEntry{content, int(stat.comp_method)};
    }
    // Closes the archive without writing and frees the source with it.
    zip_discard(archive);
    return out;
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace logs::testing
