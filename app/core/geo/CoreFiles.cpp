/*
 * Launches the start-up file work as detached coroutines, then the refresh schedule.
 */
#include "CoreFiles.h"

#include "Detach.h"
#include "GeoDataService.h"
#include "WintunInstaller.h"

namespace core {

void prepareCoreFiles(WintunInstaller& wintun, GeoDataService& geoData) {
    engine::detach(wintun.ensureWintun(), QStringLiteral("ensureWintun"));
    // Wrapped in downloadInBackground so that an AppError reaches the failure reporter.
    engine::detach(geoData.downloadInBackground(geoData.makeGeoDataAvailable()), QStringLiteral("makeGeoDataAvailable"));
    geoData.scheduleGeoUpdates();
}

} // namespace core
