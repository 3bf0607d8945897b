#include "FileDamage.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace engine::testing {

void overwriteWithNoise(const QString& path, qint64 offset, qint64 length, std::uint32_t seed) {
    std::mt19937 noise(seed);
    QByteArray bytes(length, Qt::Uninitialized);
    for (char& byte : bytes) byte = static_cast<char>(noise() & 0xff);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), length);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

} // namespace engine::testing
