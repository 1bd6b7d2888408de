/*
 * Checks how extracted and copied links are remembered, when a cached result may be served, and
 * which copied links are still offered as pending. A history over a real memory cache and a real
 * disk cache is the base; a provider container adds a downloads notifier on fake ports. Changed
 * rows go from the fake store through the downloads notifier to a URL index, and the pending list
 * is worked out from that index and the history. Index builds can be held back, which lets a test
 * look at the time before the index is ready.
 */
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "../../extraction/data/extraction_history/extraction_history_test_ports.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/files/serial_worker.h"
#include "core/utils/url/url_normalizer.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/downloads/presentation/pending_extraction_history.h"
#include "features/downloads/presentation/pending_extraction_history_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/extraction/data/extraction_cache/extraction_cache.h"
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"
#include "features/extraction/domain/history/extraction_history_entries.h"
#include "features/extraction/wiring/extraction_history_providers.h"
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"
#include "notifier_fixture.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/own_temporary_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

CacheEntry entry(const QString& url, const QString& method, bool keep = false) {
    CacheEntry e;
    e.videoInfo.url = url;
    e.videoInfo.downloadMethod = method;
    e.keepAfterDownload = keep;
    return e;
}

// The title "Clip" differs from the placeholder title of a copied link, so a test can tell which
// of the two it was served. The single quality gives the result something to download.
VideoInfo extracted(const QString& url, const QString& platform = QStringLiteral("generic")) {
    VideoInfo info;
    info.url = url;
    info.title = QStringLiteral("Clip");
    info.platform = platform;
    info.downloadMethod = QStringLiteral("ytdlp");
    Quality quality;
    quality.qualityText = QStringLiteral("720p");
    quality.encryptedUrl = QStringLiteral("ytdlp:22");
    info.availableQualities = {quality};
    return info;
}

// A store whose writes can be refused, so the cache's memory cannot change.
class RefusingStore final : public ExtractionCacheStore {
public:
    // While true, each write reports failure. Reading gives nothing in either case, so a cache
    // over this store starts empty.
    bool refuse = false;
    QCoro::Task<std::optional<QString>> read() override { co_return std::nullopt; }
    QCoro::Task<bool> write(QString) override { co_return !refuse; }
};

// The history over a real cache, with a YouTube parity answer the test sets
// and a disk cache in a temporary folder.
struct HistoryFixture {
    // Declared first because the disk cache below takes its path from it; the folder is also the
    // last member to be destroyed.
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RefusingStore> store = std::make_shared<RefusingStore>();
    std::shared_ptr<ExtractionCache> cache = std::make_shared<ExtractionCache>(store, clock);
    std::shared_ptr<ExtractionCacheService> disk = std::make_shared<ExtractionCacheService>(
        folder.filePath(QStringLiteral("disk")), ExtractionCacheService::defaultMaxAge,
        ExtractionCacheService::defaultMaxSizeBytes, clock, RuntimeLog{});
    // The scripted answer decides whether a cached YouTube result still fits the current policy;
    // tests change it between lookups.
    std::shared_ptr<ScriptedParity> youtubeParity = std::make_shared<ScriptedParity>();
    std::shared_ptr<CollectingHistoryLog> log = std::make_shared<CollectingHistoryLog>();
    std::shared_ptr<ExtractionHistoryNotifier> history = std::make_shared<ExtractionHistoryNotifier>(
        cache, youtubeParity, std::make_shared<FixedDiskCache>(disk), log);

    // Initialisation is asynchronous. Waiting for it here means a test's first call meets a loaded
    // history.
    HistoryFixture() { waitTask(history->ensureInitialized()); }
    QStringList urls() const {
        QStringList list;
        for (const CacheEntry& entry : history->state().entries)
            list << entry.videoInfo.url;
        return list;
    }
};

// Records which URLs the notifier asks about and answers through its last watch.
class RecordingAcceptedUrls final : public AcceptedSourceUrls {
public:
    // One set per call of watch, so its size tells how often the notifier asked.
    QList<QSet<QString>> asked;
    // Empty until the first watch, so a test must not call it before then; a later watch replaces
    // it.
    std::function<void(QSet<QString>)> answer;
    std::shared_ptr<void> watch(QSet<QString> urls, std::function<void(QSet<QString>)> onAccepted) override {
        asked << urls;
        answer = std::move(onAccepted);
        // The handle is a dummy that is not null. Dropping it does not disconnect anything here,
        // so answer remains callable.
        return std::make_shared<int>(0);
    }
};

// Builds the index of the downloads' URLs on the caller: at once, or when
// the test lets the held builds run.
class HeldBuilder final : public SerialWorker {
public:
    // Set it before the action that posts a build; a job posted while it is false has already run
    // when post returns.
    bool hold = false;
    QList<std::function<void()>> jobs;
    void post(std::function<void()> job) override {
        if (hold)
            jobs.append(std::move(job));
        else
            job();
    }
    // Runs the held jobs instead of waiting for them, since no other thread would ever do it.
    void waitUntilIdle() override { runHeld(); }
    void runHeld() {
        // Each job is taken out before it runs, so a job may post another: while hold is set, that
        // one joins the list and runs in this same loop.
        while (!jobs.isEmpty())
            jobs.takeFirst()();
    }
};

// The pending list's providers over a downloads notifier of fakes and a history the test owns.
struct PendingFixture {
    // The container is declared last because its overrides share the objects above it; it is
    // therefore destroyed before the fixture's own references to them. The timers need the clock
    // in h, which must come before them.
    MemoryStore preferences = makeMemoryStore();
    HistoryFixture h;
    std::shared_ptr<HeldBuilder> builder = std::make_shared<HeldBuilder>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(h.clock);
    std::shared_ptr<FakeQueueStore> rows = std::make_shared<FakeQueueStore>();
    ProviderContainer container;

    // The launcher and command fakes work on the same rows object as the store, so there is one
    // set of rows. The history is the one in h, which lets a test change it directly and watch the
    // effect through the container.
    PendingFixture()
        : container({
              sharedPreferencesProvider.overrideWithShared(preferences.store),
              firstLaunchFolderProvider.overrideWithValue(ownTemporaryFolder()),
              clockProvider.overrideWithShared(h.clock),
              timerSourceProvider.overrideWithShared(timers),
              downloadQueueStoreProvider.overrideWithShared(rows),
              downloadLauncherProvider.overrideWithShared(std::make_shared<FakeLauncher>(rows)),
              downloadCommandPortProvider.overrideWithShared(std::make_shared<FakeCommands>(rows)),
              downloadConnectivityProvider.overrideWithShared(std::make_shared<FakeConnectivity>()),
              downloadNetworkProbeProvider.overrideWithShared(std::make_shared<FakeNetworkProbe>()),
              extractionHistoryProvider.overrideWithShared(h.history),
              downloadUrlIndexBuilderProvider.overrideWithShared(builder),
              noDownloadVault(),
          }) {}
    QStringList pending() {
        QStringList list;
        // Gives the list as it stands now. Changes to the history or the rows may arrive through
        // the event loop, so callers that expect a change use QTRY_COMPARE.
        for (const CacheEntry& entry : container.read(pendingExtractionHistoryProvider).state().entries)
            list << entry.videoInfo.url;
        return list;
    }
};

} // namespace

class ExtractionHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placeholderTitles_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::newRow("watch") << "https://www.youtube.com/watch?v=abc&t=5" << "youtube.com/watch?v=abc";
        // At most two path segments are kept: /a/b/c becomes /a/b.
        QTest::newRow("segments") << "https://example.com/a/b/c" << "example.com/a/b";
        QTest::newRow("host only") << "https://www.example.com/" << "example.com";
        // Text without a host is returned as it is.
        QTest::newRow("no host") << "not a url" << "not a url";
    }
    void placeholderTitles() {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QCOMPARE(clipboardPlaceholderTitle(url), title);
    }

    // A placeholder stands for a link that was copied but not extracted. It knows the platform
    // from the address, yet has no media, so it must not count as a result.
    void clipboardPlaceholderIsNeverDownloadable() {
        const VideoInfo placeholder = clipboardPlaceholder("https://www.youtube.com/watch?v=abc");
        QCOMPARE(placeholder.downloadMethod, QStringLiteral("clipboard"));
        QCOMPARE(placeholder.platform, std::optional<QString>("youtube"));
        QVERIFY(!hasDownloadableExtractionMedia(placeholder));
        VideoInfo gallery;
        GalleryItem item;
        // A resource whose address is just spaces does not make a gallery downloadable; the one
        // added below, with real text, does.
        item.resources.append(Resource{std::nullopt, QStringLiteral("  ")});
        gallery.galleryItems = QList<GalleryItem>{item};
        QVERIFY(!hasDownloadableExtractionMedia(gallery));
        (*gallery.galleryItems)[0].resources.append(Resource{std::nullopt, QStringLiteral("gallerydl:1")});
        QVERIFY(hasDownloadableExtractionMedia(gallery));
    }

    // Of the four entries, 1 is downloaded and leaves, 2 is downloaded too but marked to be kept,
    // 3 is already accepted, and 4 did not come from the clipboard. That leaves 2.
    void pendingEntriesLeaveDownloadedAndAcceptedUrls() {
        const QList<CacheEntry> history{entry("https://a.example/1", "clipboard"),
                                        entry("https://a.example/2", "clipboard", true),
                                        entry("https://a.example/3", "clipboard"),
                                        entry("https://a.example/4", "ytdlp")};
        const auto downloads = DownloadUrlIdentityIndex::fromUrls({"https://a.example/1", "https://a.example/2"});
        const auto accepted = DownloadUrlIdentityIndex::fromUrls({"https://a.example/3"});
        const QList<CacheEntry> pending = pendingExtractionHistoryEntries(history, downloads, accepted);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].videoInfo.url, QStringLiteral("https://a.example/2"));
        // An empty address must not match an empty index.
        QVERIFY(!DownloadUrlIdentityIndex::fromUrls({}).contains(""));
    }

    // A copied URL stays a clipboard entry after its extraction, so it stays
    // pending; its placeholder is never served as a result.
    void aCopiedUrlKeepsItsClipboardOrigin() {
        HistoryFixture f;
        const QString url = QStringLiteral("https://example.com/a/b/c");
        // The surrounding spaces are trimmed before the URL is stored, and the blank text on the
        // next line adds no entry.
        waitTask(f.history->rememberClipboardUrl(QStringLiteral("  ") + url + QStringLiteral(" ")));
        waitTask(f.history->rememberClipboardUrl(QStringLiteral("   ")));
        QCOMPARE(f.urls(), QStringList{url});
        QCOMPARE(f.history->state().entries[0].videoInfo.title, QStringLiteral("example.com/a/b"));
        // The entry exists at this point, but it is a placeholder, so the lookup finds nothing to
        // serve.
        QVERIFY(!waitTask(f.history->getCachedAsync(url)));

        waitTask(f.history->addExtraction(url, extracted(url)));
        QCOMPARE(f.history->state().entries.size(), 1);
        // The list still shows the clipboard origin, while the lookup below serves the extracted
        // data with its title "Clip".
        QCOMPARE(f.history->state().entries[0].videoInfo.downloadMethod, QStringLiteral("clipboard"));
        const auto served = waitTask(f.history->getCachedAsync(url));
        QVERIFY(served);
        QCOMPARE(served->title, QStringLiteral("Clip"));
    }

    // Being cached is not enough for a YouTube result: it is compared with the current policy at
    // each lookup. A comparison that fails is treated like a difference, so nothing is served, and
    // the failure is logged.
    void youtubeResultsNeedTheCurrentPolicy() {
        HistoryFixture f;
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=abc");
        waitTask(f.history->addExtraction(url, extracted(url, QStringLiteral("youtube"))));
        QVERIFY(waitTask(f.history->getCachedAsync(url)));
        f.youtubeParity->answer = ScriptedParity::Answer::differs;
        QVERIFY(!waitTask(f.history->getCachedAsync(url)));
        f.youtubeParity->answer = ScriptedParity::Answer::fails;
        QVERIFY(!waitTask(f.history->getCachedAsync(url)));
        QVERIFY(f.log->lines.join('\n').contains(QStringLiteral("YouTube cache parity validation failed: ")));
    }

    // The disk cache answers after a restart; a hit is served even when the
    // memory store cannot take it.
    void aDiskHitIsServedEvenWhenMemoryRefusesIt() {
        HistoryFixture f;
        const QString url = QStringLiteral("https://example.com/clip");
        // Written straight to the disk cache, so the history's memory knows nothing of this URL.
        waitTask(f.disk->put(url, extracted(url)));
        f.store->refuse = true;
        // The refused write leaves the entries unchanged, so no state change may be announced
        // although the result is served.
        QSignalSpy published(f.history.get(), &StateNotifierBase::stateChanged);
        const auto served = waitTask(f.history->getCachedAsync(url));
        QVERIFY(served);
        QCOMPARE(served->url, url);
        QCOMPARE(published.count(), 0);
        QVERIFY(f.log->lines.join('\n').contains(QStringLiteral("[DiskCache] Hit")));

        f.store->refuse = false;
        // With writes accepted again, the same lookup also brings the result into the history,
        // which now lists the URL.
        QVERIFY(waitTask(f.history->getCachedAsync(url)));
        QCOMPARE(f.urls(), QStringList{url});
        QVERIFY(waitTask(f.history->removeItem(url)));
        QVERIFY(f.urls().isEmpty());
    }

    // Downloaded clipboard entries leave the pending list unless kept; a row
    // change that leaves every URL as it was recomputes nothing.
    void thePendingListFollowsTheDownloads() {
        PendingFixture f;
        const QString first = QStringLiteral("https://example.com/one");
        const QString second = QStringLiteral("https://example.com/two");
        waitTask(f.h.history->rememberClipboardUrl(first));
        // Gives the second link a later time than the first; the list is expected newest first.
        f.h.clock->advance(std::chrono::seconds(1));
        waitTask(f.h.history->rememberClipboardUrl(second));
        f.container.read(downloadsNotifierProvider);
        QTRY_COMPARE(f.pending(), (QStringList{second, first}));

        auto& pending = f.container.read(pendingExtractionHistoryProvider);
        // The trailing slash is missing from the copied link. Both must count as the same address
        // for the entry to leave the list.
        f.rows->rows = {makeRow(1, DownloadStatus::downloading, first + QStringLiteral("/"))};
        f.rows->emitRows();
        QTRY_COMPARE(f.pending(), QStringList{second});

        // Attached after the list has settled, so it counts just what the status change causes.
        QSignalSpy recomputed(&pending, &StateNotifierBase::stateChanged);
        f.rows->setStatus(1, DownloadStatus::completed);
        // Waits until the downloads notifier has the new status; before that, a count of zero
        // would prove nothing.
        QTRY_VERIFY(f.container.read(downloadsNotifierProvider).state().downloads[0].status ==
                    DownloadStatus::completed);
        QCOMPARE(recomputed.count(), 0);

        // The download is still there, so the entry returns because of its keep mark alone.
        waitTask(f.h.history->keepItemAfterDownload(first));
        QTRY_COMPARE(f.pending(), (QStringList{second, first}));
    }

    // While the index of a long history is still being built, a copied URL
    // that was downloaded before is not taken for a new one: the pending
    // list waits for the index, and then leaves the URL out.
    void thePendingListWaitsForTheIndex() {
        PendingFixture f;
        const QString downloaded = QStringLiteral("https://example.com/known");
        const QString fresh = QStringLiteral("https://example.com/new");
        f.rows->rows = {makeRow(1, DownloadStatus::completed, downloaded)};
        // Held before the providers are first read, so that the very first build of the index is
        // caught.
        f.builder->hold = true;
        auto& pending = f.container.read(pendingExtractionHistoryProvider);
        auto& index = f.container.read(downloadUrlIdentityIndexProvider);
        QList<QStringList> published;
        // Notes the list at each announcement, so a wrong list shown for a moment would be caught
        // as well.
        QObject::connect(&pending, &StateNotifierBase::stateChanged, &pending, [&] { published << f.pending(); });

        waitTask(f.h.history->rememberClipboardUrl(downloaded + QStringLiteral("/")));
        f.h.clock->advance(std::chrono::seconds(1));
        waitTask(f.h.history->rememberClipboardUrl(fresh));
        QVERIFY(!index.isReady());
        QVERIFY(published.isEmpty());

        f.builder->runHeld();
        QTRY_VERIFY(index.isReady());
        QTRY_COMPARE(f.pending(), QStringList{fresh});
        // One announcement, with the new link alone: the downloaded one was not shown even
        // briefly.
        QCOMPARE(published, QList<QStringList>{QStringList{fresh}});
    }

    // Rows that change while the index is built are indexed in a build of
    // their own after it; the index is not ready in between.
    void aChangeDuringTheBuildIsNotLost() {
        PendingFixture f;
        const QString first = QStringLiteral("https://example.com/one");
        const QString second = QStringLiteral("https://example.com/two");
        waitTask(f.h.history->rememberClipboardUrl(first));
        f.h.clock->advance(std::chrono::seconds(1));
        waitTask(f.h.history->rememberClipboardUrl(second));
        f.builder->hold = true;
        f.rows->rows = {makeRow(1, DownloadStatus::completed, first)};
        auto& index = f.container.read(downloadUrlIdentityIndexProvider);
        // Reading the index provider posted the first build, which covers row 1.
        QCOMPARE(f.builder->jobs.size(), 1);

        f.rows->rows.append(makeRow(2, DownloadStatus::queued, second));
        f.rows->emitRows();
        // The second row arrives while that build is held, and no further job is queued beside it.
        QCOMPARE(f.builder->jobs.size(), 1);
        f.builder->runHeld();
        // The follow-up build for the changed rows is posted after runHeld has returned, hence the
        // wait for it through the event loop.
        QTRY_COMPARE(f.builder->jobs.size(), 1);
        // The finished build knows the first URL but not the second. Were the index ready now, the
        // second link would wrongly appear as pending.
        QVERIFY(!index.isReady());
        QVERIFY(f.pending().isEmpty());

        f.builder->runHeld();
        QTRY_VERIFY(index.isReady());
        QVERIFY(index.state().contains(first) && index.state().contains(second));
        QVERIFY(f.pending().isEmpty());
        // The list is empty before and after, so comparing its URLs cannot show a needless update.
        // The revision can: it is 1 although two builds ran.
        QCOMPARE(f.container.read(pendingExtractionHistoryProvider).state().revision, quint64(1));
    }

    void acceptedUrlsAreAskedForOnlyWithClipboardEntries() {
        HistoryFixture h;
        const auto watch = std::make_shared<RecordingAcceptedUrls>();
        // A reference, so it shows the sets that later calls of watch add.
        const QList<QSet<QString>>& asked = watch->asked;
        AcceptedClipboardSourceUrlsNotifier accepted(h.history, watch);
        // Looks up the callback when called, because none is stored until the notifier first
        // watches.
        const auto answer = [&watch](QSet<QString> urls) { watch->answer(std::move(urls)); };
        // With no clipboard entries there is nothing to look up, so no watch is opened.
        QVERIFY(asked.isEmpty());
        QVERIFY(accepted.state().isEmpty());

        const QString url = QStringLiteral("https://www.example.com/watch?v=1");
        waitTask(h.history->rememberClipboardUrl(QStringLiteral(" ") + url));
        QTRY_COMPARE(asked.size(), 1);
        // The trimmed address and its normalised form are both asked for, so an execution that
        // stored either one is found.
        QVERIFY(asked[0].contains(url));
        QVERIFY(asked[0].contains(UrlNormalizer::normalize(url)));
        answer({});
        QVERIFY(accepted.state().isEmpty());
        // An execution that takes the URL later changes the answer of the same watch.
        answer({url});
        QCOMPARE(accepted.state(), QSet<QString>{url});
        // The same URLs are not asked for again.
        h.history->refresh();
        QCOMPARE(asked.size(), 1);
    }

    // The lookup is required: a null one is refused at construction, with a message that names
    // what is missing.
    void acceptedUrlsNeedTheirLookup() {
        HistoryFixture h;
        const QString message =
            missingPortMessage([&h] { AcceptedClipboardSourceUrlsNotifier accepted(h.history, nullptr); });
        QVERIFY2(namesMissingPort(message, QStringLiteral("accepted source URLs")), qPrintable(message));
    }

    void theKeepSwitchWritesOnlyChanges() {
        auto m = makeMemoryStore();
        PendingClipboardKeepAfterDownloadNotifier keep(m.store);
        QVERIFY(!keep.keepAfterDownload());
        const int before = m.backend->saves();
        // The switch is already off, so this must not cost a save.
        waitTask(keep.setKeepAfterDownload(false));
        QCOMPARE(m.backend->saves(), before);
        waitTask(keep.setKeepAfterDownload(true));
        QVERIFY(keep.keepAfterDownload());
        QCOMPARE(m.store->getBool(PendingClipboardKeepAfterDownloadNotifier::preferenceKey), std::optional<bool>(true));
        // A second notifier over the same store reads the saved value, as after a restart.
        PendingClipboardKeepAfterDownloadNotifier reopened(m.store);
        QVERIFY(reopened.keepAfterDownload());
    }
};

KORVEL_TEST_CLASS(ExtractionHistoryTest);
#include "tst_extraction_history.moc"
