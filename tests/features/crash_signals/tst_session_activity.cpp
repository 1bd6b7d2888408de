/*
 * Checks which activity a session is said to be in and that the session marker keeps up with it.
 * The table test calls sessionActivityOf() directly with download statuses and two flags. The
 * other test attaches the hooks to a provider container with a fake download store and a scripted
 * conversion engine, then moves the surface, the downloads and the queue one after another.
 * Changes from the store and the queue are waited for, while a claim or release of the playback
 * surface must show at once.
 */
#include "../../core/storage/preferences/memory_store_fixture.h"
#include "../conversion/conversion_queue_fixture.h"
#include "../downloads/presentation/notifier_fixture.h"
#include "core/providers/provider_container.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "features/crash_signals/wiring/crash_signals_providers.h"
#include "core/services/session/session_marker.h"
#include "features/conversion/domain/conversion_providers.h"
#include "features/crash_signals/domain/session_activity_rules.h"
#include "features/crash_signals/wiring/crash_signal_hooks.h"
#include "features/playback_state/presentation/playback_surface_session.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

// Lets the data columns of the table test carry the enum as a meta type. The macro has to stand at
// global scope, outside the namespaces.
Q_DECLARE_METATYPE(korvel::SessionActivity)

namespace {

// Ids count up from 1 with the size of the list before each append, so they are unique:
// downloading and merging become rows 1 and 2.
QList<DownloadStatusRow> sessionActivityRows(const QList<DownloadStatus>& statuses) {
    QList<DownloadStatusRow> rows;
    for (const DownloadStatus status : statuses)
        rows.append({rows.size() + 1, status, Instant{}, std::nullopt});
    return rows;
}

} // namespace

class SessionActivityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Taken together, the rows fix the order of precedence: post-processing, converting,
    // downloading, playing, then idle. Rows that hold a lower activity beside a higher one test
    // one step of that order each.
    void theFirstActivityThatHoldsWins_data() {
        QTest::addColumn<QList<DownloadStatus>>("statuses");
        QTest::addColumn<bool>("converting");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<SessionActivity>("activity");
        using S = DownloadStatus;
        QTest::newRow("nothing") << QList<S>{} << false << false << SessionActivity::idle;
        // Completed, failed and paused downloads are no activity of their own, so a list of
        // nothing else counts as idle.
        QTest::newRow("settled rows")
            << QList<S>{S::completed, S::failed, S::paused} << false << false << SessionActivity::idle;
        QTest::newRow("media on a surface") << QList<S>{S::completed} << false << true << SessionActivity::playing;
        QTest::newRow("downloading over playing")
            << QList<S>{S::downloading} << false << true << SessionActivity::downloading;
        QTest::newRow("merging after downloading")
            << QList<S>{S::downloading, S::merging} << false << true << SessionActivity::postProcessing;
        QTest::newRow("remuxing") << QList<S>{S::remuxing} << false << false << SessionActivity::postProcessing;
        // A download whose own status is converting counts as post-processing. The converting
        // activity comes from the separate flag, which stands for the conversion queue.
        QTest::newRow("converting download")
            << QList<S>{S::queued, S::converting} << false << false << SessionActivity::postProcessing;
        QTest::newRow("conversion over downloading and playing")
            << QList<S>{S::downloading} << true << true << SessionActivity::converting;
        QTest::newRow("post-processing over a conversion")
            << QList<S>{S::postProcessing} << true << false << SessionActivity::postProcessing;
        QTest::newRow("post-processing")
            << QList<S>{S::postProcessing} << false << false << SessionActivity::postProcessing;
    }
    void theFirstActivityThatHoldsWins() {
        QFETCH(QList<DownloadStatus>, statuses);
        QFETCH(bool, converting);
        QFETCH(bool, playing);
        QFETCH(SessionActivity, activity);
        QCOMPARE(sessionActivityOf(sessionActivityRows(statuses), converting, playing), activity);
    }

    // The record follows the downloads, the conversion queue and the
    // playback surface from the moment the hooks attach, also when the
    // controller cannot be built.
    void theSessionRecordFollowsDownloadsAndPlayback() {
        QTemporaryDir folder;
        auto clock = std::make_shared<ManualClock>(Instant(std::chrono::seconds(1'765'000'000)));
        auto timers = std::make_shared<ManualTimerSource>(clock);
        SessionMarker marker({clock, timers, [] { return qint64(4242); }});
        // The marker is started before the hooks attach, so that current() has a record when the
        // checks below dereference it.
        marker.start(QStringLiteral("1.2.3"), QStringLiteral("45"),
                     folder.filePath(QStringLiteral("support")), folder.filePath(QStringLiteral("stamps")),
                     QStringLiteral("com.korvel.app"));
        auto store = std::make_shared<FakeQueueStore>();
        // The first row is already completed, so the session starts out idle although the store is
        // not empty.
        store->rows = {makeRow(1, DownloadStatus::completed)};
        std::vector<ProviderOverride> overrides = fakeDownloadStackOverrides(
            makeMemoryStore().store, clock, timers, store, std::make_shared<FakeLauncher>(store));
        overrides.push_back(crashSignalsControllerProvider.overrideWith(
            [](ProviderRef&) -> std::shared_ptr<CrashSignalsController> {
                throw std::runtime_error("no controller here");
            }));
        // Declared before the container because the queue's provider captures it by reference; it
        // has to outlive what the container builds from it.
        ConversionQueueFixture conversions;
        const auto engine = conversions.useScriptedEngine();
        writeFile(conversions.path(QStringLiteral("in.mp4")), "media");
        overrides.push_back(conversionQueueProvider.overrideWith([&conversions](ProviderRef&) {
            return std::make_shared<ConversionQueueNotifier>(conversions.services(1));
        }));
        ProviderContainer container(std::move(overrides));
        // Stands in for the view the hooks are tied to. Being declared after the container, it is
        // destroyed before it.
        QObject view;
        attachCrashSignalHooks(container, &view, marker, clock);
        QCOMPARE(marker.current()->activity, SessionActivity::idle);

        auto& surface = container.read(playbackSurfaceSessionProvider);
        surface.claim(PlaybackSurfaceKind::miniPlayer, QStringLiteral("1"));
        QCOMPARE(marker.current()->activity, SessionActivity::playing);
        // Row 2 starts while the surface is still claimed, so downloading has to win over playing.
        store->rows.append(makeRow(2, DownloadStatus::downloading));
        store->setStatus(2, DownloadStatus::downloading);
        QTRY_COMPARE(marker.current()->activity, SessionActivity::downloading);
        auto& queue = container.read(conversionQueueProvider);
        // Row 2 is still downloading at this point, and the conversion must take precedence over
        // it.
        waitTask(queue.addToQueue(ConversionConfig(), conversions.path(QStringLiteral("in.mp4")), std::nullopt));
        QTRY_COMPARE(marker.current()->activity, SessionActivity::converting);
        // The engine may start later than the activity changes, so its first entry is waited for
        // before started[0] is used.
        QTRY_COMPARE(engine->started.size(), 1);
        // A failed conversion ends the converting activity just as well, and the record falls back
        // to the download that is still running.
        engine->started[0].sink(ConversionProgress::failed(QStringLiteral("Invalid argument")));
        QTRY_COMPARE(marker.current()->activity, SessionActivity::downloading);
        store->setStatus(2, DownloadStatus::merging);
        QTRY_COMPARE(marker.current()->activity, SessionActivity::postProcessing);
        // With the last busy download done, the claim made at the start shows again: playing was
        // covered by the others, not lost.
        store->setStatus(2, DownloadStatus::completed);
        QTRY_COMPARE(marker.current()->activity, SessionActivity::playing);
        // Releases with the same kind and id as the claim. Nothing else is active by then, so the
        // record is idle without a wait.
        surface.release(PlaybackSurfaceKind::miniPlayer, QStringLiteral("1"));
        QCOMPARE(marker.current()->activity, SessionActivity::idle);
    }
};

KORVEL_TEST_CLASS(SessionActivityTest);
#include "tst_session_activity.moc"
