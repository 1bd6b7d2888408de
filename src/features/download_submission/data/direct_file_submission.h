#pragma once

#include "features/browser/data/direct_file_downloads.h"
#include "features/download_runtime/domain/runtime/download_path_suggestion_service.h"

#include <memory>

namespace korvel {

class DownloadRemovals;
class DownloadRepository;
class DownloadSubmitter;
class SettingsStore;
class StartNowRequests;

// A direct file of the companion browser as the downloads take it: saved
// where the user's downloads go, one pending native row, started through
// the queue's start-now.
class DirectFileSubmission final : public browser::DirectFileDownloads {
public:
    struct Deps {
        std::shared_ptr<DownloadSubmitter> submitter;
        std::shared_ptr<DownloadRepository> repository;
        std::shared_ptr<DownloadRemovals> removals;
        std::shared_ptr<StartNowRequests> startNow;
        // The settings held for the process: the active preset's own save
        // location as it stands, which may be none.
        std::shared_ptr<const SettingsStore> settings;
    };

    DirectFileSubmission(Deps deps, DownloadPathSuggestionService paths);

    QCoro::Task<QString> saveFolderFor(QString platform, std::optional<browser::DirectMediaType> mediaType) override;
    QString titleFor(std::optional<browser::DirectMediaType> mediaType, QString platform,
                     QString title) const override;
    QCoro::Task<Result<qint64>> create(browser::DirectFileRow row) override;
    QCoro::Task<bool> remove(qint64 id) override;
    bool autoStart() const override;
    QCoro::Task<Result<std::monostate>> start(qint64 id) override;
    QCoro::Task<> fail(qint64 id, std::exception_ptr error) override;

private:
    Deps m_deps;
    DownloadPathSuggestionService m_paths;
};

} // namespace korvel
