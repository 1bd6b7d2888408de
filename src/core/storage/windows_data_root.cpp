/*
 * Decides whether the per-user files live under the current or the legacy company folder, and
 * builds the support and cache paths from that choice. The decision looks only at the roaming
 * folder: an existing pin file wins, then a legacy folder with content, and otherwise the current
 * folder is chosen and pinned. The chosen company then applies to the roaming and the local path
 * alike. The safe variant wraps the same steps and retries with folders from the environment when
 * they throw.
 */
#include "core/storage/windows_data_root.h"

#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/utils/console_line.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace korvel {

namespace {

// False for a missing path or a plain file. A link to a directory counts as non-empty without a
// look inside.
bool isNonEmptyDirectory(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return info.isDir();
    // Hidden and system entries count too, so a folder holding nothing but a dotfile is non-empty.
    // The first entry found settles it.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return it.hasNext();
}

// Creates the current folder if needed and writes the pin into it. Both a failed mkpath and a
// FileSystemException leave as AppException, the type that decideWindowsDataRoot catches.
void writePin(const QString& currentFolder, const QString& company, const QString& product)
{
    if (!QDir().mkpath(currentFolder))
        throw AppException::storage(QStringLiteral("Could not create the folder"), currentFolder);
    Json pin = Json::object();
    pin["product"] = product.toStdString();
    pin["company"] = company.toStdString();
    pin["created_utc"] = toUtcDateTime(SystemClock().now()).toString(Qt::ISODateWithMs).toStdString();
    pin["rule"] = "korvel.data_root.decide";
    const QString path = QDir(currentFolder).filePath(QString::fromLatin1(kDataRootPinFile));
    try {
        writeFileDurably(path, QByteArray::fromStdString(pin.dump()), {0644, false});
    } catch (const FileSystemException& e) {
        throw AppException::storage(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + e.message(), path);
    }
}

} // namespace

QString toString(WindowsDataRoot root)
{
    return root == WindowsDataRoot::current ? QStringLiteral("WindowsDataRoot.current")
                                            : QStringLiteral("WindowsDataRoot.legacy");
}

// The order of the checks matters. Once the pin exists, files that appear in the legacy folder
// later no longer change the answer; without a pin, a filled legacy folder wins and no pin is
// written.
WindowsDataRoot decideWindowsDataRoot(const QString& company, const QString& product, const QString& roamingAppData)
{
    const QString currentFolder = QDir(roamingAppData).filePath(company + QLatin1Char('/') + product);
    const QString legacyFolder =
        QDir(roamingAppData).filePath(QString::fromLatin1(kLegacyCompanyFolder) + QLatin1Char('/') + product);
    // Only the pin's existence matters; its content is never read.
    if (QFileInfo::exists(QDir(currentFolder).filePath(QString::fromLatin1(kDataRootPinFile))))
        return WindowsDataRoot::current;
    if (isNonEmptyDirectory(legacyFolder))
        return WindowsDataRoot::legacy;
    // A failed pin is only logged and the current folder is still used. The next call then finds
    // no pin and checks the legacy folder again.
    try {
        writePin(currentFolder, company, product);
    } catch (const AppException& e) {
        consoleLine(QStringLiteral("[DataRoot] Could not write the pin: ") + e.message());
    }
    return WindowsDataRoot::current;
}

DataRootPathProviderWindows::DataRootPathProviderWindows(QString supportPath, QString cachePath)
    : m_paths(std::move(supportPath), std::move(cachePath))
{
}

QString DataRootPathProviderWindows::applicationSupportDirectory() const
{
    return m_paths.applicationSupportDirectory();
}

QString DataRootPathProviderWindows::applicationCacheDirectory() const { return m_paths.applicationCacheDirectory(); }

std::optional<DataRootInstall> installWindowsDataRoot(const BrandConfig& brand, const KnownFolderLookup& lookup)
{
    const auto names = brand.dataRoot();
    if (!names)
        return std::nullopt;
    const auto roaming = lookup(QString::fromLatin1(KnownFolder::roamingAppData));
    const auto local = lookup(QString::fromLatin1(KnownFolder::localAppData));
    // Leaves before the decision, so no folder or pin is created unless both known folders are
    // there.
    if (!roaming || !local || roaming->isEmpty() || local->isEmpty())
        return std::nullopt;
    const WindowsDataRoot decision = decideWindowsDataRoot(names->company, names->product, *roaming);
    const QString chosenCompany =
        decision == WindowsDataRoot::legacy ? QString::fromLatin1(kLegacyCompanyFolder) : names->company;
    // With the legacy choice, both paths end in the legacy company folder followed by the product;
    // the product name is the same in either case.
    const QString tail = chosenCompany + QLatin1Char('/') + names->product;
    auto paths = std::make_shared<DataRootPathProviderWindows>(QDir(*roaming).filePath(tail), QDir(*local).filePath(tail));
    // The three texts go into one arg call, which fills all places at once, so a percent sign in
    // the display name isn't taken for a placeholder.
    consoleLine(QStringLiteral("[DataRoot] %1: %2 (%3)")
                    .arg(brand.displayName(),
                         decision == WindowsDataRoot::current ? QStringLiteral("current") : QStringLiteral("legacy"),
                         chosenCompany));
    return DataRootInstall{decision, std::move(paths)};
}

std::optional<DataRootInstall> installWindowsDataRootSafely(const BrandConfig& brand, const KnownFolderLookup& lookup)
{
    // Only an exception leads to the environment. A result of none, such as for a brand without a
    // data root, is returned as it is.
    try {
        return installWindowsDataRoot(brand, lookup);
    } catch (...) {
        consoleLine(QStringLiteral("[DataRoot] Known folders failed (") + errorText(std::current_exception())
                    + QStringLiteral("); using the environment"));
    }
    try {
        const QString roaming = qEnvironmentVariable("XDG_DATA_HOME");
        const QString local = qEnvironmentVariable("XDG_CACHE_HOME");
        // Both variables must be set and non-empty; one alone gives none.
        if (roaming.isEmpty() || local.isEmpty())
            return std::nullopt;
        // Stands in for the platform lookup: the roaming id gets the data home, any other id the
        // cache home.
        return installWindowsDataRoot(brand, [&](const QString& id) -> std::optional<QString> {
            return id == QLatin1String(KnownFolder::roamingAppData) ? roaming : local;
        });
    } catch (...) {
        consoleLine(QStringLiteral("[DataRoot] Environment fallback failed (") + errorText(std::current_exception())
                    + QLatin1Char(')'));
        return std::nullopt;
    }
}

} // namespace korvel
