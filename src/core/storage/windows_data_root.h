#pragma once

#include "core/config/brand_config.h"
#include "core/platform/path_service.h"

#include <QString>
#include <memory>
#include <optional>

namespace korvel {

// Which company folder holds the per-user files. On Linux the roaming
// folder is the XDG data home and the local one the XDG cache home.
enum class WindowsDataRoot { current, legacy };
QString toString(WindowsDataRoot root); // "WindowsDataRoot.current"

inline constexpr const char* kLegacyCompanyFolder = "Caldrevin";
inline constexpr const char* kDataRootPinFile = ".data-root";

// Chooses current or legacy; pins the current folder the first time it is chosen.
WindowsDataRoot decideWindowsDataRoot(const QString& company, const QString& product, const QString& roamingAppData);

// Support and cache folders under the chosen company folder.
class DataRootPathProviderWindows final : public PathService {
public:
    DataRootPathProviderWindows(QString supportPath, QString cachePath);
    QString applicationSupportDirectory() const override;
    QString applicationCacheDirectory() const override;

private:
    FixedPathService m_paths;
};

struct DataRootInstall {
    WindowsDataRoot decision;
    std::shared_ptr<PathService> paths;
};

// None when the brand has no data root or a known folder is unavailable;
// errors of the lookup or of the decision are passed on.
std::optional<DataRootInstall> installWindowsDataRoot(const BrandConfig& brand,
                                                      const KnownFolderLookup& lookup = platformKnownFolder);
// As above with the platform's lookup, falling back to the environment; never fails.
std::optional<DataRootInstall> installWindowsDataRootSafely(const BrandConfig& brand,
                                                            const KnownFolderLookup& lookup = platformKnownFolder);

} // namespace korvel
