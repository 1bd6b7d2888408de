/*
 * Spaces out automatic update checks: recordCheckTime() stores the clock's time under one
 * preference key, and shouldCheckForUpdate() measures from that stored time to the clock's present
 * reading.
 */
#include "core/binaries/update_schedule_service.h"

#include "core/binaries/tool_preferences.h"
#include "core/platform/clock.h"

namespace korvel {

namespace {
const QString lastCheckKey = QStringLiteral("last_ytdlp_update_check");
constexpr qint64 checkSpacingSeconds = 7200;
} // namespace

UpdateScheduleService::UpdateScheduleService(std::shared_ptr<ToolPreferences> preferences,
                                             std::shared_ptr<const Clock> clock)
    : m_preferences(std::move(preferences))
    , m_clock(std::move(clock))
{
}

bool UpdateScheduleService::shouldCheckForUpdate() const
{
    const auto stored = m_preferences->text(lastCheckKey);
    if (!stored)
        return true;
    const QDateTime last = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    // Text that does not parse as a date counts as due, like a missing one; the next
    // recordCheckTime() overwrites it.
    if (!last.isValid())
        return true;
    // 7199 seconds after the last check gives false, 7200 gives true.
    return last.secsTo(toLocalDateTime(m_clock->now())) >= checkSpacingSeconds;
}

void UpdateScheduleService::recordCheckTime()
{
    const QDateTime now = toLocalDateTime(m_clock->now());
    m_preferences->setText(lastCheckKey, now.toString(Qt::ISODateWithMs));
}

} // namespace korvel
