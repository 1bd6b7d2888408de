/*
 * Turns the stored history of download failures into repeat patterns, and uses them to explain a
 * failed download and suggest what to do. Construction parses the history and computes the
 * patterns once; diagnose then only reads them, asking the clock afresh whether the chosen one is
 * still hot. A hot pattern changes the title and the explanation, and for a few network codes the
 * suggested actions. A history that cannot be read leaves no patterns, and diagnoses are then made
 * from the download alone.
 */
#include "features/support/domain/error_diagnostics.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace korvel {

namespace {

using Code = DownloadErrorCode;
using Type = RecommendedActionType;

// Within this bound a millisecond value can be multiplied by 1000 without overflowing qint64.
constexpr qint64 kMaxMilliseconds = std::numeric_limits<qint64>::max() / 1000;

ErrorIncident incidentFromJson(const Json& value)
{
    JsonFields::requireObject(value, QStringLiteral("an incident"));
    ErrorIncident incident;
    // A code name that is not recognised keeps its incident, counted under Code::unknown, instead
    // of failing the whole list.
    incident.code = downloadErrorCodeFromString(JsonFields::requiredText(value, "c")).value_or(Code::unknown);
    incident.platform = JsonFields::requiredText(value, "p");
    const qint64 ms = JsonFields::requiredInteger(value, "t");
    // Tested before the conversion to Instant. The exception leaves parseErrorIncidents too, so
    // one such entry rejects the whole history.
    if (ms > kMaxMilliseconds || ms < -kMaxMilliseconds)
        throw std::out_of_range("an incident's time is out of range");
    incident.time = fromMillisecondsSinceEpoch(ms);
    incident.d = JsonFields::optionalText(value, "d");
    incident.u = JsonFields::optionalText(value, "u");
    incident.healed = JsonFields::optionalBool(value, "h").value_or(false);
    return incident;
}

// An absent text is written as an explicit null, which keeps it distinct from a text that is
// present but empty.
Json optionalJson(const std::optional<QString>& text) { return text ? Json(toStdString(*text)) : Json(nullptr); }

// The group must not be empty. First and last are taken by position and the times are not
// compared, so the incidents are expected oldest first.
ErrorPattern patternOf(const QList<const ErrorIncident*>& group, std::optional<QString> platform)
{
    ErrorPattern pattern;
    pattern.code = group.first()->code;
    pattern.platform = std::move(platform);
    pattern.count = int(group.size());
    pattern.firstSeen = group.first()->time;
    pattern.lastSeen = group.last()->time;
    pattern.healedCount = int(std::count_if(group.begin(), group.end(), [](const ErrorIncident* i) { return i->healed; }));
    return pattern;
}

// Groups in order of their first member.
template<typename Key>
QList<QList<const ErrorIncident*>> groupBy(const QList<ErrorIncident>& incidents, Key key)
{
    // The groups point into the caller's list, which must outlive them and stay unchanged while
    // they are used.
    QList<QList<const ErrorIncident*>> groups;
    // Maps a key to its group's position, not its address, since appending a group may move the
    // others. Keys A, B, A give two groups: the first and third incidents, then the second.
    QHash<QString, qsizetype> index;
    for (const ErrorIncident& incident : incidents) {
        const QString name = key(incident);
        auto found = index.constFind(name);
        if (found == index.constEnd()) {
            found = index.insert(name, groups.size());
            groups.append(QList<const ErrorIncident*>());
        }
        groups[*found].append(&incident);
    }
    return groups;
}

RecommendedAction action(const QString& key, Type type)
{
    return {key, AppLocalizations::diagnosticsActionDesc(key), type};
}

QList<RecommendedAction> recommendActions(Code code, bool hot, bool scheduledRetry)
{
    // Used only for rateLimited and circuitBreakerOpen below; waiting is left to the user when no
    // retry is scheduled.
    const RecommendedAction retry =
        scheduledRetry ? action(QStringLiteral("autoRetryRate"), Type::autoRetry) : action(QStringLiteral("waitAndRetry"), Type::waitAndRetry);
    switch (code) {
    case Code::networkOffline:
        return {action(QStringLiteral("checkConnection"), Type::checkNetwork), action(QStringLiteral("autoRetryNetwork"), Type::autoRetry)};
    case Code::networkTimeout:
    case Code::serverError:
    case Code::connectionRefused:
        // The VPN is suggested only once the failure has become a hot pattern; a single timeout
        // gets just the advice to wait.
        if (hot)
            return {action(QStringLiteral("waitAndRetry"), Type::waitAndRetry), action(QStringLiteral("tryVpnHot"), Type::useVpn)};
        return {action(QStringLiteral("waitAndRetry"), Type::waitAndRetry)};
    case Code::sslError:
        return {action(QStringLiteral("checkVpnAntivirus"), Type::checkNetwork), action(QStringLiteral("retryManualGeneric"), Type::manualRetry)};
    case Code::geoRestricted:
        return {action(QStringLiteral("useVpnGeo"), Type::useVpn)};
    case Code::loginRequired:
    case Code::ageRestricted:
        return {action(QStringLiteral("addCookies"), Type::addCookies)};
    case Code::membershipRequired:
    case Code::browserContextRequired:
        // An empty list is a valid answer: for these codes the diagnosis carries its title and
        // explanation but no action.
        return {};
    case Code::cookieDbLocked:
        return {action(QStringLiteral("closeBrowser"), Type::addCookies)};
    case Code::videoNotFound:
    case Code::contentUnavailable:
        return {action(QStringLiteral("retryManualUrl"), Type::manualRetry)};
    case Code::formatUnavailable:
        return {action(QStringLiteral("tryAltQuality"), Type::tryAlternateQuality)};
    case Code::rateLimited:
        return {retry, action(QStringLiteral("useVpnRate"), Type::useVpn)};
    case Code::circuitBreakerOpen:
        return {retry};
    case Code::botWall:
        return {action(QStringLiteral("retryManualGeneric"), Type::manualRetry)};
    case Code::accessDenied:
        return {action(QStringLiteral("reExtract"), Type::manualRetry)};
    case Code::extractorOutdated:
    case Code::ytdlpBinaryMissing:
    case Code::binaryNotAvailable:
    case Code::jsRuntimeUnavailable:
    case Code::potUnavailable:
        return {action(QStringLiteral("repairTools"), Type::updateYtdlp)};
    case Code::ffmpegError:
        return {action(QStringLiteral("updateYtdlpFfmpeg"), Type::updateYtdlp),
                action(QStringLiteral("tryAltQualityFfmpeg"), Type::tryAlternateQuality)};
    case Code::diskFull:
        return {action(QStringLiteral("freeDisk"), Type::freeDiskSpace), action(QStringLiteral("changeSavePathDisk"), Type::changeSavePath)};
    case Code::permissionDenied:
    case Code::pathNotFound:
        return {action(QStringLiteral("changeSavePathPerm"), Type::changeSavePath)};
    case Code::unknown:
        // Shares the general advice after the switch, which also serves a code that has no case of
        // its own.
        break;
    }
    return {action(QStringLiteral("retryManualGeneric"), Type::manualRetry), action(QStringLiteral("updateYtdlpUnknown"), Type::updateYtdlp)};
}

QString baseExplanation(Code code)
{
    const QString name = DownloadErrorCodeX::localizationName(code);
    // These two codes take their text from the error feedback hints; the others use the
    // diagnostics explanations.
    if (code == Code::membershipRequired || code == Code::botWall)
        return AppLocalizations::errorFeedbackHint(name);
    return AppLocalizations::diagnosticsExplanation(name);
}

} // namespace

bool ErrorPattern::isHot(Instant now) const
{
    // The count covers the whole pattern and only the last incident must be recent: two failures
    // last month and one an hour ago are hot. Exactly 24 hours ago is no longer recent.
    return count >= 3 && lastSeen > now - std::chrono::hours(24);
}

QString ErrorPattern::timeSpan() const
{
    const auto span = lastSeen - firstSeen;
    // Both casts drop the remainder, so 90 minutes reads as 1 hour and 47 hours as 1 day. A span
    // under a minute gives 0 minutes.
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(span).count();
    const qint64 hours = std::chrono::duration_cast<std::chrono::hours>(span).count();
    if (minutes < 60)
        return AppLocalizations::tr(QStringLiteral("diagnostics.timeSpanMinutes"), {}, {{QStringLiteral("count"), QString::number(minutes)}});
    if (hours > 23)
        return AppLocalizations::tr(QStringLiteral("diagnostics.timeSpanDays"), {}, {{QStringLiteral("count"), QString::number(hours / 24)}});
    return AppLocalizations::tr(QStringLiteral("diagnostics.timeSpanHours"), {}, {{QStringLiteral("count"), QString::number(hours)}});
}

// All or nothing: an exception from any element passes to the caller and no partial list is
// returned. The stored order is kept, which patternOf relies on for its times.
QList<ErrorIncident> parseErrorIncidents(const QString& stored)
{
    const Json value = parseBoundedJson(stored.toStdString());
    JsonFields::requireArray(value, QStringLiteral("the incidents"));
    QList<ErrorIncident> incidents;
    incidents.reserve(qsizetype(value.size()));
    for (const Json& element : value)
        incidents.append(incidentFromJson(element));
    return incidents;
}

QString errorIncidentsToJson(const QList<ErrorIncident>& incidents)
{
    Json list = Json::array();
    for (const ErrorIncident& incident : incidents) {
        // The short keys must match those incidentFromJson reads, or a saved history could not be
        // loaded again.
        Json entry = Json::object();
        entry["p"] = toStdString(incident.platform);
        entry["c"] = toStdString(toString(incident.code));
        entry["d"] = optionalJson(incident.d);
        entry["u"] = optionalJson(incident.u);
        entry["t"] = toMillisecondsSinceEpoch(incident.time);
        entry["h"] = incident.healed;
        list.push_back(std::move(entry));
    }
    return toQString(list.dump());
}

QList<ErrorPattern> computeErrorPatterns(const QList<ErrorIncident>& incidents, Instant now)
{
    QList<ErrorPattern> patterns;
    // One failure can count in two patterns, one for its site and one across sites. With a code
    // seen twice on site A and once on site B, A gets a pattern of 2, B gets none, and the
    // cross-site pattern below counts 3.
    const auto bySite = groupBy(incidents, [](const ErrorIncident& i) { return toString(i.code) + QLatin1Char(':') + i.platform; });
    for (const auto& group : bySite)
        if (group.size() >= 2)
            patterns.append(patternOf(group, group.first()->platform));
    for (const auto& group : groupBy(incidents, [](const ErrorIncident& i) { return toString(i.code); })) {
        QSet<QString> sites;
        for (const ErrorIncident* incident : group)
            sites.insert(incident->platform);
        // Two sites are required, since a code seen on a single site is already covered by that
        // site's pattern. A pattern without a platform marks the cross-site kind.
        if (sites.size() >= 2 && group.size() >= 3)
            patterns.append(patternOf(group, std::nullopt));
    }
    // Hot patterns come first, then larger counts. Every comparison uses the same now, so a
    // pattern cannot change from hot to cold during the sort, and equal ones keep site patterns
    // ahead of cross-site ones.
    std::stable_sort(patterns.begin(), patterns.end(), [now](const ErrorPattern& a, const ErrorPattern& b) {
        const bool hotA = a.isHot(now);
        const bool hotB = b.isHot(now);
        if (hotA != hotB)
            return hotA;
        return a.count > b.count;
    });
    return patterns;
}

ErrorDiagnostics::ErrorDiagnostics(const std::optional<QString>& storedIncidents, std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock))
{
    if (!m_clock)
        throw std::invalid_argument("ErrorDiagnostics needs its clock");
    if (!storedIncidents)
        return;
    try {
        // Assigned only once parsing and grouping have both succeeded, so a failure leaves
        // m_patterns empty, never half filled.
        m_patterns = computeErrorPatterns(parseErrorIncidents(*storedIncidents), m_clock->now());
    } catch (const std::exception& error) {
        appLogger().warning(QStringLiteral("ErrorDiagnostics: failed to load: ") + QString::fromUtf8(error.what()));
    }
}

ErrorDiagnosis ErrorDiagnostics::diagnose(const DownloadEntity& download) const
{
    const Instant now = m_clock->now();
    const std::optional<QString> stored =
        download.errorMessage ? std::optional<QString>(*download.errorMessage) : std::nullopt;
    // A download with no stored message, or one that yields no code, is diagnosed as unknown and
    // can still match patterns of that code.
    const Code code = DownloadErrorCodeX::fromStoredMessage(stored).value_or(Code::unknown);
    const ErrorPattern* chosen = nullptr;
    for (const ErrorPattern& pattern : m_patterns) {
        // A pattern without a platform fits a download from any site, even one with no incidents
        // of its own.
        if (pattern.code != code || (pattern.platform && *pattern.platform != download.platform))
            continue;
        // A cross-site pattern contains its sites' incidents plus those of at least one other, so
        // its count is higher and it wins: 3 across A and B beats 2 on A.
        if (!chosen || pattern.count > chosen->count)
            chosen = &pattern;
    }
    // Judged against the present time, not the time of construction, so a pattern cools down while
    // this object lives. Without a match, or with a cold one, the plain title and explanation are
    // used.
    const bool hot = chosen && chosen->isHot(now);
    // Needs a browser intent id that is not empty as well as the platform name, which is compared
    // without regard to case or surrounding spaces.
    const bool strictBrowserYouTube = download.browserIntentId && !download.browserIntentId->isEmpty()
        && download.platform.trimmed().toLower() == QStringLiteral("youtube");
    const bool scheduledRetry = YtDlpProcessPolicy::allowsScheduledRetry(
        download.downloadMethod, code, strictBrowserYouTube, YtDlpProcessPolicy::isYouTubeRow(download.platform, download.url));

    ErrorDiagnosis diagnosis;
    diagnosis.code = code;
    const QString hint = DownloadErrorCodeX::hint(code, [](const QString& key) { return AppLocalizations::tr(key); });
    // The prefix is joined directly to the hint, so any space or punctuation between them has to
    // come from the translated text.
    diagnosis.title = hot ? AppLocalizations::tr(QStringLiteral("diagnostics.titlePatternPrefix")) + hint : hint;
    const QString base = baseExplanation(code);
    if (!hot) {
        diagnosis.explanation = base;
    } else {
        const QString healed = chosen->healedCount < 1
            ? AppLocalizations::tr(QStringLiteral("diagnostics.patternHealedNone"))
            : AppLocalizations::tr(QStringLiteral("diagnostics.patternHealedSome"), {},
                                   {{QStringLiteral("count"), QString::number(chosen->healedCount)}});
        diagnosis.explanation = AppLocalizations::tr(QStringLiteral("diagnostics.patternSummary"), {},
                                                     {{QStringLiteral("base"), base},
                                                      {QStringLiteral("count"), QString::number(chosen->count)},
                                                      {QStringLiteral("span"), chosen->timeSpan()},
                                                      {QStringLiteral("platform"), download.platform},
                                                      {QStringLiteral("healedNote"), healed}});
    }
    diagnosis.actions = recommendActions(code, hot, scheduledRetry);
    return diagnosis;
}

} // namespace korvel
