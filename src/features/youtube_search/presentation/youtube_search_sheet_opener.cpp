/*
 * Builds a search sheet from the application's current services, ties its rows to the download
 * list, and runs it as a dialog. showYouTubeSearchSheet fills the model's dependencies,
 * followDownloads connects the rows to downloads, progress and extraction, and runSheet then owns
 * the model until the dialog ends. The connections use the model as their context or are removed
 * when it is destroyed, so none outlives the sheet.
 */
#include "features/youtube_search/presentation/youtube_search_sheet_opener.h"

#include "core/l10n/app_localizations.h"
#include "features/youtube_search/presentation/result_description.h"
#include "core/platform/clock.h"
#include "core/utils/format/formatters.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "features/youtube_search/presentation/creator_search_notifiers.h"
#include "features/youtube_search/presentation/tiktok_author_search_notifier_factory.h"
#include "features/youtube_search/presentation/youtube_search_notifier_factory.h"
#include "features/youtube_search/presentation/youtube_search_sheet_model.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The rows follow the download list: a new revision or a change of the
// staged deletions rebuilds the index once, a progress tick touches only the
// rows with a matched download, and the URL field's extraction marks its row.
void followDownloads(const YouTubeSearchSheetSources& sources, YouTubeSearchSheetModel& model,
                     const SearchResultDownloadActions& actions) {
    const std::shared_ptr<DownloadsNotifier> downloads = sources.downloads();
    const std::shared_ptr<DownloadProgressRegistry> progress = sources.progress();
    const std::shared_ptr<ExtractionNotifier> extraction = sources.extraction();
    // A plain pointer into the model, valid because the callbacks below stop with the model or
    // check that it is alive.
    YouTubeResultListModel* rows = &model.resultList();
    rows->setSnapshots([progress](qint64 id) { return progress->snapshotFor(id); });
    struct Seen {
        std::optional<quint64> revision;
        QSet<qint64> staged;
    };
    // Shared, because reindex is copied into each connection and the copies must remember the same
    // last index. The revision starts empty, so the first call never returns early.
    auto seen = std::make_shared<Seen>();
    const auto reindex = [downloads, rows, seen, staged = actions.stagedDeletions] {
        const DownloadsState& state = downloads->state();
        QSet<qint64> hidden = staged ? staged() : QSet<qint64>();
        // With revision 7 indexed, another signal at revision 7 and the same staged ids stops
        // here; staging one more id rebuilds although the revision is still 7.
        if (seen->revision == state.downloadsRevision && seen->staged == hidden)
            return;
        seen->revision = state.downloadsRevision;
        // Copied before hidden is moved away below.
        seen->staged = hidden;
        rows->setDownloads(state.downloads, std::move(hidden));
    };
    reindex();
    QObject::connect(downloads.get(), &StateNotifierBase::stateChanged, &model, reindex);
    if (actions.watchStagedDeletions)
        actions.watchStagedDeletions(&model, reindex);
    const auto extracting = [extraction, rows] {
        const ExtractionState& state = extraction->state();
        // Passing nullopt when no extraction runs takes the mark off the row.
        rows->setExtracting(state.isExtracting ? state.requestUrl : std::nullopt);
    };
    extracting();
    QObject::connect(extraction.get(), &StateNotifierBase::stateChanged, &model, extracting);
    // The progress listener is no Qt connection and does not end with the model by itself, hence
    // this guard and the removal on destroyed.
    QPointer<YouTubeSearchSheetModel> alive(&model);
    const int token = progress->addListener([alive, rows] {
        if (alive)
            rows->refreshProgress();
    });
    QObject::connect(&model, &QObject::destroyed, [progress, token] { progress->removeListener(token); });
}

// The model is taken by value so that the coroutine's frame owns it while the dialog, given just a
// raw pointer, is running.
QCoro::Task<> runSheet(QPointer<QObject> view, DialogModelPtr<YouTubeSearchSheetModel> model) {
    auto running = runDialogFrom(std::move(view), QUrl(u"qrc:/qt/qml/Korvel/YouTubeSearch/YouTubeSearchSheet.qml"_s),
                                 model.get());
    co_await std::move(running);
}

} // namespace

// Not a coroutine itself: sources is read before the task is returned, so the reference need not
// outlive the call.
QCoro::Task<> showYouTubeSearchSheet(const YouTubeSearchSheetSources& sources, QPointer<QObject> view, QString text,
                                     SearchSheetCallbacks callbacks, SearchResultDownloadActions actions,
                                     std::optional<SearchSheetFollowing> following) {
    YouTubeSearchSheetModel::Deps deps;
    // Created for this sheet, which disposes them at its end; the suggestions and recent terms
    // below are shared and are not disposed.
    deps.youtube = sources.youtube()->create();
    deps.tiktok = sources.tiktok()->create();
    deps.instagram = std::make_shared<InstagramAuthorSearchNotifier>();
    deps.autocomplete = sources.autocomplete();
    deps.recent = sources.recent();
    deps.describe = describeResultWith(sources.clock());
    deps.tr = [](const QString& key) { return AppLocalizations::tr(key); };
    deps.callbacks = std::move(callbacks);
    // Copied, not moved, as followDownloads needs the actions again.
    deps.actions = actions;
    if (following) {
        deps.follow = std::move(following->follow);
        deps.followed = std::move(following->followed);
    }
    DialogModelPtr<YouTubeSearchSheetModel> model(new YouTubeSearchSheetModel(std::move(text), std::move(deps)));
    // Done before the model is moved into runSheet, so the rows know their downloads when the
    // dialog opens.
    followDownloads(sources, *model, actions);
    return runSheet(std::move(view), std::move(model));
}

} // namespace korvel
