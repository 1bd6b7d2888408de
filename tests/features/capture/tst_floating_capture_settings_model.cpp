/*
 * Drives the floating capture settings card against a real capture service and checks what it
 * shows, what it stores and what it tells the user. The card writes a choice to the preferences
 * and pauses or resumes the lifecycle, while its status text is derived from that lifecycle and
 * the current snooze. Each test builds its own CardFixture, so no state passes from one to the
 * next. Time moves when a test advances the manual timers. Results that arrive through the event
 * loop are awaited with the QTRY macros, the immediate ones compared directly.
 */
#include "capture_service_fixture.h"
#include "core/l10n/app_localizations.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "features/capture/data/capture_preference_stores.h"
#include "features/capture/presentation/popup/floating_capture_settings_model.h"
#include "features/capture/presentation/capture_lifecycle_controller.h"
#include "features/capture/presentation/capture_preferences_notifier.h"
#include "features/capture/presentation/capture_side_effect_router.h"
#include "features/capture/presentation/capture_snooze_stream.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Answers for the desktop without touching it: no link can be opened outside, and showing the main
// window finishes at once. The side effect router needs such an object to be constructed.
class NoDesktop final : public CaptureDesktop {
public:
    bool canOpenExternally(const QUrl&) const override { return false; }
    void openExternally(const QUrl&) override {}
    QCoro::Task<> showMainWindow() override { co_return; }
};

class OwnSnackBar final : public SnackBarHost {
public:
    explicit OwnSnackBar(std::shared_ptr<ManualClock> clock, std::shared_ptr<ManualTimerSource> timers)
        : bar(std::move(clock), std::move(timers)) {}
    // The interface hands out a mutable bar from a const method, so the const has to be cast away
    // here. The bar is a plain member, and the pointer is valid as long as this host lives.
    AppSnackBar* snackBar() const override { return const_cast<AppSnackBar*>(&bar); }
    AppSnackBar bar;
};

// The card over the real capture service, its snooze stream, its lifecycle
// and the preference it switches, on a manual clock at 14:05 local time.
struct CardFixture {
    // Has to come first: the members below are initialised in order of declaration and take their
    // service, preferences, clock and timers from it.
    CaptureServiceFixture capture;
    std::shared_ptr<CapturePreferencesNotifier> preferences = std::make_shared<CapturePreferencesNotifier>(
        std::make_shared<SharedPreferencesCapturePreferencesStore>(capture.preferences));
    std::shared_ptr<CaptureLifecycleController> lifecycle = std::make_shared<CaptureLifecycleController>(
        capture.service, std::make_shared<CaptureSideEffectRouter>(std::make_shared<NoDesktop>(),
                                                                   std::shared_ptr<CaptureActions>()));
    std::shared_ptr<OwnSnackBar> notices = std::make_shared<OwnSnackBar>(capture.clock, capture.timers);
    std::unique_ptr<FloatingCaptureSettingsModel> card;

    CardFixture() {
        // The clock is set before the card exists, so the card never sees another start time.
        // QDateTime without a zone means local time, which keeps 14:05 the same wall clock reading
        // in whatever zone the test runs.
        capture.clock->set(Instant(std::chrono::duration_cast<Microseconds>(
            std::chrono::milliseconds(QDateTime(QDate(2026, 3, 2), QTime(14, 5)).toMSecsSinceEpoch()))));
        card = std::make_unique<FloatingCaptureSettingsModel>(FloatingCaptureSettingsModel::Parts{
            preferences,
            std::make_shared<CaptureSnoozeStream>(capture.service, capture.clock, capture.timers), lifecycle,
            capture.service, notices, capture.clock});
    }
};

} // namespace

class TstFloatingCaptureSettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theStatusFollowsTheLifecycleAndTheSnooze() {
        CardFixture f;
        QVERIFY(f.card->enabled());
        // The preference is on, yet the lifecycle has not been started: the status reports what
        // runs, not what was chosen.
        QCOMPARE(f.card->statusText(), tr("floatingCapture.statusNotRunning"));
        QCOMPARE(f.card->statusIcon(), QStringLiteral("notifications_off"));
        waitTask(f.lifecycle->start());
        QCOMPARE(f.card->statusText(), tr("floatingCapture.statusActive"));

        waitTask(f.capture.service->snoozeFor(SnoozeDuration::oneHour));
        QTRY_VERIFY(f.card->snoozed());
        // One hour from the fixture's 14:05 gives 15:05, shown as a local time.
        QCOMPARE(f.card->statusText(),
                 AppLocalizations::tr(QStringLiteral("floatingCapture.statusTimedSnooze"), {},
                                      {{QStringLiteral("time"), QStringLiteral("15:05")}}));
        QCOMPARE(f.card->statusIcon(), QStringLiteral("snooze"));

        // Replaces the running one-hour snooze with no resume in between; the status has to drop
        // the end time.
        waitTask(f.capture.service->snoozeFor(SnoozeDuration::untilManuallyResumed));
        QTRY_COMPARE(f.card->statusText(), tr("floatingCapture.statusManualSnooze"));
        f.card->resume();
        QTRY_VERIFY(!f.card->snoozed());
        QCOMPARE(f.card->statusText(), tr("floatingCapture.statusActive"));
    }

    void theSwitchStoresTheChoiceAndPausesCapture() {
        CardFixture f;
        waitTask(f.lifecycle->start());
        f.card->setEnabled(false);
        QTRY_VERIFY(!f.lifecycle->isRunning());
        QVERIFY(!f.card->enabled());
        // Reads through a new store over the same preferences, so the answer comes from what was
        // written and not from a value the notifier still holds.
        QCOMPARE(waitTask(SharedPreferencesCapturePreferencesStore(f.capture.preferences).read()).enabled,
                 false);
        // A successful save is silent; the bar is for the failure tested below.
        QVERIFY(!f.notices->bar.showing());
        f.card->setEnabled(true);
        QTRY_VERIFY(f.lifecycle->isRunning());
    }

    void aRefusedWriteIsSaidAndCaptureStillPauses() {
        CardFixture f;
        waitTask(f.lifecycle->start());
        // Set after the start, so that the write made by the switch is the one refused.
        f.capture.backend->setRefuseWrites(true);
        f.card->setEnabled(false);
        QTRY_VERIFY(f.notices->bar.showing());
        QCOMPARE(f.notices->bar.current().message, tr("home.preferenceSaveFailed"));
        QTRY_VERIFY(!f.lifecycle->isRunning());
        // The choice holds for the running session although it could not be stored.
        QVERIFY(!f.card->enabled());
    }

    void resetClearsTheCooldownsAndSaysSoEachTime() {
        CardFixture f;
        f.card->resetCooldowns();
        QVERIFY(f.notices->bar.showing());
        QCOMPARE(f.notices->bar.current().message, tr("floatingCapture.resetCooldownsDone"));
        // Three seconds are enough for the notice to leave. The bar must be empty before the
        // second reset, or its showing() would prove nothing about a new notice.
        f.capture.timers->advance(3s);
        QTRY_VERIFY(!f.notices->bar.showing());
        f.card->resetCooldowns();
        QVERIFY(f.notices->bar.showing());
    }
};

KORVEL_TEST_CLASS(TstFloatingCaptureSettingsModel);
#include "tst_floating_capture_settings_model.moc"
