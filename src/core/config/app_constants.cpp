/*
 * Holds the process-wide version and build number, which start as placeholders until init()
 * replaces them. By default init() reads version.json beside the program and falls back to the
 * compiled values; the brand names are instead asked of BrandConfig at each call.
 */
#include "core/config/app_constants.h"

#include "core/config/brand_config.h"
#include "core/config/build_constants.h"
#include "core/utils/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace korvel {

namespace {
const QString kVersionPlaceholder = QStringLiteral("0.0.0");
const QString kBuildNumberPlaceholder = QStringLiteral("0");
QString g_version = kVersionPlaceholder;
QString g_buildNumber = kBuildNumberPlaceholder;
// Tells a version taken by init() from the placeholder, which looks like a real version.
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

PackageInfo AppConstants::packageInfoIn(const QString& programFolder)
{
    QFile file(QDir(programFolder).filePath(QStringLiteral("version.json")));
    // A record is a few dozen bytes; anything large is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return builtPackageInfo();
    const Json record = parseJsonLenient(file.readAll());
    // The type is tested before the value is read, so a record such as {"version": 2} falls back
    // to the compiled information as a whole.
    if (!record.is_object() || !record.contains("version") || !record["version"].is_string())
        return builtPackageInfo();
    const QString version = jsonString(record["version"]).trimmed();
    if (version.isEmpty())
        return builtPackageInfo();
    const QString buildNumber =
        record.contains("build_number") ? jsonString(record["build_number"]).trimmed() : QString();
    // Only the build number falls back here: {"version": " 2.1.0 "} gives "2.1.0" with the
    // compiled build number.
    return {version, buildNumber.isEmpty() ? QString::fromUtf8(build::kBuildNumber) : buildNumber};
}

QCoro::Task<> AppConstants::init(PackageInfoReader reader)
{
    if (!reader)
        reader = []() -> QCoro::Task<PackageInfo> { co_return packageInfoIn(QCoreApplication::applicationDirPath()); };
    std::optional<PackageInfo> info;
    try {
        info = co_await reader();
    } catch (...) {
        co_return;
    }
    // Trimmed again because a reader passed in by the caller need not have done so.
    const QString version = info->version.trimmed();
    if (version.isEmpty())
        co_return;
    // All three values change together after the last early return, so a failed read or blank
    // version leaves the earlier state whole.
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
