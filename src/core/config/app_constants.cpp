#include "core/config/app_constants.h"

#include "core/config/brand_config.h"
#include "core/config/build_constants.h"

namespace korvel {

namespace {
const QString kVersionPlaceholder = QStringLiteral("0.0.0");
const QString kBuildNumberPlaceholder = QStringLiteral("0");
QString g_version = kVersionPlaceholder;
QString g_buildNumber = kBuildNumberPlaceholder;
bool g_known = false;
} // namespace

QString AppConstants::appName() { return BrandConfig::current().displayName(); }
QString AppConstants::databaseName() { return BrandConfig::current().databaseName(); }
QString AppConstants::version() { return g_version; }
QString AppConstants::buildNumber() { return g_buildNumber; }
bool AppConstants::installedVersionKnown() { return g_known; }
QString AppConstants::platform() { return QStringLiteral("linux"); }

PackageInfo AppConstants::builtPackageInfo()
{
    return {QString::fromUtf8(build::kVersion), QString::fromUtf8(build::kBuildNumber)};
}

QCoro::Task<> AppConstants::init(PackageInfoReader reader)
{
    if (!reader)
        reader = []() -> QCoro::Task<PackageInfo> { co_return builtPackageInfo(); };
    std::optional<PackageInfo> info;
    try {
        info = co_await reader();
    } catch (...) {
        co_return;
    }
    const QString version = info->version.trimmed();
    if (version.isEmpty())
        co_return;
    g_version = version;
    g_buildNumber = info->buildNumber.trimmed();
    g_known = true;
}

void AppConstants::resetForTesting()
{
    g_version = kVersionPlaceholder;
    g_buildNumber = kBuildNumberPlaceholder;
    g_known = false;
}

} // namespace korvel
