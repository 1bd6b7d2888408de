/*
 * Settles the save folder by asking the submitter for a library first, so a base given by the
 * caller counts only when there is none.
 */
#include "features/download_submission/data/browser_save_folder.h"

#include "core/errors/app_exception.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/library/domain/home_library_services.h"
#include "features/media_types/domain/vault_download_paths.h"

namespace korvel {

QCoro::Task<QString> browserSaveFolder(std::shared_ptr<DownloadSubmitter> submitter,
                                       DownloadPathSuggestionService paths, QString subfolder,
                                       std::optional<QString> base) {
    if (const std::shared_ptr<HomeLibraryServices> library = submitter->library()) {
        const bool confirmed = co_await library->isRootConfirmed();
        // The exception leaves the task before a destination is asked for, so an unconfirmed root
        // yields no folder.
        if (!confirmed)
            throw AppException::download(QStringLiteral("Confirm the Library Root in Dunvale before downloading"), {},
                                         Json("library_root_confirmation_required"));
        co_return co_await library->downloadDestination();
    }
    // A base of blanks counts as none: two spaces trim to nothing and the submitter's base folder
    // is used.
    const QString given = base.value_or(QString()).trimmed();
    const QString folder = given.isEmpty() ? submitter->baseFolder() : given;
    co_return co_await paths.resolveAndCreate(folder, subfolder, submitter->currentSettings().usePlatformSubfolders);
}

// An absent location does not equal the marker, so it comes back absent as it went in.
std::optional<QString> withoutVaultMarker(std::optional<QString> location) {
    if (location == QString(VaultDownloadDestination::kMarker))
        return std::nullopt;
    return location;
}

} // namespace korvel
