/*
 * Counts, over all threads, the team's and the automatic messages created strictly after the last
 * read; the user's own and those without a valid time are left out.
 */
#include "features/support/domain/messages_unread.h"

namespace korvel {

int unreadTeamMessages(const QList<ConversationThreadDto>& threads, Instant lastRead)
{
    int unread = 0;
    for (const ConversationThreadDto& thread : threads)
        for (const ConversationMessageDto& message : thread.messages)
            if ((message.author == QLatin1String("team") || message.author == QLatin1String("automatic"))
                && message.createdAt.isValid() && fromDateTime(message.createdAt) > lastRead)
                ++unread;
    return unread;
}

} // namespace korvel
