#pragma once

#include <QString>

namespace core {

// The geo files in the application support directory.
struct GeoFilePaths {
    QString geosite;            // geosite.dat
    QString geoip;              // geoip.dat
    QString geositeSimplified;  // geosite_simplified.dat
    QString geoipSimplified;    // geoip_simplified.dat

    bool operator==(const GeoFilePaths&) const = default;
};

GeoFilePaths geoFilePathsIn(const QString& supportDirectory);

} // namespace core
