#include "features/url_intake/presentation/clipboard_monitor_service.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/search_suggestions_notifier.h"
#include "fake_clipboard.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Previews that arrive only when the test releases them.
struct PendingPreviews final : PreviewResolver {
    QHash<QString, std::shared_ptr<QObject>> gates;
    QHash<QString, VideoPreview> answers;
    QStringList requested;
    int waiting = 0;

    QCoro::Task<VideoPreview> resolve(QString url) override {
        requested.append(url);
        auto gate = std::make_shared<QObject>();
        gates.insert(url, gate);
        QObject* raw = gate.get();
        ++waiting;
        co_await qCoro(raw, &QObject::objectNameChanged);
        --waiting;
        if (!answers.contains(url)) {
            throw std::runtime_error("unreachable");
        }
        co_return answers.value(url);
    }
    void release(const QString& url) {
        if (auto gate = gates.take(url)) {
            gate->setObjectName(u"go"_s);
        }
    }
    // A preview still waiting holds its own gate, so it would wait forever.
    void releaseAll() {
        for (const QString& url : gates.keys()) {
            release(url);
        }
    }
};

VideoPreview rich(const QString& url) {
    VideoPreview preview;
    preview.rawUrl = url;
    preview.title = u"A clip"_s;
    preview.thumbnailUrl = u"https://i.example.com/t.jpg"_s;
    preview.hasFetchedMetadata = true;
    return preview;
}

struct RadarRig {
    FakeClipboard* clipboard = new FakeClipboard;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ClipboardMonitorService> monitor =
        std::make_shared<ClipboardMonitorService>(std::unique_ptr<ClipboardSource>(clipboard), clock);
    std::shared_ptr<PendingPreviews> pending = std::make_shared<PendingPreviews>();
    PendingPreviews& previews = *pending;
    int persisted = 0;
    std::unique_ptr<ClipboardRadarNotifier> radar = std::make_unique<ClipboardRadarNotifier>(
        monitor, pending, [this]() -> QCoro::Task<> {
            ++persisted;
            co_return;
        });
    // The previews a test left waiting end while the radar that awaits them
    // is still there: a released gate resumes its wait through a queued call.
    ~RadarRig() {
        previews.releaseAll();
        [[maybe_unused]] const bool ended = QTest::qWaitFor([this] { return previews.waiting == 0; });
    }
    const ClipboardRadarState& state() const { return radar->state(); }
};

} // namespace

class ClipboardAndSuggestionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyTheNewestPreviewShows() {
        RadarRig rig;
        rig.radar->setEnabled(true);
        rig.radar->setEnabled(true);
        QCOMPARE(rig.clipboard->starts, 1);
        const QString a = u"https://www.youtube.com/watch?v=aaaaaaaaaaa"_s;
        const QString b = u"https://vimeo.com/123"_s;
        rig.clipboard->copy(a);
        QCOMPARE(rig.previews.requested, QStringList{a}); // the URL stream's copy loads nothing more
        rig.clipboard->copy(b);
        rig.previews.answers.insert(a, rich(a));
        rig.previews.answers.insert(b, rich(b));
        rig.previews.release(a);
        QTRY_VERIFY(rig.previews.gates.size() == 1);
        QCOMPARE(rig.state().url, b);
        QVERIFY(rig.state().isLoading);
        rig.previews.release(b);
        QTRY_VERIFY(rig.state().hasRichInfo());
        QCOMPARE(rig.state().platformLabel, u"Vimeo"_s);
    }

    void plainTextDropsTheLoadingPreview() {
        RadarRig rig;
        rig.radar->setEnabled(true);
        const QString a = u"https://www.youtube.com/watch?v=aaaaaaaaaaa"_s;
        rig.clipboard->copy(a);
        rig.clipboard->copy(u"just words"_s);
        QCOMPARE(rig.state().clipboardText, u"just words"_s);
        QCOMPARE(rig.state().url, a);
        QVERIFY(!rig.state().isLoading);
        rig.previews.answers.insert(a, rich(a));
        rig.previews.release(a);
        // A late preview, had it been taken, would arrive here.
        QCoreApplication::processEvents();
        QVERIFY(!rig.state().preview);
    }

    void poorPreviewsAreUnavailable() {
        RadarRig rig;
        const QString a = u"https://vimeo.com/1"_s;
        VideoPreview poor = rich(a);
        poor.thumbnailUrl.reset();
        rig.previews.answers.insert(a, poor);
        rig.radar->previewUrl(a); // also while detection is off
        rig.previews.release(a);
        QTRY_VERIFY(rig.state().previewUnavailable);
        QVERIFY(!rig.state().preview);
        // An unavailable result may be loaded again.
        rig.radar->previewUrl(a);
        QCOMPARE(rig.previews.requested.size(), 2);
        rig.radar->previewUrl(u"   "_s);
        QCOMPARE(rig.previews.requested.size(), 2);
    }

    // The preview the radar offers a start is the rich one it shows, none
    // while a poor one leaves it unavailable.
    void theShownPreviewIsOnlyARichOne() {
        RadarRig rig;
        const QString poorUrl = u"https://vimeo.com/1"_s;
        VideoPreview poor = rich(poorUrl);
        poor.thumbnailUrl.reset();
        rig.previews.answers.insert(poorUrl, poor);
        rig.radar->previewUrl(poorUrl);
        rig.previews.release(poorUrl);
        QTRY_VERIFY(rig.state().previewUnavailable);
        QVERIFY(!rig.radar->shownPreview());

        const QString richUrl = u"https://vimeo.com/2"_s;
        rig.previews.answers.insert(richUrl, rich(richUrl));
        rig.radar->previewUrl(richUrl);
        QVERIFY(!rig.radar->shownPreview());
        rig.previews.release(richUrl);
        QTRY_VERIFY(rig.state().hasRichInfo());
        QCOMPARE(rig.radar->shownPreview(), rig.state().preview);
    }

    void failedStartFallsBackToOff() {
        RadarRig rig;
        rig.clipboard->failStart = true;
        QSignalSpy changes(rig.radar.get(), &StateNotifierBase::stateChanged);
        rig.radar->setEnabled(true);
        QVERIFY(rig.state().startFailed);
        QVERIFY(!rig.state().autoDetectionEnabled);
        QTRY_COMPARE(rig.persisted, 1);
        const int before = int(changes.size());
        rig.radar->setEnabled(false);
        QCOMPARE(int(changes.size()), before);
        QCOMPARE(rig.clipboard->stops, 0);
    }

    void shutDownRadarIgnoresEverything() {
        RadarRig rig;
        rig.radar->setEnabled(true);
        rig.radar->shutdown();
        QCOMPARE(rig.clipboard->stops, 1);
        const ClipboardRadarState before = rig.state();
        rig.radar->previewUrl(u"https://vimeo.com/1"_s);
        rig.radar->dismiss();
        rig.radar->setEnabled(true);
        rig.clipboard->copy(u"https://vimeo.com/2"_s);
        QCOMPARE(rig.state(), before);
        rig.radar->shutdown();
        QCOMPARE(rig.clipboard->stops, 1);
    }

    void monitorRepeatsAUrlOnlyAfterAMinute() {
        RadarRig rig;
        QSignalSpy urls(rig.monitor.get(), &ClipboardMonitorService::urlDetected);
        rig.monitor->acquire(ClipboardMonitorConsumer::radar);
        rig.clipboard->copy(u"https://vimeo.com/5"_s);
        rig.clipboard->copy(u"https://vimeo.com/5"_s);
        QCOMPARE(urls.size(), 1);
        rig.clock->advance(std::chrono::seconds(61));
        rig.clipboard->copy(u"https://vimeo.com/5"_s);
        QCOMPARE(urls.size(), 2);
        rig.monitor->dispose();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, rig.monitor->acquire(ClipboardMonitorConsumer::floatingCapture));
    }

    // Distinct copies over a long session leave only the last minute's URLs
    // in the repeat window.
    void monitorForgetsUrlsPastTheWindow() {
        RadarRig rig;
        rig.monitor->acquire(ClipboardMonitorConsumer::radar);
        for (int i = 0; i < 100; ++i)
            rig.clipboard->copy(u"https://vimeo.com/"_s + QString::number(100 + i));
        QCOMPARE(rig.monitor->seenCount(), 100);
        rig.clock->advance(std::chrono::seconds(61));
        rig.clipboard->copy(u"https://vimeo.com/99"_s);
        QCOMPARE(rig.monitor->seenCount(), 1);
        // Copies spread over time each leave exactly when their minute ends,
        // also after the repeat memory was reset.
        rig.clock->advance(std::chrono::seconds(30));
        rig.clipboard->copy(u"https://vimeo.com/98"_s);
        rig.clock->advance(std::chrono::seconds(31));
        rig.clipboard->copy(u"https://vimeo.com/97"_s);
        QCOMPARE(rig.monitor->seenCount(), 2);
        rig.monitor->resetDedup();
        rig.clipboard->copy(u"https://vimeo.com/96"_s);
        rig.clock->advance(std::chrono::seconds(61));
        rig.clipboard->copy(u"https://vimeo.com/95"_s);
        QCOMPARE(rig.monitor->seenCount(), 1);
    }

    // A page of a known site is a media URL even where the looser guess is not.
    void aKnownSitePageIsEligible_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("eligible");
        QTest::newRow("youtube search") << u"https://www.youtube.com/results?search_query=x"_s << true;
        QTest::newRow("tiktok profile") << u"https://www.tiktok.com/@someone"_s << true;
        QTest::newRow("plain page") << u"https://example.com/about"_s << false;
        QTest::newRow("words") << u"just some words"_s << false;
    }
    void aKnownSitePageIsEligible() {
        QFETCH(QString, text);
        QFETCH(bool, eligible);
        QCOMPARE(ClipboardMonitorService::normalizeEligibleMediaUrl(text).has_value(), eligible);
    }

    // Within the minute a URL is reported again only once the watcher has
    // been told to forget it, or has gone idle.
    void monitorForgetsAUrlWhenAsked_data() {
        QTest::addColumn<QString>("forget");
        QTest::addColumn<int>("reports");
        QTest::newRow("nothing forgotten") << QString() << 1;
        QTest::newRow("that URL let through again") << u"retry"_s << 2;
        QTest::newRow("that URL pasted with blanks") << u"retry padded"_s << 2;
        QTest::newRow("another URL let through") << u"retry other"_s << 1;
        QTest::newRow("every URL forgotten") << u"reset"_s << 2;
        QTest::newRow("the last consumer left") << u"release"_s << 2;
    }
    void monitorForgetsAUrlWhenAsked() {
        QFETCH(QString, forget);
        QFETCH(int, reports);
        const QString url = u"https://vimeo.com/5"_s;
        RadarRig rig;
        QSignalSpy urls(rig.monitor.get(), &ClipboardMonitorService::urlDetected);
        rig.monitor->acquire(ClipboardMonitorConsumer::radar);
        rig.clipboard->copy(url);
        if (forget == u"retry")
            rig.monitor->allowRetry(url);
        else if (forget == u"retry padded")
            rig.monitor->allowRetry(u"  "_s + url + u"\n"_s);
        else if (forget == u"retry other")
            rig.monitor->allowRetry(u"https://vimeo.com/6"_s);
        else if (forget == u"reset")
            rig.monitor->resetDedup();
        else if (forget == u"release") {
            rig.monitor->release(ClipboardMonitorConsumer::radar);
            rig.monitor->acquire(ClipboardMonitorConsumer::radar);
        }
        rig.clipboard->copy(url);
        QCOMPARE(urls.size(), reports);
    }

    // Password managers mark their copies; those never reach the radar.
    void skipsSecretClipboardContents() {
        QMimeData secret;
        secret.setText(u"hunter2"_s);
        secret.setData(u"x-kde-passwordManagerHint"_s, "secret");
        QVERIFY(ClipboardTextReader::isSecret(&secret));
        QMimeData plain;
        plain.setText(u"https://vimeo.com/1"_s);
        QVERIFY(!ClipboardTextReader::isSecret(&plain));

        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QSKIP("needs a GUI application for the system clipboard");
        }
        QtClipboardSource source;
        QSignalSpy seen(&source, &ClipboardSource::changed);
        source.start();
        auto* marked = new QMimeData;
        marked->setText(u"hunter2"_s);
        marked->setData(u"x-kde-passwordManagerHint"_s, "secret");
        QGuiApplication::clipboard()->setMimeData(marked);
        QGuiApplication::clipboard()->setText(u"https://vimeo.com/7"_s);
        QTRY_VERIFY(!seen.isEmpty());
        for (const auto& call : seen) {
            QVERIFY(call.first().toString() != u"hunter2"_s);
        }
    }

    void siteLabels_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("label");
        QTest::newRow("no host") << "not a url" << "Web";
        QTest::newRow("tiktok short") << "https://vm.tiktok.com/abc" << "TikTok";
        QTest::newRow("other site") << "https://media.example.org/a" << "Example";
        QTest::newRow("one part") << "http://localhost/a" << "Web";
        QTest::newRow("dropbox is not x") << "https://www.dropbox.com/s/a" << "Dropbox";
        QTest::newRow("x") << "https://x.com/a/status/1" << "X";
    }
    void siteLabels() {
        QFETCH(QString, url);
        QTEST(ClipboardRadarNotifier::detectPlatform(url), "label");
    }

    void suggestionsWaitForAPause() {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        QStringList fetched;
        auto fetch = [&](QString query) -> QCoro::Task<Result<QStringList>> {
            fetched.append(query);
            QStringList many;
            for (int i = 0; i < 12; ++i) {
                many << query + QString::number(i);
            }
            co_return Result<QStringList>::success(many);
        };
        SearchSuggestionsNotifier notifier(fetch, timers);
        notifier.updateQuery(u"lofi"_s);
        timers->advance(std::chrono::milliseconds(200));
        notifier.updateQuery(u"lofi beats"_s);
        QVERIFY(notifier.state().isLoading);
        QVERIFY(notifier.state().suggestions.isEmpty());
        timers->advance(std::chrono::milliseconds(300));
        QTRY_COMPARE(fetched, QStringList{u"lofi beats"_s});
        QTRY_COMPARE(notifier.state().suggestions.size(), 8);

        notifier.updateQuery(u"chill"_s);
        notifier.clear();
        timers->advance(std::chrono::milliseconds(300));
        QCOMPARE(fetched.size(), 1);
    }

    void failedFetchKeepsTheReason() {
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        SearchSuggestionsNotifier notifier(
            [](QString) -> QCoro::Task<Result<QStringList>> {
                co_return Result<QStringList>::failure(
                    AppException::network(u"Failed to fetch suggestions: timeout"_s));
            },
            timers);
        notifier.updateQuery(u"cats"_s);
        timers->advance(std::chrono::milliseconds(300));
        QTRY_VERIFY(!notifier.state().isLoading);
        QVERIFY(notifier.state().error->startsWith(u"Failed to fetch suggestions: "_s));
    }

    void qualifiesQueries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fetches");
        QTest::newRow("one letter") << "a" << false;
        QTest::newRow("two letters") << "ab" << true;
        QTest::newRow("words and digits") << "top 10 songs 2024" << true;
        QTest::newRow("www after space") << "see www.example" << false;
        QTest::newRow("watch") << "watch?v=abc" << false;
        QTest::newRow("dotted com") << "example.com" << false;
    }
    void qualifiesQueries() {
        QFETCH(QString, text);
        const UrlClassifierService classifier;
        QTEST(SearchSuggestionsNotifier::shouldFetchOnlineSuggestions(text, classifier.classify(text)),
              "fetches");
    }

    void topLevelDomainMustEndTheWord() {
        QVERIFY(SearchSuggestionsNotifier::looksLikeUrlFragment(u"example.com"_s));
        QVERIFY(!SearchSuggestionsNotifier::looksLikeUrlFragment(u"example.community"_s));
    }

    void fieldErrorPublishesEveryShow() {
        UrlFieldErrorNotifier errors;
        QSignalSpy changes(&errors, &UrlFieldErrorNotifier::stateChanged);
        errors.clear();
        QCOMPARE(changes.size(), 0);
        errors.show(u"x"_s);
        errors.show(u"x"_s);
        QCOMPARE(changes.size(), 2);
    }
};

KORVEL_TEST_CLASS(ClipboardAndSuggestionsTest);
#include "tst_clipboard_and_suggestions.moc"
