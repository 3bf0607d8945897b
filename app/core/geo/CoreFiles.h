#pragma once

namespace core {

class GeoDataService;
class WintunInstaller;

// The start-up step: starts the driver check and the geo download (when a file is missing)
// side by side without waiting, and arms the weekly geo refresh.
void prepareCoreFiles(WintunInstaller& wintun, GeoDataService& geoData);

} // namespace core
