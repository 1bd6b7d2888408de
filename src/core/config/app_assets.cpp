/*
 * Builds asset paths below one folder per brand, and reads the environment flag that marks a test
 * run.
 */
#include "core/config/app_assets.h"

#include <QProcessEnvironment>

namespace korvel {

// Only a reference is kept, so the brand must outlive this object.
AppAssets::AppAssets(const BrandConfig& brand)
    : m_brand(brand)
{
}

QString AppAssets::folder() const { return QStringLiteral("assets/brands/") + m_brand.id(); }
QString AppAssets::logo() const { return folder() + QStringLiteral("/logo.png"); }
QString AppAssets::logoMark() const { return folder() + m_brand.logoMarkAsset(); }
QString AppAssets::trayIconWindows() const { return folder() + QStringLiteral("/tray_icon_windows.ico"); }

bool isTestRuntime()
{
    // Letter case is ignored, so "TRUE" counts, but "1" does not.
    return qEnvironmentVariable("KORVEL_TEST_RUNTIME").toLower() == QLatin1String("true");
}

} // namespace korvel
