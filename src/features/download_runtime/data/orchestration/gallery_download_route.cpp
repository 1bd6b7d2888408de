/*
 * Runs gallery downloads for rows that carry a stored plan. start claims the row and detaches a
 * monitor, whose runAndSettle reuses finished outputs, runs the engine for the rest and settles
 * the row as completed, failed or cancelled, or replaces it with one row per file. The plan stored
 * with the row is the memory between runs: it collects a receipt per published file and is
 * narrowed to the items still missing. The repository's in-flight sets and the latches in
 * m_monitors tie this to pausing. A pause marks the id, cancels the engine, waits for the
 * monitor's latch and then writes the paused state itself.
 */
#include "features/download_runtime/data/orchestration/gallery_download_route.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/process/latch.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/data/orchestration_control/gallery_failure_message.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"
#include "features/download_runtime/domain/runtime/download_row_deletion.h"
#include "features/download_runtime/domain/runtime/download_run_log.h"
#include "features/download_model/domain/services/download_texts.h"
#include "features/download_runtime/domain/runtime/ffmpeg_location.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"

#include <QFileInfo>
#include <algorithm>

namespace korvel {

namespace {

// Marks a range as a list of selected item numbers; narrowedToItems puts the numbers after it.
const QString kBrowserItems = QStringLiteral("browser-items:");

QString joinNumbers(const QList<int>& numbers) {
    QStringList parts;
    for (int n : numbers)
        parts.append(QString::number(n));
    return parts.join(QLatin1Char(','));
}

// Sorting comes first because std::unique drops only neighbouring repeats. The argument is a copy,
// so the caller's list keeps its order.
QList<int> sortedUnique(QList<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool hasDuplicates(QList<int> numbers) {
    return sortedUnique(numbers).size() != numbers.size();
}

// A browser result must account for every selected item exactly once.
bool isValidItemMap(const GalleryDlDownloadComplete& result, const GalleryDownloadPlan& plan) {
    const auto selection = plan.browserSelection();
    // Files and completed items run in parallel: the item at one index belongs to the file at the
    // same index. runAndSettle reads them that way, so their sizes must match.
    if (!result.completedItems || !result.failedItems || result.expectedItemCount != plan.expectedItemCount ||
        !selection || result.completedItems->size() != result.files.size() ||
        hasDuplicates(*result.completedItems) || hasDuplicates(*result.failedItems))
        return false;
    for (int n : *result.completedItems + *result.failedItems) {
        if (!selection->contains(n))
            return false;
    }
    for (int n : *result.completedItems) {
        if (result.failedItems->contains(n))
            return false;
    }
    // The sum proves full coverage only because repeats, overlaps and foreign numbers were ruled
    // out above. For the selection 1, 2, 3, completed 1, 3 and failed 2 pass, while completed 1, 3
    // alone fail with 2 against 3.
    return result.completedItems->size() + result.failedItems->size() == selection->size();
}

// Falls back to the file name without its last extension when no title is set; a title that is set
// but empty is used as it is.
QString titleOf(const DownloadEntity& row) {
    return row.title.value_or(QFileInfo(row.filename).completeBaseName());
}

} // namespace

const QString GalleryDownloadRoute::kNoSavedData =
    QStringLiteral("This older gallery download has no saved retry data. Start it again from the source.");

// What one engine run reported.
struct GalleryDownloadRoute::Run {
    qint64 id = 0;
    // The plan as this run changes it: narrowed to what is left to fetch and extended by receipts.
    // The plan the run started with stays unchanged in runAndSettle.
    GalleryDownloadPlan working;
    // Paths announced during this run, kept so that a cancelled run can delete what it delivered.
    QStringList published;
    // The engine's answer fills one of result, error and cancelled. All three stay unset when
    // reused files made the engine run needless.
    std::optional<GalleryDlDownloadComplete> result;
    std::optional<QString> error;
    bool cancelled = false;
    // The row's error message from before this run; fail hands it to the message builder together
    // with the new one.
    std::optional<QString> previous;
};

// Shared by all pause calls for one download that overlap. The error has to be set before the
// latch opens, because waiters read it as soon as they wake.
struct GalleryDownloadRoute::PauseOperation {
    Latch done;
    std::exception_ptr error;
};

// Builds the plan for a retry of the given items: 5, 2, 5 becomes the range "browser-items:2,5".
// Receipts of other items, and those without an item, are dropped. Items already recorded as rows
// of their own would otherwise be adopted and recorded again by the next run.
GalleryDownloadPlan narrowedToItems(const GalleryDownloadPlan& plan, QList<int> items) {
    items = sortedUnique(std::move(items));
    QList<GalleryPublishedOutput> receipts;
    for (const GalleryPublishedOutput& receipt : plan.publishedOutputs) {
        if (receipt.item && items.contains(*receipt.item))
            receipts.append(receipt);
    }
    return plan.withRange(kBrowserItems + joinNumbers(items)).withPublishedOutputs(receipts);
}

GalleryDownloadRoute::GalleryDownloadRoute(Deps deps)
    : m_deps(std::move(deps)) {
    // The integrity service is not in this list: it is optional, and adoptPublishedOutputs tests
    // for it before use.
    requiredPort(m_deps.repository, "GalleryDownloadRoute", "repository");
    requiredPort(m_deps.engine, "GalleryDownloadRoute", "gallery engine");
    requiredPort(m_deps.batchNotes, "GalleryDownloadRoute", "batch notes");
    requiredPort(m_deps.ffmpeg, "GalleryDownloadRoute", "ffmpeg location");
    requiredPort(m_deps.rows, "GalleryDownloadRoute", "row deletion");
    requiredPort(m_deps.log, "GalleryDownloadRoute", "log");
    requiredPort(m_deps.texts, "GalleryDownloadRoute", "texts");
}

void GalleryDownloadRoute::write(LogLevel level, const QString& line) const {
    m_deps.log->write(level, line);
}

// Captures the texts rather than the route, so the lookup doesn't refer back to this object.
TextLookup GalleryDownloadRoute::tr() const {
    return [texts = m_deps.texts](const QString& key) { return texts->text(key); };
}

bool GalleryDownloadRoute::hasReadablePlan(const DownloadEntity& row) const {
    return GalleryDownloadPlan::tryFromJsonString(row.executionPlanJson).has_value();
}

// Answers false for an unreadable plan as well as for one without a request.
bool GalleryDownloadRoute::planHasOutputRequest(const DownloadEntity& row) const {
    const auto plan = GalleryDownloadPlan::tryFromJsonString(row.executionPlanJson);
    return plan && plan->outputRequest;
}

QCoro::Task<> GalleryDownloadRoute::cancelRun(DownloadEntity row) {
    // Keeps the route alive while the coroutine is suspended, since a member coroutine holds just
    // a bare this pointer. The other coroutines of this class do the same, so the route must be
    // owned by a shared pointer or this call throws.
    auto self = shared_from_this();
    const auto plan = GalleryDownloadPlan::tryFromJsonString(row.executionPlanJson);
    if (!plan)
        co_return;
    // The engine is told which run to stop by output name, range and link, all derived from the
    // row passed in. A row without a readable plan is left alone.
    auto cancelling = m_deps.engine->cancelDownloadForPlan(plan->outputFilenameForDownload(row.id), plan->range, row.url);
    co_await std::move(cancelling);
}

// Returns once the monitor is launched, not when the download ends; monitorEnded waits for that.
// The cookie file's lease travels on into the monitor, whose parameter holds it until the run is
// over.
QCoro::Task<> GalleryDownloadRoute::start(DownloadEntity row, std::optional<QString> cookiesFile,
                                          std::optional<QString> cookiesFromBrowser, std::optional<QString> proxyUrl,
                                          std::shared_ptr<const void> cookiesFileLease) {
    auto self = shared_from_this();
    const qint64 id = row.id;
    const auto plan = GalleryDownloadPlan::tryFromJsonString(row.executionPlanJson);
    if (!plan) {
        // Without a plan nothing can be run or resumed, so the row is marked failed and the same
        // message is thrown to the caller.
        const QString message = galleryFailureMessage(row.errorMessage, kNoSavedData);
        auto storing = m_deps.repository->localDataSource().updateDownloadStatus(id, DownloadStatus::failed, message);
        co_await std::move(storing);
        throw AppException::download(message);
    }
    // The flag decides, not the value: a plan that recorded its proxy setting overrides whatever
    // the caller passed.
    if (plan->hasRecordedProxy)
        proxyUrl = plan->proxyUrl;
    auto& flight = m_deps.repository->inFlight();
    // No suspension point lies between this test and the insert below, so a second start of the
    // same row that comes in while the first awaits the database finds the id and leaves.
    if (flight.activeGalleryMonitors.contains(id)) {
        write(LogLevel::info, QStringLiteral("[gallery-dl] Download %1 already has an active monitor.").arg(id));
        co_return;
    }
    flight.activeGalleryMonitors.insert(id);
    const QList<DownloadStatus> startable{DownloadStatus::pending, DownloadStatus::queued, DownloadStatus::downloading,
                                          DownloadStatus::paused, DownloadStatus::waitingForNetwork};
    // The change applies only if the stored row is still in one of these states. The row passed in
    // may be old, and one that was cancelled or completed since must not be brought back.
    // Downloading is in the list, so a row already marked that way can get a new monitor.
    const Caught<bool> applied = co_await caught(m_deps.repository->localDataSource().transitionDownloadStatusIfCurrent(
        startable, id, DownloadStatus::downloading, row.errorMessage));
    // A database failure and a refused change both give the claim back, or the id would count as
    // monitored for good. The failure alone is thrown; a refusal is a normal outcome.
    if (!applied.dataOrNull().value_or(false)) {
        flight.activeGalleryMonitors.remove(id);
        flight.runningGalleryDownloads.remove(id);
        if (applied.isFailure())
            std::rethrow_exception(applied.exceptionOrNull());
        write(LogLevel::info,
              QStringLiteral("[gallery-dl] Start skipped because download %1 is no longer startable.").arg(id));
        co_return;
    }
    flight.runningGalleryDownloads.insert(id);
    // The latch has to be registered before the monitor is launched. The coroutine begins to run
    // at once and removes the entry at its end, so an entry added afterwards could stay behind.
    auto done = std::make_shared<Latch>();
    m_monitors.insert(id, done);
    detach(monitor(row, *plan, cookiesFile, cookiesFromBrowser, proxyUrl, done, std::move(cookiesFileLease)), nullptr);
}

// Returns at once when no monitor is registered. The local pointer keeps the latch alive, because
// the monitor drops its map entry before opening it.
QCoro::Task<> GalleryDownloadRoute::monitorEnded(qint64 downloadId) {
    auto self = shared_from_this();
    const std::shared_ptr<Latch> done = m_monitors.value(downloadId);
    if (done)
        co_await done->wait();
}

// Wraps runAndSettle so that the cleanup at the end is reached whatever the run throws. It is
// detached, so errors are logged and stored in the row instead of being passed on.
QCoro::Task<> GalleryDownloadRoute::monitor(DownloadEntity row, GalleryDownloadPlan plan,
                                            std::optional<QString> cookiesFile,
                                            std::optional<QString> cookiesFromBrowser, std::optional<QString> proxyUrl,
                                            std::shared_ptr<Latch> done,
                                            [[maybe_unused]] std::shared_ptr<const void> cookiesFileLease) {
    auto self = shared_from_this();
    const qint64 id = row.id;
    const Caught<void> ran = co_await caught(runAndSettle(row, plan, cookiesFile, cookiesFromBrowser, proxyUrl));
    if (ran.isFailure()) {
        const std::exception_ptr failure = ran.exceptionOrNull();
        write(LogLevel::error, QStringLiteral("[gallery-dl] Download %1 monitor failed: ").arg(id) + errorText(failure));
        try {
            auto checking = isStopped(id);
            const bool stopped = co_await std::move(checking);
            // A row that was cancelled, is being paused or can't be read keeps its state; the
            // error is then just logged.
            if (!stopped) {
                auto failing = fail(id, row.errorMessage,
                                    QStringLiteral("Gallery download failed: ") +
                                        AppExceptionX::readableMessage(failure, tr()));
                co_await std::move(failing);
            }
        } catch (...) {
            write(LogLevel::error, QStringLiteral("[gallery-dl] Could not record the failure of download %1").arg(id));
        }
    }
    // Compares the latch so that a monitor removes its own entry and never that of another run for
    // the same id.
    if (m_monitors.value(id) == done)
        m_monitors.remove(id);
    auto& flight = m_deps.repository->inFlight();
    flight.activeGalleryMonitors.remove(id);
    flight.runningGalleryDownloads.remove(id);
    // Opened last, so whoever waits finds the map entry and the in-flight marks already gone and
    // can start the row again.
    done->open();
}

// Holds the route weakly and the run strongly. An engine that keeps the sink doesn't keep the
// route alive, and events that come after the route is gone are dropped.
GalleryDlEventSink GalleryDownloadRoute::sinkFor(std::shared_ptr<Run> run) {
    const std::weak_ptr<GalleryDownloadRoute> weak = weak_from_this();
    return [weak, run](const GalleryDlInterimEvent& event) {
        const auto self = weak.lock();
        if (!self)
            return;
        if (const auto* update = std::get_if<GalleryDlProgressUpdate>(&event)) {
            self->write(LogLevel::debug, QStringLiteral("[gallery-dl] Download %1: %2% %3")
                                             .arg(run->id)
                                             .arg(qRound(update->progress * 100))
                                             .arg(update->status.value_or(QString())));
            // The change applies from downloading alone, so a late progress event can't pull a
            // cancelled or paused row into post-processing.
            if (update->postProcessing) {
                const QList<DownloadStatus> downloading{DownloadStatus::downloading};
                detach(self->m_deps.repository->localDataSource().transitionDownloadStatusIfCurrent(
                           downloading, run->id, DownloadStatus::postProcessing, std::nullopt),
                       nullptr);
            }
            return;
        }
        const auto& published = std::get<GalleryDlOutputPublishing>(event);
        run->published.append(published.path);
        const QString file = QFileInfo(published.path).fileName();
        // A file reported again replaces its old receipt, so each name appears once. The plan is
        // stored with every published file rather than at the end, so a run that breaks off leaves
        // receipts for adoptPublishedOutputs to find.
        QList<GalleryPublishedOutput> receipts = run->working.publishedOutputs;
        receipts.removeIf([&file](const GalleryPublishedOutput& receipt) { return receipt.file == file; });
        receipts.append(GalleryPublishedOutput{file, published.itemIndex, true});
        run->working = run->working.withPublishedOutputs(receipts);
        detach(self->storePlan(run->id, run->working), nullptr);
    };
}

QCoro::Task<> GalleryDownloadRoute::storePlan(qint64 downloadId, GalleryDownloadPlan plan) {
    auto self = shared_from_this();
    // The sink detaches this call, so no caller could handle an exception. A lost receipt means at
    // worst that the file isn't recognised later, and the download goes on.
    try {
        auto storing = m_deps.repository->localDataSource().updateExecutionPlanJson(downloadId, plan.toJsonString());
        co_await std::move(storing);
    } catch (const std::exception& e) {
        write(LogLevel::warning, QStringLiteral("[gallery-dl] Could not record the output receipt for download %1: %2")
                                     .arg(downloadId)
                                     .arg(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<> GalleryDownloadRoute::runAndSettle(DownloadEntity row, GalleryDownloadPlan plan,
                                                 std::optional<QString> cookiesFile,
                                                 std::optional<QString> cookiesFromBrowser,
                                                 std::optional<QString> proxyUrl) {
    auto self = shared_from_this();
    const qint64 id = row.id;
    auto run = std::make_shared<Run>();
    run->id = id;
    run->previous = row.errorMessage;
    run->working = plan;

    // Phase 1: reuse what an interrupted run already delivered.
    const std::optional<QList<int>> selection = plan.browserSelection();
    auto adopting = adoptPublishedOutputs(row, plan, selection);
    const QList<Adopted> adopted = co_await std::move(adopting);
    // With 1, 2, 3 selected and 1 and 3 adopted, 2 remains and the engine must run. Without a
    // selection the list is empty from the start, so a single adopted file already makes the
    // download complete.
    QList<int> remaining = selection.value_or(QList<int>());
    for (const Adopted& output : adopted) {
        if (output.item)
            remaining.removeAll(*output.item);
    }
    const bool allDone = !adopted.isEmpty() && remaining.isEmpty();
    // Part of the selection is already on disk. Those files get rows of their own now, and an item
    // whose row can't be recorded goes back to the remaining ones to be fetched again.
    if (!adopted.isEmpty() && !remaining.isEmpty()) {
        for (const Adopted& output : adopted) {
            const qint64 size = QFileInfo(output.path).size();
            auto recording = recordChild(row, output.path, size, output.item.value_or(1), plan.expectedItemCount);
            const bool recorded = co_await std::move(recording);
            if (!recorded && output.item)
                remaining.append(*output.item);
        }
        // Stored before the engine starts, so that another interruption doesn't adopt and record
        // the same files twice.
        run->working = narrowedToItems(plan, remaining);
        auto storing = m_deps.repository->localDataSource().updateExecutionPlanJson(id, run->working.toJsonString());
        co_await std::move(storing);
    }

    // Phase 2: the engine run.
    if (!allDone) {
        GalleryDlDownloadRequest request;
        request.url = row.url;
        request.outputDir = row.savePath;
        request.outputFilename = plan.outputFilenameForDownload(id);
        // The range is the narrowed one, while the expected count below stays that of the whole
        // plan. Titles such as "(3/10)" therefore keep their meaning on a retry that fetches a
        // single item.
        request.range = run->working.range;
        request.expectedItemCount = plan.expectedItemCount;
        request.imageOnly = plan.imageOnly;
        request.videoOnly = plan.videoOnly;
        request.audioFormat = plan.audioFormat;
        request.audioBitrateKbps = plan.audioBitrateKbps;
        request.proxyUrl = proxyUrl;
        request.speedLimitBytes = plan.speedLimitBytes;
        request.cookiesFile = cookiesFile;
        request.cookiesFromBrowser = cookiesFromBrowser;
        request.ffmpegPath = m_deps.ffmpeg->ffmpegPath();
        auto downloading = m_deps.engine->downloadWithProgress(std::move(request), sinkFor(run));
        const GalleryDlTerminalEvent terminal = co_await std::move(downloading);
        // Any ending that is neither a completion nor an error is taken as a cancellation.
        if (const auto* complete = std::get_if<GalleryDlDownloadComplete>(&terminal))
            run->result = *complete;
        else if (const auto* error = std::get_if<GalleryDlDownloadError>(&terminal))
            run->error = error->message;
        else
            run->cancelled = true;
    }

    // Phase 3: settle the row.
    auto& flight = m_deps.repository->inFlight();
    // A pausing row is left untouched, since stopForPause waits for this monitor and then writes
    // the state itself. This must come before isStopped, which also answers true for a pausing row
    // and would lead to it being stored as cancelled.
    if (flight.pausingGalleryDownloads.contains(id))
        co_return;
    auto checking = isStopped(id);
    const bool stopped = co_await std::move(checking);
    if (run->cancelled || stopped) {
        auto storing = m_deps.repository->localDataSource().updateDownloadStatus(id, DownloadStatus::cancelled);
        co_await std::move(storing);
        if (!run->published.isEmpty()) {
            auto reading = m_deps.repository->getDownloadById(id);
            const auto current = co_await std::move(reading);
            // The row is read again, and the files go only if it is still cancelled. A row that
            // was deleted or changed state meanwhile keeps its files.
            if (current.isSuccess() && current.dataOrThrow().status == DownloadStatus::cancelled) {
                for (const QString& path : run->published) {
                    auto removing = m_deps.repository->deleteCancelledOperationOutput(current.dataOrThrow(), path);
                    co_await std::move(removing);
                }
            }
        }
        co_return;
    }
    std::optional<GalleryDlDownloadComplete> result = run->result;
    // Reused files are presented as if the engine had just completed them, so the checks and the
    // settling below serve both cases. Files and items are filled in the same order, as the item
    // map requires.
    if (allDone) {
        GalleryDlDownloadComplete reused;
        for (const Adopted& output : adopted)
            reused.files.append(output.path);
        if (selection) {
            QList<int> items;
            for (const Adopted& output : adopted)
                items.append(output.item.value_or(0));
            reused.completedItems = items;
            reused.failedItems = QList<int>();
            reused.expectedItemCount = plan.expectedItemCount;
        }
        result = reused;
    }
    // The engine's own error text is preferred; the general wording covers a completion without
    // files.
    if (!result || result->files.isEmpty()) {
        auto failing = fail(id, run->previous, run->error.value_or(QStringLiteral("No files downloaded")));
        co_await std::move(failing);
        co_return;
    }
    // One map field is enough to demand a valid map. A result with none of them is a plain list of
    // files and is settled without item numbers.
    const bool carriesMap = result->completedItems || result->failedItems || result->expectedItemCount;
    // The map answers the selection the engine ran, narrowed by what was reused.
    if (carriesMap && !isValidItemMap(*result, run->working)) {
        auto failing = fail(id, run->previous, QStringLiteral("Browser collection returned an invalid item map"));
        co_await std::move(failing);
        co_return;
    }
    QList<Produced> produced;
    QList<int> missing;
    for (int i = 0; i < result->files.size(); ++i) {
        const std::optional<int> item =
            result->completedItems ? std::optional<int>(result->completedItems->at(i)) : std::nullopt;
        const QFileInfo info(result->files[i]);
        // A file that vanished or is empty is not counted as produced. Its item joins the missing
        // ones and can be fetched again; without an item number it is merely left out.
        if (info.isFile() && info.size() > 0)
            produced.append(Produced{item, result->files[i], info.size()});
        else if (item)
            missing.append(*item);
    }
    if (produced.isEmpty()) {
        auto failing = fail(id, run->previous, QStringLiteral("Downloaded files missing or empty"));
        co_await std::move(failing);
        co_return;
    }
    auto settling = settleProduced(row, run, *result, produced, sortedUnique(result->failedItems.value_or(QList<int>()) + missing));
    co_await std::move(settling);
}

// Picks one of three endings. Missing items lead to rows for the finished files and a failed row
// whose plan covers the rest, several files go to settleSeveral, and a single file completes the
// row itself.
QCoro::Task<> GalleryDownloadRoute::settleProduced(DownloadEntity row, std::shared_ptr<Run> run,
                                                   GalleryDlDownloadComplete result, QList<Produced> produced,
                                                   QList<int> stillMissing) {
    auto self = shared_from_this();
    const qint64 id = row.id;
    qint64 total = 0;
    for (const Produced& output : produced)
        total += output.size;
    write(LogLevel::info, QStringLiteral("[gallery-dl] Download %1 produced %2 file(s) (%3)")
                              .arg(id)
                              .arg(produced.size())
                              .arg(FileUtils::formatBytes(total)));
    const int expected = result.expectedItemCount.value_or(0);
    // With 10 expected and items 4 and 7 missing, the other 8 get rows and the text says 8/10 with
    // 2 remaining. If recording item 3 fails as well, the plan is narrowed to 3, 4, 7 and the text
    // says 7/10.
    if (result.expectedItemCount && expected == run->working.expectedItemCount && !stillMissing.isEmpty()) {
        for (const Produced& output : produced) {
            auto recording = recordChild(row, output.path, output.size, output.item.value_or(0), expected);
            const bool recorded = co_await std::move(recording);
            if (!recorded && output.item)
                stillMissing.append(*output.item);
        }
        stillMissing = sortedUnique(stillMissing);
        run->working = narrowedToItems(run->working, stillMissing);
        auto storing = m_deps.repository->localDataSource().updateExecutionPlanJson(id, run->working.toJsonString());
        co_await std::move(storing);
        const QString text = QStringLiteral("Downloaded %1/%2 files. Retry downloads only the %3 remaining file(s).")
                                 .arg(expected - stillMissing.size())
                                 .arg(expected)
                                 .arg(stillMissing.size());
        // Stored directly and not through fail, so the row's earlier error message isn't mixed
        // into this text.
        auto failing = m_deps.repository->localDataSource().updateDownloadStatus(id, DownloadStatus::failed, text);
        co_await std::move(failing);
        co_return;
    }
    if (produced.size() > 1) {
        auto several = settleSeveral(row, run, result, produced);
        co_await std::move(several);
        co_return;
    }
    auto checking = isStopped(id);
    const bool stopped = co_await std::move(checking);
    // A row cancelled by now, or about to be paused, must not turn into a completed one.
    if (stopped)
        co_return;
    const Produced& only = produced.first();
    // A retry narrowed to item 3 of 10 ends here with one file, and the title gets "(3/10)" to say
    // which part of the collection it is.
    if (only.item && result.expectedItemCount) {
        const QString title = titleOf(row) + QStringLiteral(" (%1/%2)").arg(*only.item).arg(expected);
        auto naming = m_deps.repository->updateDownloadMetadata(id, title);
        co_await std::move(naming);
    }
    auto completing = m_deps.repository->completeDownload(id, only.size, only.size, QFileInfo(only.path).fileName());
    const Result<Unit> completed = co_await std::move(completing);
    // The file is there but the row couldn't be completed, so the row is marked failed with a code
    // derived from the message.
    if (completed.isFailure()) {
        const QString message = AppExceptionX::readableMessage(completed.exceptionOrNull(), tr());
        auto failing = m_deps.repository->failDownload(id, message, DownloadErrorCodeX::fromStoredMessage(message));
        co_await std::move(failing);
    }
}

// Gives each file a row of its own and then deletes the original row. If some rows can't be
// created, the original stays as failed and carries the retry.
QCoro::Task<> GalleryDownloadRoute::settleSeveral(DownloadEntity row, std::shared_ptr<Run> run,
                                                  GalleryDlDownloadComplete result, QList<Produced> produced) {
    auto self = shared_from_this();
    const qint64 id = row.id;
    std::optional<QString> groupId;
    // Grouping needs both the platform and an item count. The group name is built from this row's
    // id, for example "instagram_42", so the files of one download share it.
    if (result.expectedItemCount && row.platform.trimmed().toLower() == QStringLiteral("instagram"))
        groupId = DownloadGroupIds::batchDownloadGroupId(QStringLiteral("instagram_%1").arg(id));
    // Names already listed as completed for the same link and folder. They are skipped below, so
    // another pass over the same files doesn't add second rows for them.
    QSet<QString> knownNames;
    auto listing = m_deps.repository->getAllDownloads();
    const auto all = co_await std::move(listing);
    for (const DownloadEntity& other : all.dataOrThrow()) {
        if (other.id != id && other.downloadMethod == DownloadMethod::galleryDl && other.url == row.url &&
            other.savePath == row.savePath && other.status == DownloadStatus::completed)
            knownNames.insert(other.filename);
    }
    QList<int> failed;
    qint64 total = 0;
    // Counts from 1 because the index doubles as the item number when the result has no item map.
    for (int i = 1; i <= produced.size(); ++i) {
        const Produced& output = produced[i - 1];
        // Added before the skip below, so the total covers files that already have a row.
        total += output.size;
        const int item = output.item.value_or(i);
        if (knownNames.contains(QFileInfo(output.path).fileName()))
            continue;
        // Written before recordChild, where the row is created, and cleared again if that fails.
        // The note's index counts from 0, so item 1 gets 0.
        if (groupId)
            m_deps.batchNotes->stampBatch({row.url}, *groupId, {{row.url, item - 1}}, titleOf(row));
        const int count = result.completedItems ? result.expectedItemCount.value_or(int(produced.size()))
                                                : int(produced.size());
        auto recording = recordChild(row, output.path, output.size, result.completedItems ? item : i, count);
        const bool recorded = co_await std::move(recording);
        if (!recorded) {
            if (groupId)
                m_deps.batchNotes->clearForUrls({row.url}, *groupId);
            failed.append(item);
        }
    }
    auto checking = isStopped(id);
    const bool stopped = co_await std::move(checking);
    if (stopped)
        co_return;
    if (!failed.isEmpty()) {
        QString text;
        const int f = int(failed.size());
        // With an item map the plan is narrowed to the failed items: 2 failures of 10 read as
        // 8/10. Without one there is nothing to narrow by, so the plan stays and the text speaks
        // of files added to the list, such as 3/4.
        if (result.completedItems && result.expectedItemCount) {
            run->working = narrowedToItems(run->working, failed);
            auto storing = m_deps.repository->localDataSource().updateExecutionPlanJson(id, run->working.toJsonString());
            co_await std::move(storing);
            const int e = *result.expectedItemCount;
            text = QStringLiteral("Downloaded %1/%2 files. Retry downloads only the %3 remaining file(s).")
                       .arg(e - f)
                       .arg(e)
                       .arg(f);
        } else {
            const int n = int(produced.size());
            text = QStringLiteral("Added %1/%2 downloaded files to the list. Retry adds the %3 remaining file(s).")
                       .arg(n - f)
                       .arg(n)
                       .arg(f);
        }
        auto failing = m_deps.repository->localDataSource().updateDownloadStatus(id, DownloadStatus::failed, text);
        co_await std::move(failing);
        co_return;
    }
    // Completes the row only if it is still active. When it isn't, the row has been given another
    // state in the meantime and is kept instead of being deleted.
    auto completing = m_deps.repository->localDataSource().completeDownloadIfActive(id, total, total);
    const bool completed = co_await std::move(completing);
    if (!completed)
        co_return;
    auto deleting = m_deps.rows->deleteRow(id);
    const Result<Unit> deleted = co_await std::move(deleting);
    // The files have their own rows by now, but the original couldn't be removed, so it is shown
    // as failed rather than as one more finished download.
    if (deleted.isFailure()) {
        auto failing = fail(id, run->previous, QStringLiteral("Could not replace the gallery download record"));
        co_await std::move(failing);
    }
}

// Creates and completes a row for one finished file, and answers true only when both steps worked.
// Callers treat false as an item still to be done. The new row gets no execution plan, so the
// retry data stays with the original.
QCoro::Task<bool> GalleryDownloadRoute::recordChild(DownloadEntity row, QString path, qint64 size, int item, int count) {
    auto self = shared_from_this();
    NewDownload child;
    child.url = row.url;
    child.filename = QFileInfo(path).fileName();
    child.savePath = row.savePath;
    child.platform = row.platform;
    child.downloadMethod = DownloadMethod::galleryDl;
    // Item 3 of 10 titled "Trip" becomes "Trip (3/10)", with "3/10" as its quality label.
    child.title = titleOf(row) + QStringLiteral(" (%1/%2)").arg(item).arg(count);
    child.thumbnail = row.thumbnail;
    child.uploader = row.uploader;
    child.qualityLabel = QStringLiteral("%1/%2").arg(item).arg(count);
    auto creating = m_deps.repository->createDownload(child);
    const Result<DownloadEntity> created = co_await std::move(creating);
    if (created.isFailure()) {
        write(LogLevel::error, QStringLiteral("[gallery-dl] Could not create record for output %1.").arg(item));
        co_return false;
    }
    const qint64 childId = created.dataOrThrow().id;
    auto completing = m_deps.repository->completeDownload(childId, size, size);
    const Result<Unit> completed = co_await std::move(completing);
    if (completed.isSuccess())
        co_return true;
    write(LogLevel::error, QStringLiteral("[gallery-dl] Could not complete record for output %1.").arg(item));
    // Created but not completed, the row would stand in the list for a file that is going to be
    // recorded again, so it is removed.
    auto deleting = m_deps.rows->deleteRow(childId);
    const Result<Unit> deleted = co_await std::move(deleting);
    if (deleted.isFailure())
        write(LogLevel::warning, QStringLiteral("[gallery-dl] Could not hide unfinished collection row #%1").arg(childId));
    co_return false;
}

// Collects files that an earlier run finished and that may be used without the engine. Each
// receipt has to fit the plan, the row's naming and the file on disk; one that doesn't is skipped,
// which leaves its item to be downloaded again.
QCoro::Task<QList<GalleryDownloadRoute::Adopted>>
GalleryDownloadRoute::adoptPublishedOutputs(DownloadEntity row, GalleryDownloadPlan plan,
                                            std::optional<QList<int>> selection) {
    auto self = shared_from_this();
    QList<Adopted> adopted;
    // An audio plan without an output request has no container to compare a receipt with, so
    // nothing is reused for it.
    if (plan.publishedOutputs.isEmpty() || (plan.audioFormat && !plan.outputRequest))
        co_return adopted;
    // Row 7 expects names beginning with "d7_". The underscore keeps it from taking the files of
    // row 70.
    const QString prefix = QStringLiteral("d%1_").arg(row.id);
    QList<int> taken;
    for (const GalleryPublishedOutput& receipt : plan.publishedOutputs) {
        if (!receipt.published)
            continue;
        // Compares the extension in lower case, so "d7_1.MP4" fits the container "mp4" and
        // "d7_1.webm" doesn't.
        if (plan.outputRequest &&
            QLatin1Char('.') + QFileInfo(receipt.file).suffix().toLower() != QLatin1Char('.') + plan.outputRequest->container)
            continue;
        // With a selection a receipt must name a selected item, and the first usable one for an
        // item wins. Without a selection a single file is adopted, and its receipt must carry no
        // item number.
        if (selection) {
            if (!receipt.item || !selection->contains(*receipt.item) || taken.contains(*receipt.item))
                continue;
        } else if (receipt.item || !adopted.isEmpty()) {
            continue;
        }
        // A direct file is named after its link; its plan's own receipt names it.
        if (QFileInfo(receipt.file).fileName() != receipt.file || (!plan.directFile && !receipt.file.startsWith(prefix)))
            continue;
        // The receipt is stored text, so its path must resolve to a place inside the row's save
        // folder before the file is looked at.
        const auto path = FileUtils::resolvePathWithinRoot(receipt.file, row.savePath);
        if (!path)
            continue;
        const QFileInfo info(*path);
        // isFile follows links and would accept one that points at a regular file, so links are
        // turned away separately. An empty file is no finished output either.
        if (!info.isFile() || info.isSymLink() || info.size() < 1)
            continue;
        if (m_deps.integrity) {
            auto verifying = m_deps.integrity->verifyFile(*path, false, false);
            const FileIntegrityResult verdict = co_await std::move(verifying);
            // Lesser findings are tolerated; a fatal verdict alone sends the file back to be
            // downloaded again.
            if (verdict.isFatal)
                continue;
        }
        if (receipt.item)
            taken.append(*receipt.item);
        adopted.append(Adopted{receipt.item, *path});
    }
    if (!adopted.isEmpty())
        write(LogLevel::info, QStringLiteral("[gallery-dl] Download %1 reuses %2 output(s) finished before the last "
                                             "interruption.")
                                  .arg(row.id)
                                  .arg(adopted.size()));
    co_return adopted;
}

// True for a row that is being paused, was cancelled, or can't be read, for instance because it
// was deleted. In all three cases the monitor must not store a failure or a completion over it.
QCoro::Task<bool> GalleryDownloadRoute::isStopped(qint64 downloadId) {
    auto self = shared_from_this();
    if (m_deps.repository->inFlight().pausingGalleryDownloads.contains(downloadId))
        co_return true;
    auto reading = m_deps.repository->getDownloadById(downloadId);
    const Result<DownloadEntity> row = co_await std::move(reading);
    co_return row.isFailure() || row.dataOrThrow().status == DownloadStatus::cancelled;
}

// Stores a message built from the earlier error and the new one, and passes the new one along
// separately as well.
QCoro::Task<> GalleryDownloadRoute::fail(qint64 downloadId, std::optional<QString> previous, QString latest) {
    auto self = shared_from_this();
    auto failing = m_deps.repository->failDownload(downloadId, galleryFailureMessage(previous, latest), std::nullopt,
                                                    latest);
    co_await std::move(failing);
}

QCoro::Task<> GalleryDownloadRoute::pause(qint64 downloadId) {
    auto self = shared_from_this();
    // A pause is already under way, so this call waits for it and reports the same outcome instead
    // of cancelling the engine a second time.
    if (const std::shared_ptr<PauseOperation> pending = m_pauses.value(downloadId)) {
        co_await pending->done.wait();
        if (pending->error)
            std::rethrow_exception(pending->error);
        co_return;
    }
    auto operation = std::make_shared<PauseOperation>();
    m_pauses.insert(downloadId, operation);
    auto pausing = pauseOnce(downloadId);
    const Caught<void> paused = co_await caught(std::move(pausing));
    operation->error = paused.exceptionOrNull();
    // Removed before the latch opens, so a pause requested after this one has ended begins afresh
    // and doesn't pick up its old error.
    if (m_pauses.value(downloadId) == operation)
        m_pauses.remove(downloadId);
    operation->done.open();
    if (operation->error)
        std::rethrow_exception(operation->error);
}

QCoro::Task<> GalleryDownloadRoute::pauseOnce(qint64 downloadId) {
    auto self = shared_from_this();
    auto reading = m_deps.repository->getDownloadById(downloadId);
    const Result<DownloadEntity> found = co_await std::move(reading);
    const DownloadEntity row = found.dataOrThrow();
    const auto plan = GalleryDownloadPlan::tryFromJsonString(row.executionPlanJson);
    if (!plan)
        throw AppException::download(galleryFailureMessage(row.errorMessage, kNoSavedData));
    auto& pausing = m_deps.repository->inFlight().pausingGalleryDownloads;
    // Marked before the engine is cancelled. The monitor sees the cancelled run soon after, and
    // without the mark it would store the row as cancelled and delete the files it had published.
    pausing.insert(downloadId);
    auto stopping = stopForPause(downloadId, *plan, row.url);
    // The failure is caught so that the mark is lifted in either case; an id left in the set would
    // make isStopped answer true for every later run. The last line then throws the error on.
    const Caught<void> stopped = co_await caught(std::move(stopping));
    pausing.remove(downloadId);
    stopped.dataOrThrow();
}

// The order matters: the engine is stopped, the monitor is awaited, and the paused state is
// written last. Written earlier, it could be overtaken by something the monitor still stores.
QCoro::Task<> GalleryDownloadRoute::stopForPause(qint64 downloadId, GalleryDownloadPlan plan, QString url) {
    auto self = shared_from_this();
    auto cancelling = m_deps.engine->cancelDownloadForPlan(plan.outputFilenameForDownload(downloadId), plan.range, url);
    co_await std::move(cancelling);
    auto waiting = monitorEnded(downloadId);
    co_await std::move(waiting);
    auto committing = m_deps.repository->commitPauseUnlessCompleted(downloadId);
    co_await std::move(committing);
}

} // namespace korvel
