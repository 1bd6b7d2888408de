#pragma once

#include "core/config/brand_config.h"

#include <QString>

namespace korvel {

// Asset paths of the brand, relative to the application's asset root.
class AppAssets {
public:
    explicit AppAssets(const BrandConfig& brand);
    QString folder() const;
    QString logo() const;
    QString logoMark() const;
    QString trayIconWindows() const;

private:
    const BrandConfig& m_brand;
};

// Compile-time switches.
namespace FeatureFlags {
inline constexpr bool dunvaleDownloadStatusPreview = false;
}

// True when the UI test runner's environment flag is set to "true".
bool isTestRuntime();

} // namespace korvel
