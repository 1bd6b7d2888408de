/*
 * Stores a browser's direct file as a download row and carries out its later start, removal or
 * failure by id. The create step takes the row's path and title as given, so saveFolderFor and
 * titleFor have to be asked before it. Settings and preset are read at each call, so a change made
 * by the user counts from the next call on.
 */
#include "features/download_submission/data/direct_file_submission.h"

#include "core/errors/app_exception.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/output_metadata_policy.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/domain/runtime/start_now_requests.h"
#include "features/download_submission/data/browser_save_folder.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/library/domain/home_library_services.h"
#include "features/settings/domain/settings_store.h"

#include <stdexcept>

namespace korvel {

namespace {

// Video leaves the switch and shares the last return, so a value outside the listed ones is also
// taken as video.
MediaType mediaTypeOf(browser::DirectMediaType type) {
    switch (type) {
    case browser::DirectMediaType::image:
        return MediaType::image;
    case browser::DirectMediaType::subtitle:
        return MediaType::subtitle;
    case browser::DirectMediaType::audio:
        return MediaType::audio;
    case browser::DirectMediaType::video:
        break;
    }
    return MediaType::video;
}

} // namespace

DirectFileSubmission::DirectFileSubmission(Deps deps, DownloadPathSuggestionService paths)
    : m_deps(std::move(deps))
    , m_paths(std::move(paths)) {
    // The methods use these pointers without testing them, so a missing one has to stop the
    // construction.
    if (!m_deps.submitter || !m_deps.repository || !m_deps.removals || !m_deps.startNow || !m_deps.settings)
        throw std::invalid_argument(
            "DirectFileSubmission needs its submitter, repository, removals, start-now and preset location");
}

QCoro::Task<QString> DirectFileSubmission::saveFolderFor(QString platform,
                                                         std::optional<browser::DirectMediaType> mediaType) {
    // A known type gets the folder suggested for its platform and type; a file of unknown type
    // goes to one common folder, whatever its platform.
    const QString subfolder =
        mediaType ? DownloadPathSuggestionService::suggestSubdirectory(VideoPlatformX::fromDbString(platform),
                                                                       mediaTypeOf(*mediaType))
                  : QStringLiteral("Browser Downloads");
    // The preset's location is only a base: browserSaveFolder passes it over when there is a
    // library, and falls back to the submitter's base folder when it is absent or blank.
    return browserSaveFolder(m_deps.submitter, m_paths, subfolder, m_deps.settings->activePreset().activePreset.saveLocation);
}

// A file of unknown type is titled by the rules for video, though saveFolderFor gives it a folder
// of its own.
QString DirectFileSubmission::titleFor(std::optional<browser::DirectMediaType> mediaType, QString platform,
                                       QString title) const {
    return DownloadOutputMetadataPolicy::resolveTitle(mediaType ? mediaTypeOf(*mediaType) : MediaType::video,
                                                      platform, title);
}

QCoro::Task<Result<qint64>> DirectFileSubmission::create(browser::DirectFileRow row) {
    NewDownload download;
    download.url = row.url;
    download.filename = row.filename;
    download.savePath = row.savePath;
    download.platform = row.platform;
    download.downloadMethod = row.oneShotPost ? DownloadMethod::directPostOnce : DownloadMethod::direct;
    download.title = row.title;
    download.sourceUrl = row.sourceUrl;
    // The same question decides the folder in browserSaveFolder, so a file saved into the library
    // is also filed there, in the default collection. Without a library the filing stays unset.
    if (const std::shared_ptr<HomeLibraryServices> library = m_deps.submitter->library())
        download.libraryFiling = LibraryFiling{.collectionId = library->defaultCollectionId()};
    const Result<DownloadEntity> created = co_await m_deps.repository->createDownload(std::move(download));
    // The repository's own exception is passed on, so the caller sees the cause and not a general
    // failure.
    if (created.isFailure())
        co_return Result<qint64>::failure(created.exceptionOrNull());
    co_return Result<qint64>::success(created.dataOrThrow().id);
}

// Hands on the removals' task as it is, so their answer reaches the caller unchanged.
QCoro::Task<bool> DirectFileSubmission::remove(qint64 id) {
    return m_deps.removals->remove(id, false);
}

bool DirectFileSubmission::autoStart() const {
    return m_deps.submitter->currentSettings().autoStartDownloads;
}

QCoro::Task<Result<std::monostate>> DirectFileSubmission::start(qint64 id) {
    const StartNowOutcome outcome = co_await m_deps.startNow->start(id);
    // Waiting for a slot is a start: the queue takes the row when one frees.
    if (outcome == StartNowOutcome::refused)
        co_return Result<std::monostate>::failure(
            AppException::download(QStringLiteral("The download could not be started."), {}));
    co_return Result<std::monostate>::success({});
}

// The error is turned into readable text with the submitter's translations before it is stored, so
// the row keeps a message and not the exception.
QCoro::Task<> DirectFileSubmission::fail(qint64 id, std::exception_ptr error) {
    co_await m_deps.repository->failDownload(id, AppExceptionX::readableMessage(error, m_deps.submitter->translations()));
}

} // namespace korvel
