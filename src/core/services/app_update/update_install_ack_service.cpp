/*
 * Carries the outcome of a self-update over the process end by means of two stored JSON values.
 * markHandoffStarted writes the pending marker before the app quits; reconcileOnStartup reads it
 * in the next process, compares the running version with the target, tracks one event and removes
 * the marker once the flush reports delivery. A target that was not reached also goes into the
 * not-applied record, which readNotApplied checks and hands out. Because an undelivered marker is
 * reconciled again at a later start, started_at serves as the identity of a hand-off, so that
 * repeated starts do not raise its count.
 */
#include "core/services/app_update/update_install_ack_service.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QRegularExpression>

namespace korvel {
namespace {

// Marker fields copied into the event under the same name. They must match the keys
// markHandoffStarted writes, or the property silently drops out of the event.
constexpr const char* kCopiedMarkerKeys[] = {"previous_version", "source", "started_at"};

// Accepts a stored value if it is a string of 1 to 32 lower-case letters or underscores, such as
// "volume"; "Volume 2" gives none. Free text from the stored record therefore does not reach the
// caller.
std::optional<QString> token(const Json& value)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_]{1,32}$"));
    const QString text = jsonString(value);
    if (!value.is_string() || !pattern.match(text).hasMatch())
        return std::nullopt;
    return text;
}

// Splits on runs of non-digits and drops empty pieces: "v1.10.0+7" gives 1, 10, 0, 7, and text
// without digits gives an empty list.
QList<qint64> parseVersion(const QString& version)
{
    static const QRegularExpression separators(QStringLiteral("[^0-9]+"));
    QList<qint64> parts;
    for (const QString& piece : version.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok);
        // A piece holds digits alone, so the conversion fails only when the number overflows 64
        // bits; it then counts as 0 and keeps its position.
        parts.append(ok ? value : 0);
    }
    return parts;
}

// Starts the removal without waiting for it, which lets the plain, non-coroutine readNotApplied
// drop a stale record.
void removeKey(const std::shared_ptr<PreferenceStore>& preferences, const QString& key)
{
    detach(preferences->remove(key), nullptr);
}

// Stores the not-applied record for this target and reports the new count through the pointer. The
// pointer is written after the store succeeds and must stay valid until the task ends, so the
// caller awaits it at once.
QCoro::Task<> rememberNotApplied(std::shared_ptr<PreferenceStore> preferences, QString runningVersion,
                                 std::optional<QString> startedAt, QString target, qint64* count)
{
    const auto previous = UpdateInstallAckService::readNotApplied(preferences, runningVersion);
    const bool sameTarget = previous && UpdateInstallAckService::compareVersions(previous->targetVersion, target) == 0;
    // startedAt has to be present: two missing values would compare equal and make separate
    // hand-offs look like one.
    const bool sameHandoff = sameTarget && startedAt && previous->lastStartedAt == startedAt;
    UpdateNotAppliedRecord record;
    record.targetVersion = target;
    // With a stored count of 2, the same target and the same started_at keep 2, a new started_at
    // makes it 3, and another target starts again at 1.
    record.count = sameHandoff ? previous->count : sameTarget ? previous->count + 1 : 1;
    // Step and location describe one particular hand-off, so a new one starts without them.
    if (sameHandoff) {
        record.handoffStep = previous->handoffStep;
        record.appLocation = previous->appLocation;
    }
    record.lastStartedAt = startedAt;
    Json json = Json::object();
    json["target_version"] = record.targetVersion.toStdString();
    json["count"] = record.count;
    if (record.handoffStep)
        json["handoff_step"] = record.handoffStep->toStdString();
    if (record.appLocation)
        json["app_location"] = record.appLocation->toStdString();
    if (record.lastStartedAt)
        json["last_started_at"] = record.lastStartedAt->toStdString();
    auto writing = preferences->setString(UpdateInstallAckService::kNotAppliedKey, QString::fromStdString(json.dump()));
    co_await std::move(writing);
    *count = record.count;
}

} // namespace

// An empty appLocation compares unequal to both texts, so an unknown location answers false.
bool UpdateNotAppliedRecord::needsApplicationsFolder() const
{
    return appLocation == QStringLiteral("translocated") || appLocation == QStringLiteral("volume");
}

// A blank version is ruled out first: it parses to no numbers and would compare equal to a target
// such as "0.0".
bool UpdateNotAppliedRecord::matchesOffer(const QString& version) const
{
    return !version.trimmed().isEmpty() && UpdateInstallAckService::compareVersions(version, targetVersion) == 0;
}

// Compares number by number and pads the shorter list with zeros: "1.4" equals "1.4.0", and "1.10"
// is above "1.9" because 10 and 9 are compared as numbers.
int UpdateInstallAckService::compareVersions(const QString& a, const QString& b)
{
    const auto left = parseVersion(a);
    const auto right = parseVersion(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 l = i < left.size() ? left[i] : 0;
        const qint64 r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

QCoro::Task<> UpdateInstallAckService::markHandoffStarted(std::shared_ptr<PreferenceStore> preferences,
                                                          QString previousVersion, QString source,
                                                          QString targetVersion, Instant now)
{
    // Without a target the next start could not judge the result, so no marker is written and a
    // stored one stays as it is.
    if (targetVersion.trimmed().isEmpty())
        co_return;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    Json json = Json::object();
    json["target_version"] = targetVersion.toStdString();
    json["previous_version"] = previousVersion.toStdString();
    json["source"] = source.toStdString();
    // Local time to the millisecond, without an offset. Later code compares this text as it stands
    // to recognise the hand-off.
    json["started_at"] = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    auto writing = preferences->setString(kPendingKey, QString::fromStdString(json.dump()));
    co_await std::move(writing);
}

// Reading also tidies up: an invalid record, or one the running version has caught up with, is
// removed and reported as none.
std::optional<UpdateNotAppliedRecord> UpdateInstallAckService::readNotApplied(
    const std::shared_ptr<PreferenceStore>& preferences, const QString& runningVersion)
{
    const auto stored = preferences->getString(kNotAppliedKey);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const Json json = parseJsonLenient(stored->toUtf8());
    // Each contains check precedes its lookup, because a const object cannot supply a missing key.
    // A count of 0, a negative one or a fraction makes the whole record invalid.
    const bool valid = json.is_object() && json.contains("target_version") && json["target_version"].is_string()
                       && !jsonString(json["target_version"]).trimmed().isEmpty() && json.contains("count")
                       && json["count"].is_number_integer() && json["count"].get<qint64>() > 0;
    if (!valid) {
        removeKey(preferences, kNotAppliedKey);
        return std::nullopt;
    }
    UpdateNotAppliedRecord record;
    record.targetVersion = jsonString(json["target_version"]);
    // A record for 1.4.0 is obsolete as soon as 1.4.0 or anything newer runs, however it was
    // installed.
    if (compareVersions(runningVersion, record.targetVersion) >= 0) {
        removeKey(preferences, kNotAppliedKey);
        return std::nullopt;
    }
    record.count = json["count"].get<qint64>();
    // An unacceptable step or location leaves just that field empty; the count and target remain
    // usable.
    if (json.contains("handoff_step"))
        record.handoffStep = token(json["handoff_step"]);
    if (json.contains("app_location"))
        record.appLocation = token(json["app_location"]);
    if (json.contains("last_started_at") && json["last_started_at"].is_string())
        record.lastStartedAt = jsonString(json["last_started_at"]);
    return record;
}

QCoro::Task<> UpdateInstallAckService::reconcileOnStartup(std::shared_ptr<PreferenceStore> preferences,
                                                          QString runningVersion, Flush flush, Track track)
{
    // Called for its clean-up alone: an outdated record goes even when no marker is pending.
    readNotApplied(preferences, runningVersion);
    const auto stored = preferences->getString(kPendingKey);
    if (!stored || stored->isEmpty())
        co_return;
    // Removes the marker only after the flush reports delivery; otherwise the next start tracks
    // the event again. The captures live in this closure and not in the coroutine's frame, so it
    // stays a named local until its task has been awaited.
    auto deliverThenRemove = [preferences, flush]() -> QCoro::Task<> {
        auto flushing = flush();
        const bool delivered = co_await std::move(flushing);
        if (delivered) {
            auto removing = preferences->remove(kPendingKey);
            co_await std::move(removing);
        }
    };
    const Json marker = parseJsonLenient(stored->toUtf8());
    if (!marker.is_object()) {
        track(QStringLiteral("update_install_not_applied"),
              {{QStringLiteral("current_version"), runningVersion},
               {QStringLiteral("error_code"), QStringLiteral("corrupt_pending_marker")}});
        auto finishing = deliverThenRemove();
        co_await std::move(finishing);
        co_return;
    }
    const QString target = marker.contains("target_version") ? jsonString(marker["target_version"]) : QString();
    if (target.isEmpty()) {
        track(QStringLiteral("update_install_not_applied"),
              {{QStringLiteral("current_version"), runningVersion},
               {QStringLiteral("error_code"), QStringLiteral("missing_target_version")}});
        auto finishing = deliverThenRemove();
        co_await std::move(finishing);
        co_return;
    }
    // At or above the target counts as applied: for target 1.4.0, running 1.4.0 or 1.5.0 completes
    // and 1.3.9 does not.
    const bool applied = compareVersions(runningVersion, target) >= 0;
    QVariantMap properties{{QStringLiteral("target_version"), target}, {QStringLiteral("current_version"), runningVersion}};
    std::optional<QString> startedAt;
    for (const char* key : kCopiedMarkerKeys) {
        if (marker.contains(key) && marker[key].is_string())
            properties.insert(QString::fromLatin1(key), jsonString(marker[key]));
    }
    if (marker.contains("started_at") && marker["started_at"].is_string())
        startedAt = jsonString(marker["started_at"]);
    if (!applied) {
        // A failure to store the count must not cost the event; it is then sent without
        // not_applied_count.
        try {
            qint64 count = 0;
            auto remembering = rememberNotApplied(preferences, runningVersion, startedAt, target, &count);
            co_await std::move(remembering);
            properties.insert(QStringLiteral("not_applied_count"), count);
        } catch (...) {
        }
    }
    track(applied ? QStringLiteral("update_install_completed") : QStringLiteral("update_install_not_applied"),
          properties);
    // Comes after the record is stored. Should the process end in between, the marker is still
    // there and its unchanged started_at keeps the count from rising twice.
    auto finishing = deliverThenRemove();
    co_await std::move(finishing);
}

} // namespace korvel
