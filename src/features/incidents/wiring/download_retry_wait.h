#pragma once

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

class DownloadsNotifier;
class TimerSource;

// Retries one failed download for a published fix and waits for it to
// settle: true when it completed, false when it failed again, none when the
// retry was refused or did not settle within `limit`. Only statuses reached
// after the retry count, never the failure it started from.
QCoro::Task<std::optional<bool>> retryAndWait(std::shared_ptr<DownloadsNotifier> downloads,
                                              std::shared_ptr<TimerSource> timers, qint64 id,
                                              std::chrono::seconds limit = std::chrono::seconds(900));

} // namespace korvel
