/*
 * Runs an action and waits for a yes or no that may come from elsewhere, by signal, before a timer
 * gives up with false. After each wait it checks that the object still exists before touching its
 * members.
 */
#include "features/capture/domain/capture_admission.h"

#include "core/errors/result.h"
#include "core/utils/async/copied.h"
#include "core/utils/async/lifetime.h"

#include <QCoroSignal>

namespace korvel {

CaptureAdmission::~CaptureAdmission() { complete(false); }

void CaptureAdmission::complete(bool accepted)
{
    if (m_value)
        return;
    // Stored before the signal, so a waiter resumed by it finds the value.
    m_value = accepted;
    Q_EMIT answered(accepted);
}

QCoro::Task<bool> CaptureAdmission::run(Action action, std::shared_ptr<TimerSource> timers,
                                        std::chrono::milliseconds limit)
{
    const Lifetime life(this);
    auto accepted = std::make_shared<bool>(false);
    QCoro::Task<> acting = action([accepted] { *accepted = true; });
    const Caught<void> ran = co_await caught(std::move(acting));
    if (!life)
        co_return false;
    if (ran.isFailure()) {
        complete(false);
        std::rethrow_exception(ran.exceptionOrNull());
    }
    if (!*accepted)
        complete(false);
    // complete may already have been called during the action; waiting then would miss the signal.
    if (!m_value) {
        // A start nobody reports on does not hold the popup's queue for ever.
        const std::unique_ptr<TimerSource::Handle> expiry = timers->singleShot(limit, [this, life] {
            if (life)
                complete(false);
        });
        co_await qCoro(this, &CaptureAdmission::answered);
        if (!life)
            co_return false;
    }
    co_return copied(*m_value);
}

} // namespace korvel
