/*
 * Picks default download folders by trying Downloads first and Documents next. The first-launch
 * path creates the branded folder and throws when neither place works, while the picker path just
 * composes a name. A failed lookup of Downloads is logged and treated like a missing folder, so it
 * does not stop the fallback.
 */
#include "core/storage/brand_download_path_resolver.h"

#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"

#include <QDir>

namespace korvel {

// Both arguments are kept as references and must outlive the resolver.
BrandDownloadPathResolver::BrandDownloadPathResolver(const BrandConfig& brand, const PathService& paths)
    : m_brand(brand)
    , m_paths(paths)
{
}

QString BrandDownloadPathResolver::platformDefaultFolder() const
{
    try {
        if (const auto downloads = m_paths.downloadsDirectory())
            return *downloads;
    } catch (...) {
        appLogger().debug(QStringLiteral("[BrandDownloadPathResolver] getDownloadsDirectory: ")
                          + errorText(std::current_exception()));
    }
    return m_paths.documentsDirectory().value_or(QDir::homePath());
}

QString BrandDownloadPathResolver::ensureSubfolder(const QString& parent, const QString& name) const
{
    const QString path = QDir(parent).filePath(name);
    QDir().mkpath(path);
    // This check decides, not the result of mkpath(): a folder that already exists passes, while a
    // plain file of that name makes the call throw.
    if (!QFileInfo(path).isDir())
        throw AppException::storage(QStringLiteral("Directory was not created"), path);
    return path;
}

QString BrandDownloadPathResolver::resolveFirstLaunchDefault() const
{
    const auto subfolder = m_brand.firstLaunchDownloadSubfolder();
    // Without a branded sub-folder the system folder is returned as it is, neither created nor
    // checked.
    if (!subfolder)
        return platformDefaultFolder();
    try {
        if (const auto downloads = m_paths.downloadsDirectory()) {
            // The inner handler gives a failed creation its own log text; both handlers then go on
            // to Documents.
            try {
                return ensureSubfolder(*downloads, *subfolder);
            } catch (...) {
                appLogger().debug(QStringLiteral("[BrandDownloadPathResolver] could not create branded Downloads: ")
                                  + errorText(std::current_exception()));
            }
        }
    } catch (...) {
        appLogger().debug(QStringLiteral("[BrandDownloadPathResolver] getDownloadsDirectory: ")
                          + errorText(std::current_exception()));
    }
    try {
        const auto documents = m_paths.documentsDirectory();
        // Thrown inside the try block, so a missing Documents folder is logged and reported with
        // the same final exception as a failed creation.
        if (!documents)
            throw AppException::storage(QStringLiteral("No Documents folder"));
        return ensureSubfolder(*documents, *subfolder);
    } catch (...) {
        appLogger().error(QStringLiteral("[BrandDownloadPathResolver] could not create a default download folder"),
                          LogError(std::current_exception()));
        throw AppException::storage(QStringLiteral("Could not create a default download folder in Downloads or Documents"));
    }
}

QString BrandDownloadPathResolver::resolvePickerDefault() const
{
    const QString base = platformDefaultFolder();
    if (!m_brand.picksInsideProductFolder())
        return base;
    // Uses the display name, not the first-launch sub-folder name, so the two defaults can differ.
    return QDir(base).filePath(m_brand.displayName());
}

} // namespace korvel
