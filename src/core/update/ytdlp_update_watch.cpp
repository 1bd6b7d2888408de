/*
 * Each trigger ends in run(), which passes an attempt through the one m_inFlight member. An
 * attempt does not learn its outcome from the coordinator's run: it reads the newest history
 * record before and after, and a record with a new id is what gets tracked as an event. launch()
 * also arms the timer behind periodic(), and dispose() lets that timer go. Coroutines that use
 * members after an await check a Lifetime first, as the watch may be destroyed while they are
 * suspended.
 */
#include "core/update/ytdlp_update_watch.h"

#include "core/binaries/tool_errors.h"
#include "core/services/analytics/usage_events.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QPointer>

namespace korvel {

namespace {
constexpr auto periodicInterval = std::chrono::seconds(21'600);
constexpr qint64 blockedRetrySeconds = 21'600;

// Called from the constructor's initializer list, so a missing collaborator throws before a watch
// exists and the methods can use the pointers unchecked.
YtdlpUpdateWatch::Collaborators checked(YtdlpUpdateWatch::Collaborators collaborators)
{
    constexpr const char* owner = "YtdlpUpdateWatch";
    collaborators.updates = requiredPort(std::move(collaborators.updates), owner, "YtdlpUpdates");
    collaborators.downloads = requiredPort(std::move(collaborators.downloads), owner, "ActiveDownloads");
    collaborators.autoUpdate = requiredPort(std::move(collaborators.autoUpdate), owner, "YtdlpAutoUpdateSetting");
    collaborators.tools = requiredPort(std::move(collaborators.tools), owner, "ToolProbes");
    collaborators.events = requiredPort(std::move(collaborators.events), owner, "UsageEvents");
    return collaborators;
}
} // namespace

QString toString(ToolLocation location)
{
    switch (location) {
    case ToolLocation::bundled:
        return QStringLiteral("bundled");
    case ToolLocation::managed:
        return QStringLiteral("managed");
    case ToolLocation::legacy:
        return QStringLiteral("legacy");
    case ToolLocation::missing:
        // Leaves the switch to share the final return, so a number outside the enum also reads as
        // "missing". Without a default label, compilers can warn when a new location is not
        // handled.
        break;
    }
    return QStringLiteral("missing");
}

YtdlpUpdateWatch::YtdlpUpdateWatch(Collaborators collaborators, std::shared_ptr<const Clock> clock,
                                   std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_collaborators(checked(std::move(collaborators)))
    , m_clock(requiredPort(std::move(clock), "YtdlpUpdateWatch", "Clock"))
    , m_timers(requiredPort(std::move(timers), "YtdlpUpdateWatch", "TimerSource"))
{
}

// Releases the timer handle only: an attempt already under way goes on, and a later launch() would
// arm a new timer.
void YtdlpUpdateWatch::dispose() { m_periodic.reset(); }

QCoro::Task<void> YtdlpUpdateWatch::launch()
{
    // A repeated launch() keeps the existing timer but still runs an attempt. Arming comes before
    // the await, so the schedule does not depend on how or when the first run ends.
    if (!m_periodic) {
        const Lifetime life(this);
        m_periodic = m_timers->periodic(periodicInterval, [this, life] {
            // The callback holds a bare `this`, so the lifetime is checked before it is used.
            // Nobody awaits the tick, and detach() logs what it throws.
            if (life)
                detach(periodic(), this);
        });
    }
    co_await run(QStringLiteral("launch"), false);
}

QCoro::Task<void> YtdlpUpdateWatch::periodic()
{
    // A tick during a download is dropped, not postponed: the next chance is the following tick.
    if (m_collaborators.downloads->any())
        co_return;
    co_await run(QStringLiteral("periodic"), false);
}

QCoro::Task<void> YtdlpUpdateWatch::outdated() { co_await run(QStringLiteral("outdated"), true); }

QCoro::Task<void> YtdlpUpdateWatch::blocked()
{
    // Of the triggers, this is the one that reads the setting here; the others go straight to the
    // coordinator.
    if (!m_collaborators.autoUpdate->enabled())
        co_return;
    const auto last = newest();
    // Only a recorded failure holds the retry back; a success or an empty history does not. After
    // a failure at 10:00:00, a call at 15:59:59 has an age of 21,599 seconds and returns, while
    // one at 16:00:00 reaches 21,600 and runs.
    if (last && !last->success) {
        const qint64 age = last->timestamp.secsTo(toLocalDateTime(m_clock->now()));
        if (age < blockedRetrySeconds)
            co_return;
    }
    co_await run(QStringLiteral("blocked"), true);
}

// Takes the front of the history as the newest record. A history that cannot be read counts as
// empty, so reading it never fails a caller.
std::optional<BinaryUpdateRecord> YtdlpUpdateWatch::newest() const
{
    try {
        const auto history = m_collaborators.updates->history();
        if (history.isEmpty())
            return std::nullopt;
        return history.front();
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<void> YtdlpUpdateWatch::run(QString trigger, bool urgent)
{
    auto joined = m_inFlight.run([this, trigger, urgent] { return attempt(trigger, urgent); });
    co_await std::move(joined);
}

// Tracks at most one event. If the newest record has id 7 before and after the run, nothing was
// recorded and nothing is sent; if it is 8 afterwards, record 8 is reported.
QCoro::Task<Done> YtdlpUpdateWatch::attempt(QString trigger, bool urgent)
{
    const Lifetime life(this);
    const auto before = newest();
    const Instant started = m_clock->now();
    try {
        co_await m_collaborators.updates->run(urgent);
    } catch (const std::exception& error) {
        // The failure is logged and not rethrown, because the run may have recorded it before
        // throwing; the history comparison below still has to happen.
        qDebug().noquote() << QStringLiteral("⚠️ [yt-dlp watch] ") + trigger + QStringLiteral(" run failed: ") + describeError(error);
    }
    // Everything below reads members, so it must not run once the watch is gone.
    if (!life)
        co_return Done{};
    const auto after = newest();
    if (!after || (before && before->id == after->id))
        co_return Done{};
    QVariantMap properties;
    properties.insert(QStringLiteral("trigger"), trigger);
    properties.insert(QStringLiteral("urgent"), urgent);
    properties.insert(QStringLiteral("outcome"), after->success ? QStringLiteral("updated") : QStringLiteral("failed"));
    properties.insert(QStringLiteral("from"), after->oldVersion.value_or(QStringLiteral("unknown")));
    if (after->success)
        properties.insert(QStringLiteral("to"), after->newVersion.value_or(QStringLiteral("unknown")));
    else
        properties.insert(QStringLiteral("error_code"),
                          after->errorCode ? toString(*after->errorCode) : QStringLiteral("unknown"));
    properties.insert(QStringLiteral("duration_ms"),
                      qint64(std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->now() - started).count()));
    m_collaborators.events->track(QStringLiteral("ytdlp_update_result"), properties);
    co_return Done{};
}

// Probes the tools one after another and sends a single event at the end. A tool that cannot be
// probed still gets its two entries; if the watch is destroyed meanwhile, nothing is sent.
QCoro::Task<void> YtdlpUpdateWatch::reportVersions()
{
    const Lifetime life(this);
    QVariantMap properties;
    try {
        properties.insert(QStringLiteral("auto_update"), m_collaborators.autoUpdate->enabled());
    } catch (...) {
        // A null value keeps the key in the event when the setting cannot be read, which tells
        // this case from true and false.
        properties.insert(QStringLiteral("auto_update"), QVariant());
    }
    const QList<BinaryType> tools{BinaryType::ytDlp, BinaryType::ffmpeg, BinaryType::deno};
    for (BinaryType type : tools) {
        const QString key = type == BinaryType::ytDlp ? QStringLiteral("yt_dlp") : binaryId(type);
        ToolProbe probe;
        bool probed = true;
        try {
            probe = co_await m_collaborators.tools->probe(type);
        } catch (...) {
            // The failure is kept as a flag so that the lifetime check below covers both a
            // finished and a failed probe.
            probed = false;
        }
        if (!life)
            co_return;
        // A tool found without a readable version keeps its real location beside "unknown"; a
        // failed probe gives "unknown" and "missing".
        properties.insert(key, probed ? probe.version.value_or(QStringLiteral("unknown")) : QStringLiteral("unknown"));
        properties.insert(key + QStringLiteral("_location"), probed ? toString(probe.location) : QStringLiteral("missing"));
    }
    m_collaborators.events->track(QStringLiteral("binary_versions"), properties);
}

} // namespace korvel
