/*
 * Runs player commands nobody awaits, dropping the failure that says the player is disposed and
 * letting any other travel on to detach.
 */
#include "features/playback_state/domain/player_safety.h"

#include "core/errors/app_exception.h"
#include "core/utils/async/detach.h"

namespace korvel {

namespace {


QCoro::Task<> swallowDisposal(QCoro::Task<> command)
{
    try {
        co_await std::move(command);
    } catch (...) {
        // A bare throw passes the original exception on unchanged.
        if (!isDisposedPlayerError(std::current_exception()))
            throw;
    }
}

} // namespace

bool isDisposedPlayerError(const QString& text)
{
    // Both spellings are needed: the bracket after "Player" keeps the second text from matching
    // the first.
    return text.contains(QLatin1String("[Player] has been disposed")) ||
           text.contains(QLatin1String("Player has been disposed"));
}

bool isDisposedPlayerError(const std::exception_ptr& error) { return error && isDisposedPlayerError(errorText(error)); }

void safeCall(QCoro::Task<> command, const QObject* context) { detach(swallowDisposal(std::move(command)), context); }

} // namespace korvel
