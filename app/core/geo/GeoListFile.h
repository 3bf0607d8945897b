#pragma once

#include <QByteArrayView>
#include <QString>

namespace core {

// Whether bytes read as a geo data file (GeoSite or GeoIP): a protobuf list of at least one
// entry, each a message that opens with its country code. An error page, an empty body or one
// cut short does not.
bool isGeoListFile(QByteArrayView bytes);

// Throws engine::AppError ("the download of <file> is not a GeoSite or GeoIP file") unless the
// file reads as one.
void checkGeoListFile(const QString& path);

} // namespace core
