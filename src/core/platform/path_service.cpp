/*
 * Resolves per-user folders from Qt's standard locations or from fixed paths. The support and
 * cache getters pass through ensureDirectory, so their callers get a folder that exists or an
 * exception. The temporary folder builds on the cache getter of whichever subclass is in use and
 * adds a privacy check. Downloads and documents are only looked up, not created.
 */
#include "core/platform/path_service.h"

#include "core/errors/app_exception.h"
#include "core/platform/private_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace korvel {

QString ensureDirectory(const QString& path)
{
    // mkpath also succeeds when the folder is already there, so repeated requests are fine.
    if (!QDir().mkpath(path))
        throw AppException::storage(QStringLiteral("Could not create the folder"), path);
    return path;
}

QString PathService::temporaryDirectory() const
{
    const QString folder = QDir(applicationCacheDirectory()).filePath(QStringLiteral("tmp"));
    // Each status other than ready throws, so callers do not get a folder that others might enter.
    if (preparePrivateFolder(folder) != PrivateFolderStatus::ready)
        throw AppException::storage(QStringLiteral("The private temporary folder is not usable"), folder);
    return folder;
}

std::optional<QString> PathService::downloadsDirectory() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return dir.isEmpty() ? std::nullopt : std::optional<QString>(dir);
}

std::optional<QString> PathService::documentsDirectory() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return dir.isEmpty() ? std::nullopt : std::optional<QString>(dir);
}

FixedPathService::FixedPathService(QString supportPath, QString cachePath)
    : m_supportPath(std::move(supportPath))
    , m_cachePath(std::move(cachePath))
{
}

QString FixedPathService::applicationSupportDirectory() const { return ensureDirectory(m_supportPath); }
QString FixedPathService::applicationCacheDirectory() const { return ensureDirectory(m_cachePath); }

QString PlatformPathService::applicationSupportDirectory() const
{
    // Qt builds this path from the organization and application names, so both must be set before
    // the first call.
    return ensureDirectory(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString PlatformPathService::applicationCacheDirectory() const
{
    return ensureDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

std::optional<QString> platformKnownFolder(const QString& id)
{
    // An id other than the roaming one, localAppData included, takes the cache location.
    const auto location = id == QLatin1String(KnownFolder::roamingAppData) ? QStandardPaths::GenericDataLocation
                                                                           : QStandardPaths::GenericCacheLocation;
    const QString dir = QStandardPaths::writableLocation(location);
    return dir.isEmpty() ? std::nullopt : std::optional<QString>(dir);
}

} // namespace korvel
