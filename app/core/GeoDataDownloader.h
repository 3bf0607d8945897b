#pragma once

#include <QCoroTask>

namespace core {

// Fetches the full geo files and has the core make the simplified ones.
class GeoDataDownloader {
public:
    virtual ~GeoDataDownloader() = default;
    virtual QCoro::Task<> downloadGeo() = 0;
};

} // namespace core
