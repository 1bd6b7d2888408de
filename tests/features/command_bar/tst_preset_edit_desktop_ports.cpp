/*
 * Checks two desktop ports of the preset editor: the ffmpeg answer read from a provider, and the
 * error toast shown through a window's snack bar. The ffmpeg cases build an AsyncValue from a
 * coroutine that answers, throws or stays suspended, put it in a ProviderContainer in place of
 * ffmpegProbe, and read it through CurrentValue. The toast case attaches the bar midway, to see
 * both sides of that moment.
 */
#include "core/providers/provider_container.h"
#include "core/ui/app_snack_bar.h"
#include "features/command_bar/presentation/preset_edit_desktop_ports.h"
#include "support/fixed_snack_bar_host.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QFuture>
#include <QPromise>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// The tool manager's answer for ffmpeg; each case puts its own in place.
const Provider<AsyncValue<bool>> ffmpegProbe(QStringLiteral("ffmpegProbe"), [](ProviderRef&) {
    // The lambda captures nothing, so its coroutine does not depend on the temporary lambda object
    // staying alive.
    return std::make_shared<AsyncValue<bool>>([]() -> QCoro::Task<bool> { co_return false; }());
});

enum class Probe { available, missing, failed, pending };

QCoro::Task<bool> probeTask(Probe probe, QFuture<void> never)
{
    if (probe == Probe::failed)
        throw std::runtime_error("tool manager not started");
    if (probe == Probe::pending)
        co_await never;
    co_return probe == Probe::available;
}

} // namespace

class PresetEditDesktopPortsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ffmpegAvailabilityFollowsTheToolManager_data()
    {
        QTest::addColumn<int>("probe");
        QTest::addColumn<int>("expected");
        QTest::newRow("available") << int(Probe::available) << 1;
        QTest::newRow("missing") << int(Probe::missing) << 0;
        QTest::newRow("a failed look counts as missing") << int(Probe::failed) << 0;
        QTest::newRow("not known yet") << int(Probe::pending) << -1;
    }
    // The advanced dialog is told what the tool manager found: none while it
    // has not answered, and no ffmpeg when its look failed.
    void ffmpegAvailabilityFollowsTheToolManager()
    {
        QFETCH(int, probe);
        QFETCH(int, expected);
        // Declared first so that it is destroyed last: a QPromise that goes away unfinished
        // cancels and finishes its future, which would end the wait the pending probe hangs on.
        QPromise<void> never;
        auto value = std::make_shared<AsyncValue<bool>>(probeTask(Probe(probe), never.future()));
        // A pending probe stays loading for good, so it passes at once; the others get the event
        // loop until they have settled.
        QTRY_VERIFY(!value->isLoading() || Probe(probe) == Probe::pending);
        ProviderContainer container({ffmpegProbe.overrideWithShared(value)});
        const ManagedFfmpegAvailability ffmpeg{CurrentValue(container, ffmpegProbe)};
        const std::optional<bool> answer = ffmpeg.ffmpegAvailable();
        QCOMPARE(answer.has_value() ? int(*answer) : -1, expected);
    }

    // An error goes to the window's snack bar once there is one; before
    // that it is dropped.
    void errorsToastOnTheWindowOnceItHasASnackBar()
    {
        auto clock = std::make_shared<ManualClock>();
        auto bar = std::make_shared<AppSnackBar>(clock, std::make_shared<ManualTimerSource>(clock));
        const auto window = std::make_shared<FixedSnackBarHost>();
        SnackBarErrorToast toast(window);
        toast.showError(QStringLiteral("Dropped"));
        // The bar exists but the window does not have it yet. The dropped message is not kept for
        // later either: the bar's current message below is the second one.
        QVERIFY(!bar->showing());
        window->bar = bar.get();
        toast.showError(QStringLiteral("No permission"));
        QVERIFY(bar->showing());
        QCOMPARE(bar->current().kind, int(AppSnackBar::Error));
        QCOMPARE(bar->current().message, QStringLiteral("No permission"));
    }
};

KORVEL_TEST_CLASS(PresetEditDesktopPortsTest);
#include "tst_preset_edit_desktop_ports.moc"
