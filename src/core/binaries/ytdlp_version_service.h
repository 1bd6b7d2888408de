#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

class ManagedToolsManifest;

// Which yt-dlp the catalog offers and whether it is newer than an installed one.
// Its catalog runs without saved or embedded copies.
class YtDlpVersionService final {
public:
    explicit YtDlpVersionService(std::shared_ptr<ManagedToolsManifest> liveCatalog);

    QCoro::Task<std::optional<QString>> fetchLatestVersion();
    QCoro::Task<bool> isUpdateAvailable(QString installed);
    static bool isNewerVersion(const QString& candidate, const QString& reference);

private:
    std::shared_ptr<ManagedToolsManifest> m_catalog;
};

} // namespace korvel
