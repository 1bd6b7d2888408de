/*
 * Builds the timeout error's text and adapts steps without a value to the guard template.
 */
#include "features/playback_state/domain/player_startup_guard.h"

namespace korvel {

namespace {

QString describe(const QString& stage, std::chrono::milliseconds timeout)
{
    return QStringLiteral("PlayerStartupTimeout(stage: %1, timeout: %2ms)").arg(stage).arg(timeout.count());
}

} // namespace

// The base is initialised before m_stage, so describe reads the stage before it is moved from.
PlayerStartupTimeout::PlayerStartupTimeout(QString stage, std::chrono::milliseconds timeout)
    : std::runtime_error(describe(stage, timeout).toStdString())
    , m_stage(std::move(stage))
    , m_timeout(timeout)
{
}

QString PlayerStartupTimeout::text() const { return describe(m_stage, m_timeout); }

namespace detail {
// Gives a void step a value to return, since the guard takes an empty optional to mean a timeout.
QCoro::Task<bool> completedStep(QCoro::Task<> step)
{
    co_await std::move(step);
    co_return true;
}
} // namespace detail

} // namespace korvel
