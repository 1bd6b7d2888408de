/*
 * Waits for yt-dlp in two ways: one coroutine polls the manager for its path, the other races a
 * version lookup against a timer. Both can outlast their caller's interest, so they check a cancel
 * flag, a QPointer or a shared settled flag after suspending.
 */
#include "core/binaries/tool_path_waiter.h"

#include "core/binaries/binary_manager.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/detach.h"

#include <QPointer>

namespace korvel {

namespace {
constexpr auto pollPause = std::chrono::seconds(2);
constexpr auto pollLimit = std::chrono::seconds(600);
constexpr auto versionLimit = std::chrono::seconds(5);
} // namespace

QCoro::Task<std::optional<QString>> pollForBinaryPath(BinaryManager& manager, std::shared_ptr<TimerSource> timers,
                                                      std::shared_ptr<const Clock> clock, std::shared_ptr<bool> cancelled)
{
    QPointer<BinaryManager> guard(&manager);
    std::optional<QString> path;
    const Instant deadline = clock->now() + pollLimit;
    while (!*cancelled && clock->now() < deadline) {
        // The pause comes before the first ask, and the deadline is tested only before a pause: a
        // round begun at 599 s still asks at about 601 s.
        co_await timers->delay(pollPause);
        // Either may have changed during the pause; the manager reference must not be used once
        // guard is null.
        if (*cancelled || !guard)
            break;
        path = co_await manager.getBinaryPath(BinaryType::ytDlp);
        if (path)
            co_return path;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> installedYtdlpVersion(BinaryManager& manager, std::shared_ptr<TimerSource> timers)
{
    // The lookup runs on; only the wait for it is bounded.
    auto result = std::make_shared<std::optional<QString>>();
    auto settled = std::make_shared<bool>(false);
    auto done = std::make_shared<FlightSignal>();
    // Captures nothing and takes its state as parameters, which live in its own coroutine frame,
    // because it may still run after the outer coroutine has returned.
    auto lookup = [](QPointer<BinaryManager> target, std::shared_ptr<std::optional<QString>> out,
                     std::shared_ptr<bool> over, std::shared_ptr<FlightSignal> signal) -> QCoro::Task<void> {
        try {
            if (target)
                *out = co_await target->getVersion(BinaryType::ytDlp);
        } catch (...) {
            out->reset();
        }
        if (!*over) {
            *over = true;
            Q_EMIT signal->done();
        }
    };
    detach(lookup(QPointer<BinaryManager>(&manager), result, settled, done), &manager);
    // A lookup that finished without suspending has already emitted done, so waiting for the
    // signal now would miss it.
    if (*settled)
        co_return *result;
    auto limit = timers->singleShot(versionLimit, [settled, done] {
        if (!*settled) {
            *settled = true;
            Q_EMIT done->done();
        }
    });
    co_await qCoro(done.get(), &FlightSignal::done);
    co_return std::optional<QString>(*result);
}

} // namespace korvel
