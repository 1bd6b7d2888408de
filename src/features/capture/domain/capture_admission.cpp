#include "features/capture/domain/capture_admission.h"

#include "core/utils/async/copied.h"

#include <QCoroSignal>
#include <QPointer>

namespace korvel {

CaptureAdmission::~CaptureAdmission() { complete(false); }

void CaptureAdmission::complete(bool accepted)
{
    if (m_value)
        return;
    m_value = accepted;
    Q_EMIT answered(accepted);
}

QCoro::Task<bool> CaptureAdmission::run(Action action, std::shared_ptr<TimerSource> timers,
                                        std::chrono::milliseconds limit)
{
    QPointer<CaptureAdmission> self(this);
    auto accepted = std::make_shared<bool>(false);
    std::exception_ptr failure;
    try {
        auto running = action([accepted] { *accepted = true; });
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        complete(false);
        std::rethrow_exception(failure);
    }
    if (!*accepted)
        complete(false);
    if (!m_value) {
        // A start nobody reports on does not hold the popup's queue for ever.
        const std::unique_ptr<TimerSource::Handle> expiry = timers->singleShot(limit, [self] {
            if (self)
                self->complete(false);
        });
        co_await qCoro(this, &CaptureAdmission::answered);
        if (!self)
            co_return false;
    }
    co_return copied(*m_value);
}

} // namespace korvel
