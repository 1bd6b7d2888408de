/*
 * Gives the stored exception as text for display, empty when there is none.
 */
#include "features/following/presentation/channel_subscription_state.h"

#include "core/errors/app_exception.h"

namespace korvel {

QString ChannelSubscriptionState::errorText() const
{
    // Qualified because the member's own name hides the free function.
    return error ? korvel::errorText(error) : QString();
}

} // namespace korvel
