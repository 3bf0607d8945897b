#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace core {

// Fetches url with a plain GET and puts the body at dest. The body goes to a temporary file
// beside dest first, so a failed or cut-off transfer leaves any previous dest untouched.
// Fails with "download failed: <status>" for any status but 200, or with the network's reason.
QCoro::Task<> downloadToFile(QUrl url, QString dest);

// Removes the temporary files that downloads to dest left when the program ended during them.
// Only while no download to dest runs: at start, before the first one.
void removeLeftoverDownloads(const QString& dest);

} // namespace core
