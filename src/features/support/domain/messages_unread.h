#pragma once

#include "core/network/support_records.h"
#include "core/platform/clock.h"

#include <QList>

namespace korvel {

// The answers of the team and of the automatic helper written after the
// user last read the messages; a message of exactly that time was read.
int unreadTeamMessages(const QList<ConversationThreadDto>& threads, Instant lastRead);

} // namespace korvel
