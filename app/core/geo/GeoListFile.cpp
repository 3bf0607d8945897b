#include "GeoListFile.h"

#include "AppError.h"

#include <QFile>

#include <cstdint>
#include <optional>

namespace core {

namespace {

// A length-delimited field 1: the wire tag of both lists' entries and of an entry's country code.
constexpr std::uint8_t kFieldOneBytes = 0x0a;

std::optional<std::uint64_t> readVarint(QByteArrayView bytes, qsizetype& at) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<std::uint8_t>(bytes[at++]);
        value |= std::uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

// At `at`, a field-1 length-delimited value that ends within end: its length, and `at` past its tag.
std::optional<qsizetype> fieldOne(QByteArrayView bytes, qsizetype& at, qsizetype end) {
    if (at >= end || static_cast<std::uint8_t>(bytes[at]) != kFieldOneBytes) return std::nullopt;
    ++at;
    const std::optional<std::uint64_t> length = readVarint(bytes, at);
    if (!length || at > end || *length > std::uint64_t(end - at)) return std::nullopt;
    return static_cast<qsizetype>(*length);
}

} // namespace

bool isGeoListFile(QByteArrayView bytes) {
    qsizetype at = 0;
    bool any = false;
    while (at < bytes.size()) {
        const std::optional<qsizetype> entry = fieldOne(bytes, at, bytes.size());
        if (!entry) return false;
        const qsizetype entryEnd = at + *entry;
        qsizetype inner = at;
        const std::optional<qsizetype> code = fieldOne(bytes, inner, entryEnd);
        if (!code || *code == 0) return false;
        at = entryEnd;
        any = true;
    }
    return any;
}

void checkGeoListFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw engine::AppError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // Mapped, not read: a GeoSite file is tens of megabytes.
    const qint64 size = file.size();
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !data) throw engine::AppError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    if (!isGeoListFile(QByteArrayView(data, data ? size : 0)))
        throw engine::AppError(QStringLiteral("the download of %1 is not a GeoSite or GeoIP file").arg(path));
}

} // namespace core
