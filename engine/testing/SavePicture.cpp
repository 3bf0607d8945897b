#include "SavePicture.h"

#include <QPixmap>
#include <QString>

#include <cstdio>

namespace engine::testing {

bool savePicture(const QPixmap& picture, const QString& file) {
    if (picture.save(file)) return true;
    std::fprintf(stderr, "could not write %s\n", file.toLocal8Bit().constData());
    return false;
}

} // namespace engine::testing
