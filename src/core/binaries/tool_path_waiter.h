#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

class BinaryManager;
class Clock;
class TimerSource;

// The yt-dlp path, asked every 2 s for up to 600 s until it appears; none
// when it does not or when `cancelled` turns true (the caller went away).
QCoro::Task<std::optional<QString>> pollForBinaryPath(BinaryManager& manager, std::shared_ptr<TimerSource> timers,
                                                    std::shared_ptr<const Clock> clock, std::shared_ptr<bool> cancelled);

// The installed yt-dlp version, none when the lookup fails or takes over 5 s.
QCoro::Task<std::optional<QString>> installedYtdlpVersion(BinaryManager& manager, std::shared_ptr<TimerSource> timers);

} // namespace korvel
