/*
 * Turns one struct of optional callables and objects into the port objects that a download road
 * and a home controller take. Building either one copies the whole struct into a shared constant
 * snapshot, and the adapters in `fake_intake` answer out of that snapshot. Bindings therefore have
 * to be in place before `road` or `controller` is called; assigning a callable afterwards changes
 * nothing already built. Objects held by shared pointer stay common to the struct and its
 * snapshots, so their state remains visible to the test. The road and the controller take separate
 * snapshots, each made when its own ports are built.
 */
#pragma once

#include "support/direct_connection.h"
#include "core/platform/path_service.h"
#include "core/platform/timer_source.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "features/executions/domain/no_executions.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/download_runtime/domain/runtime/download_queue.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_submission/data/download_road.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/search_suggestions_notifier.h"

#include <functional>
#include <memory>

namespace korvel::test {

// The road's collaborators as a test binds them, one callable or object per
// answer; each one left unbound answers as if there were nothing there (no
// row, no preview, the keys for texts, the system's folders).
struct FakeIntakePorts {
    // `Extraction::extract` calls this without testing it first, so a test whose road extracts has
    // to bind it. An empty std::function throws std::bad_function_call when called.
    std::function<QCoro::Task<Result<VideoInfo>>(ExtractionRequest)> extractVideoInfo;
    std::function<std::optional<VideoInfo>(QString url)> cachedExtraction;
    std::function<void(QString url, VideoInfo info)> rememberExtraction;
    std::function<void(QString url, VideoInfo info)> addToHistory;
    // Like `extractVideoInfo`, this is called directly, so it needs a binding wherever a catalog
    // is refreshed.
    std::function<QCoro::Task<GalleryDlInfo>(QString url, std::optional<QString> proxyUrl)> refreshTikTokCatalog;
    std::function<void(QString url, GalleryDlInfo catalog, std::optional<QString> proxyUrl)> rememberResolvedInfo;
    std::function<QCoro::Task<Result<DownloadEntity>>(NewDownload)> createDownloadRow;
    std::function<QCoro::Task<void>(qint64 id)> deleteDownload;
    std::function<QCoro::Task<void>(qint64 id)> cancelDownload;
    std::function<QCoro::Task<void>(qint64 id)> purgeDownload;
    std::function<QCoro::Task<void>(qint64 id, std::optional<QString> title, std::optional<QString> thumbnail,
                                    std::optional<QString> uploader)>
        enrichDownloadMetadata;
    // Called afresh for each question, not once at the start. A lambda that reads the test's own
    // variable by reference lets the test change settings after the road is built.
    std::function<SettingsState()> settings;
    std::function<ActivePresetState()> activePreset;
    std::function<std::optional<PlatformQualityPreference>(VideoPlatform)> platformPreference;
    std::function<bool()> qualityFallbackEnabled;
    std::function<QCoro::Task<void>(PlatformQualityPreference)> savePlatformPreference;
    std::function<QCoro::Task<bool>(DownloadConfig)> saveFormatDefaults;
    // An object in its own right, not a callable: it goes into the road's ports as it is, and a
    // `DirectConnection` takes its place when it is null.
    std::shared_ptr<ProxySource> proxySource;
    std::function<std::optional<qint64>()> speedLimitBytes;
    std::function<QCoro::Task<bool>(QString gone, QString chosen)> replaceSaveFolder;
    std::function<std::optional<TikTokDownloadOptions>()> tiktokDownloadProfile;
    std::function<std::optional<VideoPreview>()> radarPreview;
    std::function<QCoro::Task<std::optional<VideoPreview>>(QString url)> fetchPreview;
    std::function<void(QString event, QVariantMap properties)> track;
    std::function<void(QString type, QString title, QString body)> notify;
    RuntimeLog log;
    TextLookup tr;
    std::function<QString(const QString& key, const QMap<QString, QString>& arguments)> format;
    std::function<QCoro::Task<bool>()> isWifi;
    std::function<std::optional<bool>()> ffmpegAvailable;
    std::shared_ptr<const PathService> paths;
    std::function<QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>>()> sourceProbeFactory;
    std::function<void()> invalidateSourceProbeFactory;
    // Each callable here is tested separately, so a test can bind just the report it wants to
    // watch and leave the others to do nothing.
    struct CapturePopup {
        std::function<QCoro::Task<void>(PopupActionResult)> setActionResult;
        std::function<void(QString operationId, qint64 downloadId)> registerPopupOriginatedDownloadId;
        std::function<void(QString operationId)> registerPopupStartFailure;
        std::function<void(QString url)> allowDownloadRetry;
    } capturePopup;

    std::shared_ptr<ExtractionNotifier> extraction;
    std::shared_ptr<DownloadsNotifier> downloads;
    // The queue the downloads notifier drives, as the road starts through it.
    std::shared_ptr<DownloadQueue> queue;
    std::shared_ptr<CircuitBreakerService> breaker;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<PlaylistContextHolder> playlistContext;
    std::shared_ptr<PlaylistSheetOpenCount> playlistSheets;
    // Left null, a new notifier is made inside `homePorts`, where the test has no handle on it
    // through this struct. Bind one here to look at the errors shown at the field.
    std::shared_ptr<UrlFieldErrorNotifier> urlFieldError;
    std::shared_ptr<HomeLibraryServices> library;
    // None: a vault that stays locked.
    std::shared_ptr<VaultDownloadOutputs> vault;
    // None: a process without executions, whose acceptor says so.
    std::shared_ptr<ExecutionAcceptor> executions;
    // A real settings port in place of the callables above.
    std::shared_ptr<IntakeSettings> settingsPort;
    // What the browser stamped of the pages it hands over.
    std::shared_ptr<DownloadRefererHolder> referers = std::make_shared<DownloadRefererHolder>();

    // Builds a new set of adapters on every call, over the struct as it is at that moment. The
    // three arguments are passed through untouched.
    DownloadRoadPorts roadPorts(std::shared_ptr<DownloadStarter> starter, std::shared_ptr<CookieLeases> cookies,
                                std::shared_ptr<StartNotices> notices) const;
    // Covers what the controller needs beyond its road, its executions and its prompter, which are
    // passed to it separately.
    IntakePorts homePorts() const;
    // The road built of these, with these notices.
    std::shared_ptr<DownloadRoad> road(std::shared_ptr<DownloadStarter> starter,
                                       std::shared_ptr<CookieLeases> cookies,
                                       std::shared_ptr<StartNotices> notices) const;
    // The controller over `road` and these executions.
    std::shared_ptr<HomeDownloadController> controller(std::shared_ptr<DownloadRoad> road,
                                                       std::shared_ptr<IntakePrompter> prompter) const;
    // The controller over a road built of these.
    std::shared_ptr<HomeDownloadController> controller(std::shared_ptr<DownloadStarter> starter,
                                                       std::shared_ptr<CookieLeases> cookies,
                                                       std::shared_ptr<StartNotices> notices,
                                                       std::shared_ptr<IntakePrompter> prompter) const;
};

namespace fake_intake {

// The vault's dialog was cancelled: nothing is reserved.
class LockedVault final : public VaultDownloadOutputs {
public:
    // Both arguments are ignored, since the answer is the same for any download. With no folder
    // ever reserved, `releaseUnused` has nothing to give back.
    QCoro::Task<VaultOutputReservation> reserve(int, QString) override {
        co_return VaultOutputReservation::stayedLocked();
    }
    QCoro::Task<> releaseUnused(QList<VaultOutputFolder>) override { co_return; }
};

using Bound = std::shared_ptr<const FakeIntakePorts>;

// Holds the snapshot by shared pointer, as the other adapters over it do. The bindings thus live
// as long as any one adapter, even when the `FakeIntakePorts` they were copied from was a local
// variable that is gone.
struct Extraction final : ExtractionService {
    Bound f;
    explicit Extraction(Bound bound) : f(std::move(bound)) {}
    QCoro::Task<Result<VideoInfo>> extract(ExtractionRequest request) override {
        return f->extractVideoInfo(std::move(request));
    }
    // Unbound means a cache miss, so the caller sees the same answer as for a URL that was never
    // extracted.
    std::optional<VideoInfo> cached(const QString& url) const override {
        return f->cachedExtraction ? f->cachedExtraction(url) : std::nullopt;
    }
    void remember(QString url, VideoInfo info) override {
        if (f->rememberExtraction)
            f->rememberExtraction(std::move(url), std::move(info));
    }
};

struct History final : ExtractionHistory {
    Bound f;
    explicit History(Bound bound) : f(std::move(bound)) {}
    // The bound callable is an ordinary function with no task to await, so it has finished before
    // this coroutine returns its completed task.
    QCoro::Task<void> add(QString url, VideoInfo info) override {
        if (f->addToHistory)
            f->addToHistory(std::move(url), std::move(info));
        co_return;
    }
    // The road never lists copied links.
    QCoro::Task<void> rememberClipboardUrl(QString) override { co_return; }
};

struct Catalogs final : TikTokCatalogs {
    Bound f;
    explicit Catalogs(Bound bound) : f(std::move(bound)) {}
    // Returns the callable's own task without wrapping it, so a failure inside that task reaches
    // whoever awaits it unchanged.
    QCoro::Task<GalleryDlInfo> refresh(QString url, std::optional<QString> proxyUrl) override {
        return f->refreshTikTokCatalog(std::move(url), std::move(proxyUrl));
    }
    void remember(QString url, GalleryDlInfo catalog, std::optional<QString> proxyUrl) override {
        if (f->rememberResolvedInfo)
            f->rememberResolvedInfo(std::move(url), std::move(catalog), std::move(proxyUrl));
    }
};

// Awaits an optional command and completes at once when there is none. `command` is taken by value
// on purpose: a coroutine lambda reaches its captures through the lambda object, and this copy in
// the frame keeps that object alive until the await is over. With a reference, the captures would
// depend on the adapter still being there.
inline QCoro::Task<void> run(std::function<QCoro::Task<void>(qint64)> command, qint64 id) {
    if (command) {
        auto running = command(id);
        co_await std::move(running);
    }
}

struct Rows final : DownloadRowCommands {
    Bound f;
    explicit Rows(Bound bound) : f(std::move(bound)) {}
    // This is a plain function that returns a task, and a function body can't mix `return` of a
    // task with `co_return`. The answer for the unbound case therefore comes from a coroutine of
    // its own, `refused`.
    QCoro::Task<Result<DownloadEntity>> create(NewDownload row) override {
        if (f->createDownloadRow)
            return f->createDownloadRow(std::move(row));
        return refused();
    }
    // The three commands by id differ only in the callable they pick; `run` does the awaiting and
    // lets an unbound one succeed silently. A test that expects a row to be removed must bind the
    // callable to notice it.
    QCoro::Task<void> remove(qint64 id) override { return run(f->deleteDownload, id); }
    QCoro::Task<void> cancel(qint64 id) override { return run(f->cancelDownload, id); }
    QCoro::Task<void> purge(qint64 id) override { return run(f->purgeDownload, id); }
    QCoro::Task<void> enrichMetadata(qint64 id, std::optional<QString> title, std::optional<QString> thumbnail,
                                     std::optional<QString> uploader) override {
        return enrichWith(f->enrichDownloadMetadata, id, std::move(title), std::move(thumbnail), std::move(uploader));
    }

private:
    // Without a bound store, creating a row is a failure result and not an exception, so the road
    // takes its ordinary path for a refused row.
    static QCoro::Task<Result<DownloadEntity>> refused() {
        co_return Result<DownloadEntity>::failure(AppException::download(QStringLiteral("no download store")));
    }
    // Works like `run` for a command with more arguments. `Enrich` is deduced as the std::function
    // type and taken by value, which keeps the callable and its captures in this frame during the
    // await.
    template <typename Enrich>
    static QCoro::Task<void> enrichWith(Enrich enrich, qint64 id, std::optional<QString> title,
                                        std::optional<QString> thumbnail, std::optional<QString> uploader) {
        if (enrich) {
            auto writing = enrich(id, title, thumbnail, uploader);
            co_await std::move(writing);
        }
    }
};

// Answers every settings question from the callables. It is left out altogether when
// `settingsPort` is set, and then none of the settings callables in the struct is read by the
// road.
struct Settings final : IntakeSettings {
    Bound f;
    explicit Settings(Bound bound) : f(std::move(bound)) {}
    SettingsState settings() const override { return f->settings ? f->settings() : SettingsState{}; }
    ActivePresetState activePreset() const override {
        return f->activePreset ? f->activePreset() : ActivePresetState{};
    }
    std::optional<PlatformQualityPreference> platformPreference(VideoPlatform platform) const override {
        return f->platformPreference ? f->platformPreference(platform) : std::nullopt;
    }
    // Unbound counts as enabled. The left side is true for an empty callable and ends the test
    // there, so the right side runs only when there is something to call: unbound gives true, a
    // callable returning false gives false.
    bool qualityFallbackEnabled() const override { return !f->qualityFallbackEnabled || f->qualityFallbackEnabled(); }
    QCoro::Task<void> savePlatformPreference(PlatformQualityPreference choice) override {
        return saveWith(f->savePlatformPreference, std::move(choice));
    }
    // The two saves that answer with a bool have opposite defaults: unbound, this one reports
    // success, while `replaceSaveFolder` reports that nothing was replaced.
    QCoro::Task<bool> saveFormatDefaults(DownloadConfig config) override {
        return answerWith(f->saveFormatDefaults, std::move(config));
    }
    std::optional<qint64> speedLimitBytes() const override {
        return f->speedLimitBytes ? f->speedLimitBytes() : std::nullopt;
    }
    QCoro::Task<bool> replaceSaveFolder(QString gone, QString chosen) override {
        return replaceWith(f->replaceSaveFolder, std::move(gone), std::move(chosen));
    }
    std::optional<TikTokDownloadOptions> tiktokDownloadProfile() const override {
        return f->tiktokDownloadProfile ? f->tiktokDownloadProfile() : std::nullopt;
    }

private:
    // The value is moved into this frame first and into the callable afterwards, so the caller's
    // argument may end as soon as the task has been returned.
    template <typename Save, typename Value>
    static QCoro::Task<void> saveWith(Save save, Value value) {
        if (save) {
            auto saving = save(std::move(value));
            co_await std::move(saving);
        }
    }
    // Does the same as `saveWith` but passes on the callable's verdict, with true standing in for
    // a missing one.
    template <typename Save, typename Value>
    static QCoro::Task<bool> answerWith(Save save, Value value) {
        if (!save)
            co_return true;
        auto saving = save(std::move(value));
        co_return co_await std::move(saving);
    }
    // A missing callable answers false here, so a test about a vanished folder has to bind
    // `replaceSaveFolder` for the choice to count as kept.
    template <typename Replace>
    static QCoro::Task<bool> replaceWith(Replace replace, QString gone, QString chosen) {
        if (!replace)
            co_return false;
        auto keeping = replace(std::move(gone), std::move(chosen));
        co_return co_await std::move(keeping);
    }
};

// `fetch` is asynchronous and `radar` answers on the spot. Both give nullopt when unbound, which
// reads as no preview rather than as a failed one.
struct Previews final : MediaPreviews {
    Bound f;
    explicit Previews(Bound bound) : f(std::move(bound)) {}
    QCoro::Task<std::optional<VideoPreview>> fetch(QString url) override { return fetchWith(f->fetchPreview, std::move(url)); }
    std::optional<VideoPreview> radar() const override { return f->radarPreview ? f->radarPreview() : std::nullopt; }

private:
    template <typename Fetch>
    static QCoro::Task<std::optional<VideoPreview>> fetchWith(Fetch fetch, QString url) {
        if (!fetch)
            co_return std::nullopt;
        auto fetching = fetch(std::move(url));
        co_return co_await std::move(fetching);
    }
};

// Reports go one way: an unbound callable drops the event, notice or log line, and the road is
// told nothing about it.
struct Reports final : IntakeReports {
    Bound f;
    explicit Reports(Bound bound) : f(std::move(bound)) {}
    void track(const QString& event, const QVariantMap& properties) override {
        if (f->track)
            f->track(event, properties);
    }
    void notify(const QString& type, const QString& title, const QString& body) override {
        if (f->notify)
            f->notify(type, title, body);
    }
    void log(LogLevel level, const QString& line) override {
        if (f->log)
            f->log(level, line);
    }
};

// Without a lookup the key itself is the text, so a test can compare against keys and stay
// independent of any language.
struct Texts final : IntakeTexts {
    Bound f;
    explicit Texts(Bound bound) : f(std::move(bound)) {}
    QString translate(const QString& key) const override { return f->tr ? f->tr(key) : key; }
    // Falls back to `translate`, and the arguments are then dropped. With neither callable bound,
    // formatting the key "saved" with a name argument returns just "saved"; a test that checks
    // inserted values has to bind `format`.
    QString format(const QString& key, const QMap<QString, QString>& arguments) const override {
        return f->format ? f->format(key, arguments) : translate(key);
    }
};

struct Environment final : DownloadEnvironment {
    Bound f;
    // Made for every environment, bound paths or not, because `paths` returns a reference and
    // needs an object that lives as long as this adapter.
    std::shared_ptr<const PathService> system = std::make_shared<PlatformPathService>();
    explicit Environment(Bound bound) : f(std::move(bound)) {}
    // Unbound answers true, so a test about a connection other than Wi-Fi has to bind `isWifi` to
    // return false.
    QCoro::Task<bool> isWifi() override { return askWith(f->isWifi); }
    // Three answers are possible: true, false and nullopt for not known. Unbound gives nullopt,
    // which isn't the same as saying that ffmpeg is missing.
    std::optional<bool> ffmpegAvailable() const override {
        return f->ffmpegAvailable ? f->ffmpegAvailable() : std::nullopt;
    }
    // The reference points into the snapshot or to `system`, both held by this adapter, so it is
    // good only while the adapter lives.
    const PathService& paths() const override { return f->paths ? *f->paths : *system; }

private:
    template <typename Ask>
    static QCoro::Task<bool> askWith(Ask ask) {
        if (!ask)
            co_return true;
        auto asking = ask();
        co_return co_await std::move(asking);
    }
};

struct Probes final : SourceProbes {
    Bound f;
    explicit Probes(Bound bound) : f(std::move(bound)) {}
    // Unbound, the task completes with a null factory, so the caller has to be ready for a null
    // pointer.
    QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> factory() override { return readWith(f->sourceProbeFactory); }
    void invalidate() override {
        if (f->invalidateSourceProbeFactory)
            f->invalidateSourceProbeFactory();
    }

private:
    template <typename Read>
    static QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> readWith(Read read) {
        if (!read)
            co_return std::shared_ptr<SourceProbeCoordinatorFactory>();
        auto reading = read();
        co_return co_await std::move(reading);
    }
};

struct Popup final : CapturePopupReports {
    Bound f;
    explicit Popup(Bound bound) : f(std::move(bound)) {}
    // The result is awaited through `sendWith`, whereas the register and retry reports below are
    // plain calls that have finished on return.
    QCoro::Task<void> setActionResult(PopupActionResult result) override {
        return sendWith(f->capturePopup.setActionResult, std::move(result));
    }
    void registerPopupOriginatedDownloadId(QString operationId, qint64 downloadId) override {
        if (f->capturePopup.registerPopupOriginatedDownloadId)
            f->capturePopup.registerPopupOriginatedDownloadId(std::move(operationId), downloadId);
    }
    void registerPopupStartFailure(QString operationId) override {
        if (f->capturePopup.registerPopupStartFailure)
            f->capturePopup.registerPopupStartFailure(std::move(operationId));
    }
    void allowDownloadRetry(QString url) override {
        if (f->capturePopup.allowDownloadRetry)
            f->capturePopup.allowDownloadRetry(std::move(url));
    }

private:
    template <typename Send>
    static QCoro::Task<void> sendWith(Send send, PopupActionResult result) {
        if (send) {
            auto sending = send(std::move(result));
            co_await std::move(sending);
        }
    }
};

} // namespace fake_intake

// Port by port, an object bound in the struct wins; otherwise an adapter or a default takes the
// place.
inline DownloadRoadPorts FakeIntakePorts::roadPorts(std::shared_ptr<DownloadStarter> starter,
                                                    std::shared_ptr<CookieLeases> cookies,
                                                    std::shared_ptr<StartNotices> notices) const {
    // One snapshot serves all the adapters made here, so they agree on the bindings. Copying a
    // std::function copies its lambda too: state captured by value or changed in a mutable lambda
    // is separate from the test's copy, while captured references and shared pointers still lead
    // to the test's objects.
    const auto bound = std::make_shared<const FakeIntakePorts>(*this);
    DownloadRoadPorts ports;
    ports.starter = std::move(starter);
    ports.cookies = std::move(cookies);
    ports.notices = std::move(notices);
    ports.extraction = std::make_shared<fake_intake::Extraction>(bound);
    ports.history = std::make_shared<fake_intake::History>(bound);
    ports.rows = std::make_shared<fake_intake::Rows>(bound);
    // The choice is for the whole port and isn't merged: a `settingsPort` replaces all the
    // callables, even those it might have had in common with them.
    ports.settings = settingsPort ? settingsPort : std::make_shared<fake_intake::Settings>(bound);
    ports.proxy = proxySource ? proxySource : std::make_shared<DirectConnection>();
    ports.previews = std::make_shared<fake_intake::Previews>(bound);
    ports.reports = std::make_shared<fake_intake::Reports>(bound);
    ports.texts = std::make_shared<fake_intake::Texts>(bound);
    ports.environment = std::make_shared<fake_intake::Environment>(bound);
    ports.catalogs = std::make_shared<fake_intake::Catalogs>(bound);
    ports.queue = queue;
    ports.breaker = breaker;
    ports.timers = timers;
    ports.library = library;
    // A null vault becomes one whose reservations all answer that it stayed locked, so a download
    // into the vault needs a bound one.
    ports.vault = vault ? vault : std::make_shared<fake_intake::LockedVault>();
    // The referer holder fills the `formats` port. It is the struct's own object and not a copy,
    // so what a test records in `referers` later is still seen by the road.
    ports.formats = referers;
    return ports;
}

// Takes a snapshot of its own, later than the road's when the road was built first. A callable
// changed between the two is seen through these ports only.
inline IntakePorts FakeIntakePorts::homePorts() const {
    const auto bound = std::make_shared<const FakeIntakePorts>(*this);
    IntakePorts ports;
    ports.downloads = downloads;
    ports.extraction = extraction;
    ports.urlFieldError = urlFieldError ? urlFieldError : std::make_shared<UrlFieldErrorNotifier>();
    ports.sourceProbes = std::make_shared<fake_intake::Probes>(bound);
    ports.capturePopup = std::make_shared<fake_intake::Popup>(bound);
    // As with `urlFieldError`, the default is new on each call; two controllers share a sheet
    // count or a playlist context only when the struct holds one.
    ports.playlistSheets = playlistSheets ? playlistSheets : std::make_shared<PlaylistSheetOpenCount>();
    ports.playlistContexts = playlistContext ? playlistContext : std::make_shared<PlaylistContextHolder>();
    return ports;
}

inline std::shared_ptr<DownloadRoad>
FakeIntakePorts::road(std::shared_ptr<DownloadStarter> starter, std::shared_ptr<CookieLeases> cookies,
                      std::shared_ptr<StartNotices> notices) const {
    return std::make_shared<DownloadRoad>(
        roadPorts(std::move(starter), std::move(cookies), std::move(notices)));
}

inline std::shared_ptr<HomeDownloadController>
FakeIntakePorts::controller(std::shared_ptr<DownloadRoad> road,
                            std::shared_ptr<IntakePrompter> prompter) const {
    // `executions` is read here and not by the road, so it may still be set after the road has
    // been built. `HomeRoad` relies on that order.
    return std::make_shared<HomeDownloadController>(
        std::move(road), executions ? executions : std::make_shared<NoExecutions>(), std::move(prompter),
        homePorts());
}

inline std::shared_ptr<HomeDownloadController>
FakeIntakePorts::controller(std::shared_ptr<DownloadStarter> starter, std::shared_ptr<CookieLeases> cookies,
                            std::shared_ptr<StartNotices> notices,
                            std::shared_ptr<IntakePrompter> prompter) const {
    // Here `road` names the member function, as this overload has no parameter of that name. The
    // road is complete before the other overload runs and builds the controller's ports.
    return controller(road(std::move(starter), std::move(cookies), std::move(notices)), std::move(prompter));
}

} // namespace korvel::test
