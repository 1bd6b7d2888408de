#pragma once

#include "features/settings/domain/platform_quality_preference.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The writes of a download that only the settings screens' notifiers can
// make with their full effect: a platform choice the preferences view lists,
// and the download folder setting with its saved notice and take-back.
class SettingsScreenWrites {
public:
    virtual ~SettingsScreenWrites() = default;

    virtual QCoro::Task<void> savePlatformPreference(PlatformQualityPreference choice) = 0;
    // False when the store refused the folder; the previous one stays.
    virtual QCoro::Task<bool> saveDownloadFolder(QString folder) = 0;
};

} // namespace korvel
