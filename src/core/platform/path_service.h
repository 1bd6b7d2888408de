#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// Where per-user files live. The support and cache folders are created on
// each request when missing; a failure to create one throws AppException::storage.
// The temporary folder is "tmp" in the cache folder, 0700: scratch files and
// download workspaces never go to the shared temporary folder, where another
// user could take a name first or look inside.
class PathService {
public:
    virtual ~PathService() = default;
    virtual QString applicationSupportDirectory() const = 0;
    virtual QString applicationCacheDirectory() const = 0;
    virtual QString temporaryDirectory() const;
    virtual std::optional<QString> downloadsDirectory() const;
    virtual std::optional<QString> documentsDirectory() const;
};

// Folders under a fixed support and cache path.
class FixedPathService final : public PathService {
public:
    FixedPathService(QString supportPath, QString cachePath);
    QString applicationSupportDirectory() const override;
    QString applicationCacheDirectory() const override;

    const QString& supportPath() const { return m_supportPath; }
    const QString& cachePath() const { return m_cachePath; }

private:
    QString m_supportPath;
    QString m_cachePath;
};

// The platform's own folders for this application, used when no data root is installed.
class PlatformPathService final : public PathService {
public:
    QString applicationSupportDirectory() const override;
    QString applicationCacheDirectory() const override;
};

// Known per-user folders. The identifiers are the ones the system names its
// roaming (data) and local (cache) application folders by.
namespace KnownFolder {
inline constexpr const char* roamingAppData = "{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}";
inline constexpr const char* localAppData = "{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}";
} // namespace KnownFolder

// Maps a known-folder identifier to a path, none when unavailable; may throw.
using KnownFolderLookup = std::function<std::optional<QString>(const QString& id)>;

// XDG data home for the roaming folder, XDG cache home for the local one.
std::optional<QString> platformKnownFolder(const QString& id);

// Creates the folder with its parents; throws AppException::storage on failure.
QString ensureDirectory(const QString& path);

} // namespace korvel
