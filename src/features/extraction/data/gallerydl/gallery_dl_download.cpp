/*
 * Carries out a download plan by direct transfer or by running gallery-dl into a staging folder.
 * downloadWithProgress first looks for a recorded audio recovery to finish, then chooses by the
 * plan's range: batchRoute for "all" or a list, singleItemRoute for one item, commandLineRoute for
 * the rest. singleItemRoute falls back to commandLineRoute, and both end successful downloads in
 * complete(). cancelDownloadForPlan finds running work through m_transfers and m_activeProcesses,
 * so the routes must derive their keys from processKeyFor.
 */
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/stale_temp_sweeper.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/url/platform_detector.h"
#include "features/extraction/data/gallerydl/gallery_audio_extraction.h"
#include "features/extraction/data/gallerydl/gallery_direct_transfer.h"
#include "features/extraction/data/gallerydl/gallery_dl_errors.h"
#include "features/extraction/data/gallerydl/gallery_dl_proxy_config.h"
#include "features/extraction/data/gallerydl/gallery_resolved_infos.h"
#include "features/extraction/domain/extraction/gallery_download_plan.h"
#include "features/ytdlp/domain/ytdlp_format_planning.h"

#include <QCryptographicHash>
#include <cerrno>
#include <QDir>
#include <QFileInfo>
#include <qcorotimer.h>

namespace korvel {

namespace {

// Separates the parts of a key. A URL or file name does not contain it, so "a" + "bc" and "ab" +
// "c" stay different keys.
const QChar kNul(0);
// A gallery-dl download runs until it ends; the limit only keeps the timer in range.
constexpr std::chrono::hours kNoTimeLimit{24 * 24};
// Four waits allow five attempts in publishStagedFile and add up to 2.25 seconds before the error
// is passed on.
constexpr std::array<int, 4> kStagedPublishRetryMs = {150, 300, 600, 1200};
const QString kBrowserItemsPrefix = QStringLiteral("browser-items:");

// Shared by the line callback, which appends to it during the run, and commandLineRoute, which
// reads it afterwards. The produced paths keep the order in which they were reported, without
// duplicates.
struct CliOutput {
    QString staging;
    QStringList produced;
};

// Compares cleaned absolute paths as text, so the file need not exist and symbolic links are not
// followed. The added slash keeps /d/stage2/x out of /d/stage, and cleaning turns /d/stage/../x
// into /d/x, which is outside as well. The folder itself does not count as inside.
bool isInsideFolder(const QString& path, const QString& folder) {
    const QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return cleanPath.startsWith(cleanFolder + QLatin1Char('/'));
}

// Standard output names finished files; "#" marks one gallery-dl skipped.
std::function<void(const QString&)> stdoutCollector(std::shared_ptr<CliOutput> output) {
    // The callback owns a share of the output, so the record lives as long as the callback does.
    return [output](const QString& raw) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            return;
        QString path = line;
        if (line.startsWith(QLatin1Char('#'))) {
            path = line.mid(1).trimmed();
            // A skipped file counts only inside the staging folder, where it is a leftover of an
            // earlier run of this plan that still has to be published. One that lies elsewhere is
            // not a product of this plan.
            if (!isInsideFolder(path, output->staging))
                return;
        }
        // Lines that are not the path of an existing file, such as messages, fall out here, and so
        // do repeated paths.
        if (QFileInfo(path).isFile() && !output->produced.contains(path))
            output->produced.append(path);
    };
}

// Searches the whole text, and the last matching line decides: a 404 line followed by a 429 line
// gives the rate limit hint. Without a match the caller has to find a message elsewhere.
std::optional<QString> failureHint(const QString& stderrText) {
    std::optional<QString> hint;
    for (const QString& raw : stderrText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The order decides within one line: a line with both "login" and "404" gives the login
        // hint. The comparison is case-sensitive.
        if (line.contains(QStringLiteral("Login required")) || line.contains(QStringLiteral("login")))
            hint = QStringLiteral("Login required — add cookies for this platform");
        else if (line.contains(QStringLiteral("404")) || line.contains(QStringLiteral("Not Found")))
            hint = QStringLiteral("Content not found (404)");
        else if (line.contains(QStringLiteral("429")) || line.contains(QStringLiteral("Rate Limit")))
            hint = QStringLiteral("Rate limited — try again later");
    }
    return hint;
}

// The earlier error wins, so the user reads why the direct transfer failed and not merely that the
// fallback could not run.
GalleryDlDownloadError errorOr(const std::optional<QString>& earlier, const QString& message) {
    return GalleryDlDownloadError{earlier.value_or(message), true};
}

// Batch items report their progress as a share of the whole selection.
GalleryDlEventSink batchItemSink(GalleryDlEventSink sink, int position, int count, int number) {
    return [sink = std::move(sink), position, count, number](const GalleryDlInterimEvent& event) {
        if (const auto* update = std::get_if<GalleryDlProgressUpdate>(&event)) {
            // The position counts from 0 within the selection: the second of four items at 0.5
            // reports (0.5 + 1) / 4 = 0.375. An item that fails midway still leaves its full share
            // behind when the next one starts.
            sink(GalleryDlProgressUpdate{(update->progress + position) / count, update->status, false});
        } else if (const auto* published = std::get_if<GalleryDlOutputPublishing>(&event)) {
            // The item's number in the collection is put in here, because a direct transfer
            // handles one item and does not know its place.
            sink(GalleryDlOutputPublishing{published->path, number});
        }
    };
}

// gallery-dl files each extractor's output in a folder of its own; only
// folders left empty go, so a partial file survives for the next run.
void removeEmptyFolders(const QString& folder) {
    const QDir dir(folder);
    // Children go first, so that a parent holding nothing but empty folders becomes empty itself.
    // Links are left out to keep the recursion inside the folder.
    for (const QString& child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        removeEmptyFolders(dir.filePath(child));
    // rmdir refuses a folder that still has content; that refusal is what preserves partial files,
    // so its result is ignored.
    QDir().rmdir(folder);
}

// Tells errors worth waiting for from lasting ones, which publishStagedFile passes on at once.
bool isTransientLock(const FileSystemException& error) {
    const int code = error.osError().code;
    return code == kErrorAccessDenied || code == kErrorSharingViolation || code == 33;
}

// Publishes a staged file, waiting out short locks that another program holds on it.
QCoro::Task<QString> publishStagedFile(QString source, QString target) {
    for (std::size_t attempt = 0;; ++attempt) {
        // Source and target are passed as copies, because a later attempt needs them again.
        auto publishing = publishGalleryMedia(source, target);
        const Caught<QString> published = co_await caught(std::move(publishing));
        if (published.isSuccess())
            co_return published.dataOrThrow();
        const std::optional<FileSystemException> error = errorAs<FileSystemException>(published.exceptionOrNull());
        // Gives up on an error of another kind, after the fourth wait, or when the source is gone,
        // since a further attempt would have nothing to move.
        if (!error || attempt >= kStagedPublishRetryMs.size() || !isTransientLock(*error) || !QFileInfo::exists(source))
            std::rethrow_exception(published.exceptionOrNull());
        auto waiting = QCoro::sleepFor(std::chrono::milliseconds(kStagedPublishRetryMs[attempt]));
        co_await std::move(waiting);
    }
}

} // namespace

// Names a plan by URL, file name and range. A plan without a range has the same key as one with an
// empty range, and a cancel must pass the same three values to arrive at it.
QString GalleryDlDataSource::processKeyFor(const QString& url, const QString& outputFilename,
                                           const std::optional<QString>& range) {
    return url + kNul + outputFilename + kNul + range.value_or(QString());
}

// The key holds a URL and NUL characters and cannot be a folder name, so 12 hex digits of its hash
// stand for it. The name depends on nothing else: a repeated plan returns to the same folder and
// finds the files left there.
QString GalleryDlDataSource::cliStagingName(const QString& processKey) {
    const QByteArray digest = QCryptographicHash::hash(processKey.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral(".dunvale-gdl-") + QString::fromLatin1(digest.left(12));
}

QStringList GalleryDlDataSource::downloadArguments(const GalleryDlDownloadRequest& request,
                                                   const QString& stagingFolder) {
    QStringList args{QStringLiteral("-d"), stagingFolder, QStringLiteral("--filename")};
    // Several files without a range need a number in the name, or they would all claim the same
    // one: "cat" with three expected items gives cat_1.jpg, cat_2.jpg and so on, while a single
    // item becomes cat.jpg.
    const bool numbered = !request.range && request.expectedItemCount > 1;
    args << FileUtils::sanitizeFilename(request.outputFilename) +
                (numbered ? QStringLiteral("_{num}.{extension}") : QStringLiteral(".{extension}"));
    // "all" and the browser-items form do not get here from downloadWithProgress, because
    // batchRoute handles them and has no command-line fallback.
    if (request.range)
        args << QStringLiteral("--range") << *request.range;
    args << cookieArguments(request.cookiesFile, request.cookiesFromBrowser);
    // The filter is an expression that gallery-dl evaluates for each file, so media of another
    // type is passed over and not downloaded.
    if (request.imageOnly)
        args << QStringLiteral("--filter")
             << QStringLiteral("extension in ('jpg','jpeg','png','webp','gif','bmp','tiff','avif','heic')");
    if (request.videoOnly)
        args << QStringLiteral("--filter") << QStringLiteral("extension in ('mp4','webm','mkv','mov','avi')");
    if (PlatformDetector::isTikTokPhotoUrl(request.url))
        args << QStringLiteral("-o") << QStringLiteral("extractor.tiktok.user-agent=chrome");
    // A limit below 1 is left out, which means full speed. The check is repeated here because this
    // public function can be called without downloadWithProgress.
    if (request.speedLimitBytes && *request.speedLimitBytes >= 1)
        args << QStringLiteral("--limit-rate") << QString::number(*request.speedLimitBytes);
    // "--" keeps a URL that starts with "-" from reading as an option.
    args << QStringLiteral("--directory") << QString() << QStringLiteral("--") << request.url;
    return args;
}

QCoro::Task<GalleryDlTerminalEvent> GalleryDlDataSource::downloadWithProgress(GalleryDlDownloadRequest request,
                                                                              GalleryDlEventSink sink) {
    auto self = shared_from_this();
    // From here on the routes see either no limit or a positive one.
    if (request.speedLimitBytes && *request.speedLimitBytes < 1)
        request.speedLimitBytes.reset();
    const QString processKey = processKeyFor(request.url, request.outputFilename, request.range);
    const auto audioFormat = YtdlpFormatPlanning::normalizeAudioOutputFormat(request.audioFormat);
    // The output folder and audio format are added so that a record is used just for the same
    // target: the same plan as another format, or into another folder, starts afresh. Cleaning
    // makes /a/b/ and /a/b equal.
    const QString recoveryKey =
        processKey + kNul + QDir::cleanPath(request.outputDir) + kNul + audioFormat.value_or(QString());
    if (audioFormat) {
        // A record means the media files were fetched earlier. They go straight to complete() with
        // the paths already converted, and nothing is downloaded again.
        const auto record = m_audioRecoveries->take(recoveryKey);
        if (record) {
            auto completing = complete(request, record->sourcePaths, recoveryKey, record->convertedPaths);
            co_return co_await std::move(completing);
        }
    }
    const std::optional<QString> range = request.range;
    // Must be tested before the number check below, since neither form is a number and both would
    // otherwise end in the command-line route.
    if (range && (*range == QStringLiteral("all") || range->startsWith(kBrowserItemsPrefix))) {
        QList<int> selection;
        const bool countFits = request.expectedItemCount >= 2 && request.expectedItemCount <= 96;
        // The selection stays empty for "all", which batchRoute fills in itself. It also stays
        // empty for a list that cannot be parsed or a count outside 2 to 96, and batchRoute then
        // ends with an error.
        if (*range != QStringLiteral("all") && countFits)
            selection = parseBrowserItemNumbers(*range, request.expectedItemCount).value_or(QList<int>());
        auto batch = batchRoute(request, sink, selection, processKey);
        co_return co_await std::move(batch);
    }
    bool numbered = false;
    // The whole text must be a number: "3" is one item and goes the direct way, while "2-5" does
    // not parse and is left to gallery-dl's own range option.
    if (range)
        range->toInt(&numbered);
    if (TikTokItemSelector::parse(range) || numbered) {
        auto single = singleItemRoute(request, sink, processKey, recoveryKey);
        co_return co_await std::move(single);
    }
    auto cli = commandLineRoute(request, std::nullopt, processKey, recoveryKey);
    co_return co_await std::move(cli);
}

// The common last step for freshly downloaded files and for a recovery record. Only the latter
// brings previously converted paths; the other callers pass an empty list. batchRoute does not
// come through here.
QCoro::Task<GalleryDlTerminalEvent> GalleryDlDataSource::complete(GalleryDlDownloadRequest request, QStringList files,
                                                                  QString recoveryKey, QStringList previouslyConverted) {
    auto self = shared_from_this();
    GalleryAudioCompletion completion;
    completion.bitrateKbps = request.audioBitrateKbps;
    completion.format = request.audioFormat;
    completion.ffmpegLookup = m_options.ffmpegPath;
    completion.ffmpegPath = request.ffmpegPath;
    completion.files = std::move(files);
    completion.recoveryKey = std::move(recoveryKey);
    completion.previouslyConvertedPaths = std::move(previouslyConverted);
    auto completing = completeWithOptionalAudioExtraction(std::move(completion), m_audioRecoveries, m_transfers);
    co_return co_await std::move(completing);
}

// Makes at most two direct attempts: one with the remembered item and one with a refreshed item.
// If nothing was remembered, the refresh comes first and a single attempt remains. When no item
// can be found, or the last attempt allows a fallback, the command line takes over.
QCoro::Task<GalleryDlTerminalEvent> GalleryDlDataSource::singleItemRoute(GalleryDlDownloadRequest request,
                                                                         GalleryDlEventSink sink, QString processKey,
                                                                         QString recoveryKey) {
    auto self = shared_from_this();
    const auto selector = TikTokItemSelector::parse(request.range);
    // Is 0 when the range is a TikTok selector; the index is used only when there is no selector.
    const int index = request.range.value_or(QString()).toInt();
    std::optional<GalleryDlItem> item;
    if (selector)
        item = m_resolved->tiktokItem(request.url, *selector, request.proxyUrl);
    else
        item = m_resolved->item(request.url, index, request.proxyUrl);
    bool refreshed = false;
    std::optional<QString> lastError;
    while (true) {
        if (!item && !refreshed) {
            // Set before the refresh runs, so that a refresh without a result leaves the loop
            // below and is not repeated.
            refreshed = true;
            if (selector) {
                auto refreshing = refreshResolvedTikTokItem(request.url, *selector, request.proxyUrl);
                item = co_await std::move(refreshing);
            } else {
                auto refreshing = refreshResolvedItem(request.url, index, request.cookiesFile,
                                                      request.cookiesFromBrowser, request.proxyUrl);
                item = co_await std::move(refreshing);
            }
        }
        if (!item)
            break;
        GalleryDirectItemRequest direct{*item,          request.cookiesFile,  request.outputDir,
                                        request.outputFilename, processKey, request.proxyUrl,
                                        request.speedLimitBytes, request.url};
        auto downloading = downloadGalleryDirectItem(std::move(direct), sink, m_transfers);
        const GalleryDlTerminalEvent event = co_await std::move(downloading);
        if (const auto* done = std::get_if<GalleryDlDownloadComplete>(&event)) {
            auto completing = complete(request, done->files, recoveryKey, {});
            co_return co_await std::move(completing);
        }
        const auto* error = std::get_if<GalleryDlDownloadError>(&event);
        // A cancel, or an error that rules out a fallback, is the final answer and must not start
        // another attempt.
        if (!error || !error->fallbackAllowed)
            co_return event;
        // Kept for commandLineRoute, which reports it if it cannot start a run of its own.
        lastError = error->message;
        if (refreshed)
            break;
        // The remembered result has just failed, so it is dropped and a later plan will not start
        // from it. Clearing the item sends the loop back to the refresh.
        m_resolved->forget(request.url, request.proxyUrl);
        item.reset();
    }
    auto cli = commandLineRoute(request, lastError, processKey, recoveryKey);
    co_return co_await std::move(cli);
}

QCoro::Task<GalleryDlTerminalEvent> GalleryDlDataSource::batchRoute(GalleryDlDownloadRequest request,
                                                                    GalleryDlEventSink sink, QList<int> selection,
                                                                    QString processKey) {
    auto self = shared_from_this();
    const auto items = m_resolved->items(request.url, request.proxyUrl);
    const int expected = request.expectedItemCount;
    // The selected numbers refer to the remembered list. If that list is gone or its length
    // differs from the expected count, a number could mean another item, so the batch ends before
    // any transfer.
    if (expected < 2 || expected > 96 || !items || expected != items->size())
        co_return GalleryDlDownloadError{QStringLiteral("Browser media collection is no longer available"), true};
    // The selection arrives empty in this case, so each number from 1 to the size is added once.
    if (request.range == QStringLiteral("all")) {
        for (int n = 1; n <= items->size(); ++n)
            selection.append(n);
    }
    QStringList files;
    QList<int> completed;
    QList<int> failed;
    // Items run one after another, which lets the progress of the whole be worked out from the
    // position alone.
    for (int i = 0; i < selection.size(); ++i) {
        const int number = selection[i];
        // Numbers count from 1: number 3 reads items->at(2) and saves as "cat_3" when the plan's
        // name is "cat". The item's index is added to the plan's key behind a separator, so items
        // have keys of their own and a cancel of the plan still finds them by prefix.
        GalleryDirectItemRequest direct{items->at(number - 1),
                                        request.cookiesFile,
                                        request.outputDir,
                                        request.outputFilename + QLatin1Char('_') + QString::number(number),
                                        processKey + kNul + QString::number(items->at(number - 1).index),
                                        request.proxyUrl,
                                        request.speedLimitBytes,
                                        request.url};
        // Position and number differ for a partial selection: with items 2 and 5 chosen, item 5
        // has position 1 of 2 for the progress but is published as number 5.
        auto downloading =
            downloadGalleryDirectItem(std::move(direct), batchItemSink(sink, i, int(selection.size()), number), m_transfers);
        const GalleryDlTerminalEvent event = co_await std::move(downloading);
        // A cancel ends the whole batch, not just this item. Files published before it are not
        // removed here.
        if (std::holds_alternative<GalleryDlDownloadCancelled>(event))
            co_return event;
        if (const auto* done = std::get_if<GalleryDlDownloadComplete>(&event)) {
            files += done->files;
            completed.append(number);
        } else {
            // Any other outcome is noted, and the remaining items still get their turn.
            failed.append(number);
        }
    }
    // Only a batch without a single file is an error. With at least one it counts as complete, and
    // the lists of completed and failed numbers show what is absent.
    if (files.isEmpty())
        co_return GalleryDlDownloadError{QStringLiteral("Downloaded 0/%1 files").arg(selection.size()), true};
    if (!failed.isEmpty())
        appLogger().warning(QStringLiteral("[gallery-dl] Browser collection completed partially: %1/%2")
                                .arg(files.size())
                                .arg(selection.size()));
    co_return GalleryDlDownloadComplete{files, completed, failed, expected};
}

QCoro::Task<GalleryDlTerminalEvent> GalleryDlDataSource::commandLineRoute(GalleryDlDownloadRequest request,
                                                                          std::optional<QString> lastError,
                                                                          QString processKey, QString recoveryKey) {
    auto self = shared_from_this();
    // TikTok downloads end here and are not handed to gallery-dl; for them this route does nothing
    // but report the earlier error.
    if (isTikTokUrl(request.url))
        co_return errorOr(lastError, QStringLiteral("TikTok direct media is unavailable"));
    co_await initialize();
    if (!m_galleryDlPath)
        co_return errorOr(lastError, QStringLiteral("gallery-dl binary not found"));
    // Lies inside the output folder, so publishing a file is normally a move within one file
    // system.
    const QString staging = QDir(request.outputDir).filePath(cliStagingName(processKey));
    bool writable = true;
    try {
        auto ensuring = FileUtils::ensureDirectoryExists(request.outputDir);
        co_await std::move(ensuring);
        const QString root = QDir::cleanPath(QFileInfo(request.outputDir).absoluteFilePath());
        if (!m_transfers->sweptCliRoots.contains(root)) {
            // Marked before the sweep is awaited, so a second download into the same folder that
            // starts meanwhile does not sweep it too.
            m_transfers->sweptCliRoots.insert(root);
            auto sweeping = StaleCredentialTempSweeper::runGalleryCli(root);
            co_await std::move(sweeping);
        }
        // Comes after the sweep, so the folder exists whatever was removed. mkpath also succeeds
        // on an existing folder, which keeps the files of an earlier run available.
        if (!QDir().mkpath(staging))
            throw FileSystemException(QStringLiteral("Cannot create the staging folder"), staging,
                                      osErrorFromErrno(QStringLiteral("mkdir"), errno));
    } catch (const FileSystemException&) {
        appLogger().warning(QStringLiteral("[gallery-dl] Download folder is not writable (FileSystemException)"));
        writable = false;
    }
    if (!writable)
        co_return errorOr(lastError, QStringLiteral("Cannot write to the download folder"));

    std::unique_ptr<SensitiveGalleryDlConfig> config =
        GalleryDlProxyConfig::write(request.proxyUrl, m_options.privateFolder);
    QStringList arguments = GalleryDlProxyConfig::arguments(config.get());
    // Must follow the configuration arguments, because this list ends with "--" and the URL, after
    // which no option would be recognised.
    arguments << downloadArguments(request, staging);

    auto output = std::make_shared<CliOutput>(CliOutput{staging, {}});
    const auto cancellation = ProcessCancellation::create();
    ProcessTimeoutRunOptions options;
    options.cancellation = cancellation;
    options.environment = buildEnvironment(request.ffmpegPath);
    options.onStdoutLine = stdoutCollector(output);
    // Registered before the process starts, so a cancel that arrives while it is starting already
    // finds it.
    m_activeProcesses.insert(processKey, cancellation);
    // Stands for a run that gave no exit code, so that it cannot pass for a success below.
    int exitCode = -1;
    QString stderrText;
    std::optional<QString> startFailure;
    try {
        auto running = ProcessHelper::runDirectWithTimeout(*m_galleryDlPath, arguments, kNoTimeLimit, options);
        const ProcessResult result = co_await std::move(running);
        exitCode = result.exitCode;
        stderrText = result.stderrText;
    } catch (const ProcessStartException& e) {
        startFailure = e.message();
    } catch (const ProcessCancelledException&) {
        // A cancelled run goes on below, so files that were finished before the cancel are still
        // published.
        exitCode = -1;
    }
    // gallery-dl has ended and no longer needs the proxy configuration, so it is removed before
    // the possibly slow publishing.
    if (config)
        config->remove();
    // The same plan may have been started again under this key, or a cancel may have taken the
    // entry out. Only this run's own entry may be removed, or the newer run could no longer be
    // cancelled.
    if (m_activeProcesses.value(processKey) == cancellation)
        m_activeProcesses.remove(processKey);
    if (startFailure) {
        removeEmptyFolders(staging);
        co_return GalleryDlDownloadError{QStringLiteral("Failed to start gallery-dl: ") + *startFailure, true};
    }

    QStringList published;
    bool publishFailed = false;
    for (const QString& file : output->produced) {
        // A file that gallery-dl reports outside the staging folder is listed where it lies and is
        // not moved.
        if (!isInsideFolder(file, staging)) {
            published.append(file);
            continue;
        }
        try {
            // Only the file name is kept, so folders inside staging are flattened: sub/cat.jpg
            // lands as cat.jpg. If that name is taken, the result is the numbered path that
            // publishGalleryMedia returns, which is why its answer is stored and not the target.
            auto publishing = publishStagedFile(file, QDir(request.outputDir).filePath(QFileInfo(file).fileName()));
            published.append(co_await std::move(publishing));
        } catch (const FileSystemException& e) {
            appLogger().warning(
                QStringLiteral("[gallery-dl] Could not move a finished file into the download folder (%1)")
                    .arg(e.osError().code));
            // The loop goes on, so one blocked file does not hold back the others.
            publishFailed = true;
        }
    }
    // A file that could not be moved keeps its folder alive. The next run of the same plan uses
    // the same folder and can pick the file up from a skipped line.
    removeEmptyFolders(staging);
    // Checked before the success case, so files that did move cannot hide one that is still in
    // staging.
    if (publishFailed)
        co_return GalleryDlDownloadError{QStringLiteral("Could not move the download into the download folder"), true};
    // Files count for more than the exit code: a run that ends with an error after delivering some
    // of them is completed with those. Exit code 0 without any file, for example when a filter
    // matched nothing, is an error.
    if (exitCode == 0 || !published.isEmpty()) {
        if (published.isEmpty())
            co_return GalleryDlDownloadError{QStringLiteral("No files were downloaded"), true};
        auto completing = complete(request, published, recoveryKey, {});
        co_return co_await std::move(completing);
    }
    const QString redacted = GalleryDlProxyConfig::redactCredentials(stderrText, request.proxyUrl).trimmed();
    // The hint may read the unredacted text because it returns fixed sentences and no part of its
    // input. Failing that, the message comes from the redacted text, and last from the exit code,
    // as in "Download failed (exit code: 4)".
    QString message = failureHint(stderrText)
                          .value_or(GalleryDlErrors::extractErrorMessage(redacted).value_or(
                              QStringLiteral("Download failed (exit code: %1)").arg(exitCode)));
    appLogger().error(QStringLiteral("[gallery-dl] Download failed: ") + message);
    co_return GalleryDlDownloadError{message, true};
}

QCoro::Task<> GalleryDlDataSource::cancelDownloadForPlan(QString outputFilename, std::optional<QString> range,
                                                         QString url) {
    auto self = shared_from_this();
    const QString processKey = processKeyFor(url, outputFilename, range);
    // Keys are collected first, because cancelling a transfer may change the map while it is being
    // walked.
    QStringList keys;
    for (auto it = m_transfers->handles.cbegin(); it != m_transfers->handles.cend(); ++it) {
        // The separator after the key matters: a plan with range "1" must not match one with range
        // "12", yet it has to match its own items, whose keys continue behind the separator.
        if (it.key() == processKey || it.key().startsWith(processKey + kNul))
            keys.append(it.key());
    }
    for (const QString& key : keys) {
        // Looked up again, since cancelling an earlier key may have removed this entry as well.
        const auto handle = m_transfers->handles.constFind(key);
        if (handle == m_transfers->handles.constEnd())
            continue;
        // Set before cancel(), so the mark is already there if the transfer reacts at once.
        m_transfers->cancelledKeys.insert(key);
        // The entry may vanish during cancel(), which would leave the iterator dangling; the copy
        // keeps the function alive and the part file's path readable afterwards.
        const GalleryTransferRegistry::Handle copy = *handle;
        copy.cancel();
        QFile::remove(copy.partFile);
    }
    // Takes the entry out together with the lookup; commandLineRoute then finds no entry of its
    // own and leaves the map alone. Without a run the result is null and nothing happens.
    if (const auto cancellation = m_activeProcesses.take(processKey))
        cancellation->cancel();
    co_return;
}

// Answers none for every failure it catches instead of throwing, so that singleItemRoute can move
// on to its last route.
QCoro::Task<std::optional<GalleryDlItem>> GalleryDlDataSource::refreshResolvedItem(
    QString url, int index, std::optional<QString> cookiesFile, std::optional<QString> cookiesFromBrowser,
    std::optional<QString> proxyUrl) {
    auto self = shared_from_this();
    // TikTok is asked through the refresher alone; gallery-dl is not tried for it in this method.
    if (isTikTokUrl(url)) {
        try {
            auto resolving = resolveTikTokInfo(url, proxyUrl);
            const GalleryDlInfo info = co_await std::move(resolving);
            co_return galleryItemAt(info, index);
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("[TikTok] Direct media refresh failed (%1)")
                                    .arg(QString::fromUtf8(typeid(e).name())));
        }
        co_return std::nullopt;
    }
    co_await initialize();
    // Tested here to end quietly; extractInfo would throw binaryNotFound and leave a warning in
    // the log.
    if (!m_galleryDlPath)
        co_return std::nullopt;
    try {
        auto extracting = extractInfo(url, cookiesFile, cookiesFromBrowser, proxyUrl, nullptr);
        // The extraction also stores its result, so other items of the same URL can be served from
        // m_resolved afterwards.
        const GalleryDlInfo info = co_await std::move(extracting);
        co_return galleryItemAt(info, index);
    } catch (const std::exception& e) {
        appLogger().warning(QStringLiteral("[gallery-dl] Could not refresh resolved media; trying final fallback (%1)")
                                .arg(QString::fromUtf8(typeid(e).name())));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<GalleryDlItem>> GalleryDlDataSource::refreshResolvedTikTokItem(QString url,
                                                                                         TikTokItemSelector selector,
                                                                                         std::optional<QString> proxyUrl) {
    auto self = shared_from_this();
    if (!isTikTokUrl(url))
        co_return std::nullopt;
    // Photo URLs skip this step because resolveTikTokInfo refuses them.
    if (!PlatformDetector::isTikTokPhotoUrl(url)) {
        try {
            auto resolving = resolveTikTokInfo(url, proxyUrl);
            const GalleryDlInfo info = co_await std::move(resolving);
            // A result without the wanted item is no answer either, and gallery-dl is tried next
            // just as after an exception.
            if (auto item = selectTikTokItem(info, selector))
                co_return item;
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("[TikTok] Stable media refresh failed (%1); trying gallery-dl")
                                    .arg(QString::fromUtf8(typeid(e).name())));
        }
    }
    co_await initialize();
    if (!m_galleryDlPath)
        co_return std::nullopt;
    try {
        // Runs without cookies, so extractInfoImpl applies the shorter photo limit to a photo URL.
        auto extracting = extractInfo(url, std::nullopt, std::nullopt, proxyUrl, nullptr);
        const GalleryDlInfo info = co_await std::move(extracting);
        co_return selectTikTokItem(info, selector);
    } catch (const std::exception& e) {
        appLogger().warning(QStringLiteral("[TikTok] gallery-dl media refresh failed (%1)")
                                .arg(QString::fromUtf8(typeid(e).name())));
    }
    co_return std::nullopt;
}

} // namespace korvel
