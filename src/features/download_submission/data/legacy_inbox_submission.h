#pragma once

#include "features/browser/data/legacy_inbox_downloads.h"
#include "features/download_runtime/domain/runtime/download_path_suggestion_service.h"
#include "features/download_submission/data/browser_handoff_services.h"

#include <memory>

namespace korvel {

class DownloadRemovals;
class DownloadRepository;
namespace browser {
class BrowserDirectRequestVault;
}

// The row a flat request's start made, as keeping its request needs it.
class LegacyStartedRows {
public:
    virtual ~LegacyStartedRows() = default;
    // False once the row is gone, completed or cancelled.
    virtual QCoro::Task<bool> stillToRun(qint64 id) = 0;
    virtual QCoro::Task<> remove(qint64 id) = 0;
};

// The rows in the downloads store, taken back through the removals.
class StoreLegacyRows final : public LegacyStartedRows {
public:
    StoreLegacyRows(std::shared_ptr<DownloadRepository> repository, std::shared_ptr<DownloadRemovals> removals);
    QCoro::Task<bool> stillToRun(qint64 id) override;
    QCoro::Task<> remove(qint64 id) override;

private:
    std::shared_ptr<DownloadRepository> m_repository;
    std::shared_ptr<DownloadRemovals> m_removals;
};

// A flat request of an older companion as the downloads take it: its page
// context recorded for the engines, its target extracted and its first
// quality started under the active preset's defaults, its request kept for
// retries; or its browser POST replayed once.
class LegacyInboxSubmission final : public browser::LegacyInboxDownloads,
                                    public std::enable_shared_from_this<LegacyInboxSubmission> {
public:
    struct Deps {
        BrowserHandoffServices services;
        std::shared_ptr<browser::BrowserDirectRequestVault> requests;
        std::shared_ptr<LegacyStartedRows> rows;
        QString logPrefix;
    };

    LegacyInboxSubmission(Deps deps, DownloadPathSuggestionService paths);

    QCoro::Task<> start(browser::LegacyInboxDownload download) override;

private:
    QCoro::Task<> extractAndDownload(browser::LegacyInboxDownload download, std::optional<QString> cookieFile);
    QCoro::Task<> startOneShot(browser::LegacyInboxDownload download);
    QCoro::Task<> keepRequestForRetries(const browser::LegacyInboxDownload& download, qint64 rowId, bool autoStart);
    void warn(const QString& text) const;
    QCoro::Task<QString> saveFolderFor(const VideoInfo& info, const Quality& quality, std::optional<QString> base);

    Deps m_deps;
    DownloadPathSuggestionService m_paths;
};

} // namespace korvel
