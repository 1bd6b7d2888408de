#pragma once

#include "features/following/domain/source_follow_port.h"

namespace korvel {

// A follow refused for want of a sign-in: a typed login-required failure of
// yt-dlp or gallery-dl, else a text that speaks of a login, authentication
// or authorization, a 401 or a session ("author" alone is no "auth").
bool isFollowAuthFailure(const std::exception_ptr& failure);
// The message a failed follow ends in, by platform when a sign-in may help.
QString followFailureMessageKey(const std::exception_ptr& failure);
SourceFollowAttempt sourceFollowAttemptOf(const std::exception_ptr& failure);

} // namespace korvel
