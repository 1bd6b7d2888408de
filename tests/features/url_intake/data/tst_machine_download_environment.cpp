/*
 * Checks that the ffmpeg answer of a download environment follows a probe that runs
 * asynchronously. Each row overrides the probe provider in its own container with a coroutine that
 * answers, throws or waits for a signal. An environment built over that container is then asked
 * for its answer, which is empty while the probe is still running.
 */
#include "core/errors/app_exception.h"
#include "core/network/connectivity_service.h"
#include "core/network/platform_network_monitor.h"
#include "core/platform/path_service.h"
#include "features/download_submission/data/machine_download_environment.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

enum class Probe { finds, misses, fails, runs };

const Provider<AsyncValue<bool>> ffmpegProbeProvider(u"ffmpegProbeProvider"_s,
                                                     [](ProviderRef&) -> std::shared_ptr<AsyncValue<bool>> {
                                                         // A body that only throws gives the lambda no return
                                                         // to deduce a type from, hence the one spelled out
                                                         // above.
                                                         throw std::logic_error("overridden in every test");
                                                     });

QCoro::Task<bool> probe(Probe outcome, std::shared_ptr<FlightSignal> release) {
    if (outcome == Probe::fails)
        throw AppException::storage(u"ffmpeg did not start"_s);
    // Suspends until the test emits done; the outcome is then not finds, so the probe ends with
    // false.
    if (outcome == Probe::runs)
        co_await qCoro(release.get(), &FlightSignal::done);
    co_return outcome == Probe::finds;
}

} // namespace

Q_DECLARE_METATYPE(Probe)

class MachineDownloadEnvironmentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ffmpegIsWhatItsProbeFound_data() {
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<std::optional<bool>>("available");
        QTest::newRow("found") << Probe::finds << std::optional(true);
        QTest::newRow("missing") << Probe::misses << std::optional(false);
        QTest::newRow("a failed probe counts as missing") << Probe::fails << std::optional(false);
        QTest::newRow("unknown while the probe runs") << Probe::runs << std::optional<bool>();
    }
    void ffmpegIsWhatItsProbeFound() {
        QFETCH(Probe, probe);
        QFETCH(std::optional<bool>, available);
        const auto release = std::make_shared<FlightSignal>();
        std::vector<ProviderOverride> overrides;
        // The captured outcome hides the function of the same name, so the call needs the leading
        // colons.
        overrides.push_back(ffmpegProbeProvider.overrideWith([probe, release](ProviderRef&) {
            return std::make_shared<AsyncValue<bool>>(::probe(probe, release));
        }));
        ProviderContainer container(std::move(overrides));
        const MachineDownloadEnvironment machine(
            CurrentValue(container, ffmpegProbeProvider),
            std::make_shared<FixedPathService>(u"/nonexistent/support"_s, u"/nonexistent/cache"_s),
            std::make_shared<PlatformNetworkMonitor>(std::make_shared<QtConnectivityService>()));

        // Running the event loop lets the probe end first; in the waiting row it would stay
        // loading until the timeout.
        if (probe != Probe::runs)
            QTRY_VERIFY(!container.read(ffmpegProbeProvider).isLoading());
        QCOMPARE(machine.ffmpegAvailable(), available);
        // Each use reads the probe again, so its answer shows once it ends.
        if (probe == Probe::runs) {
            // An emission is not kept for later listeners, so the probe must already be awaiting
            // it here.
            Q_EMIT release->done();
            QTRY_COMPARE(machine.ffmpegAvailable(), std::optional(false));
        }
    }
};

KORVEL_TEST_CLASS(MachineDownloadEnvironmentTest);
#include "tst_machine_download_environment.moc"
