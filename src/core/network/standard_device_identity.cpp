/*
 * Fills a DeviceIdentity from the current brand, the system name and the application version, and
 * adds two functions that work out fingerprints on demand.
 */
#include "core/network/standard_device_identity.h"

#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/network/hardware_fingerprint_service.h"

#include <QSysInfo>

namespace korvel {

DeviceIdentity standardDeviceIdentity()
{
    DeviceIdentity identity;
    identity.brand = BrandConfig::current().id();
    identity.osVersion = QSysInfo::prettyProductName();
    identity.appVersion = AppConstants::version();
    // Nothing is computed until the function is called. It captures its own copy of the brand, so
    // it does not depend on this local record.
    identity.currentFingerprint = [brand = identity.brand] { return HardwareFingerprintService::generateFingerprint(brand); };
    identity.hashedLegacyFingerprint = [osVersion = identity.osVersion] {
        return HardwareFingerprintService::generateHashedLegacyFingerprint(osVersion);
    };
    return identity;
}

} // namespace korvel
