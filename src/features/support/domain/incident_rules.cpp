/*
 * Decides what a user is told about a failed download when a published incident may explain it. A
 * failed row is matched to an incident by site and code, and the incident's fix for this platform
 * is then weighed against engine versions and the time of the failure. The functions keep no
 * state: the current time, the feed and the stored facts all come in as arguments. The device card
 * at the end is built from the user's own rows and facts, without the feed.
 */
#include "features/support/domain/incident_rules.h"

#include <QRegularExpression>
#include <algorithm>

namespace korvel {

namespace {

// Each piece counts by its leading digits, and as 0 without any: "2025.01.15" gives 2025, 1, 15
// and "1.2rc1" gives 1, 2.
QList<qint64> versionPieces(const QString& version)
{
    static const QRegularExpression separators(QStringLiteral("[.\\-+]"));
    static const QRegularExpression leadingDigits(QStringLiteral("^\\d+"));
    QList<qint64> pieces;
    for (const QString& piece : version.trimmed().split(separators)) {
        const auto digits = leadingDigits.match(piece);
        pieces.append(digits.hasMatch() ? digits.captured().toLongLong() : 0);
    }
    return pieces;
}

QString isoText(Instant at)
{
    return toUtcDateTime(at).toString(Qt::ISODateWithMs);
}

bool publishedAfter(const IncidentDto& incident, Instant deadline)
{
    return fromDateTime(incident.publishedAt) > deadline;
}

// "09:30" gives 570; text without exactly one colon, or with a part that is no number, gives none.
std::optional<int> minutesOfDay(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = parts[0].toInt(&hoursOk);
    const int minutes = parts[1].toInt(&minutesOk);
    if (!hoursOk || !minutesOk)
        return std::nullopt;
    return hours * 60 + minutes;
}

// Rows without stored facts are passed over; of two facts with the same time the first met stays.
std::optional<FailureFacts> latestFacts(const QList<FailedRow>& rows, const QHash<QString, FailureFacts>& facts)
{
    std::optional<FailureFacts> latest;
    for (const FailedRow& row : rows) {
        const auto found = facts.constFind(row.id);
        if (found != facts.constEnd() && (!latest || found->at > latest->at))
            latest = *found;
    }
    return latest;
}

} // namespace

bool versionAtLeast(const std::optional<QString>& version, const QString& minimum)
{
    if (!version || version->trimmed().isEmpty())
        return false;
    const QList<qint64> a = versionPieces(*version);
    const QList<qint64> b = versionPieces(minimum);
    // Pieces compare as numbers, so 1.10 is above 1.9, and the shorter version is padded with
    // zeros, so 2025.1 equals 2025.1.0.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = a.value(i, 0);
        const qint64 y = b.value(i, 0);
        if (x != y)
            return x > y;
    }
    return true;
}

// The newest fix for this platform wins; fixes for other platforms are ignored.
std::optional<IncidentFixDto> fixFor(const IncidentDto& incident)
{
    std::optional<IncidentFixDto> latest;
    for (const IncidentFixDto& fix : incident.fixed) {
        if (fix.platform == QLatin1String(kIncidentPlatform) && (!latest || fix.at > latest->at))
            latest = fix;
    }
    return latest;
}

bool failedDespiteFix(const IncidentDto& incident, const std::optional<FailureFacts>& facts)
{
    // All parts must hold: the failure came strictly after the fix, on an engine that already had
    // it. An unknown engine version proves nothing, so the result is then false and the incident
    // still applies.
    const auto fix = fixFor(incident);
    return fix && facts && facts->at > fromDateTime(fix->at) && versionAtLeast(facts->engine, fix->engineMin);
}

std::optional<IncidentDto> incidentForRow(const FailedRow& row, const IncidentFeedDto& feed,
                                          const std::optional<FailureFacts>& facts, bool mineDifferent,
                                          bool proxyInUse)
{
    // Behind a proxy, or when the user says their case differs, the row is not put down to a known
    // incident.
    if (proxyInUse || mineDifferent)
        return std::nullopt;
    // The first incident with the row's site and code decides; if the row failed despite its fix,
    // later matches are not tried.
    const auto match = std::find_if(feed.incidents.begin(), feed.incidents.end(), [&row](const IncidentDto& incident) {
        return incident.site == row.site && incident.errorCode == row.code;
    });
    if (match == feed.incidents.end() || failedDespiteFix(*match, facts))
        return std::nullopt;
    return *match;
}

FixEligibility fixEligibility(const IncidentDto& incident, const std::optional<QString>& installed,
                              const std::optional<QString>& installable)
{
    const auto fix = fixFor(incident);
    if (!fix)
        return FixEligibility::noFix;
    // Either version is enough: the fix is ready if the engine has it already or can be updated to
    // one that does.
    if (versionAtLeast(installed, fix->engineMin) || versionAtLeast(installable, fix->engineMin))
        return FixEligibility::ready;
    return FixEligibility::engineNotYet;
}

FlagStatus flagStatus(const TellMeFlag& flag, const std::optional<IncidentDto>& incident, Instant now)
{
    const Instant deadline = flag.at + kTellMeDeadline;
    // An incident published after the flag's seven days is treated as if there were none. One
    // published in time answers the flag whatever the time is now, and its fix is looked at before
    // whether it has finished.
    if (incident && !publishedAfter(*incident, deadline)) {
        if (fixFor(*incident))
            return FlagStatus::fixReady;
        return incident->isFinished() ? FlagStatus::expired : FlagStatus::live;
    }
    return now < deadline ? FlagStatus::live : FlagStatus::expired;
}

bool suppressSignIn(bool cookiesPresent, const std::optional<IncidentDto>& incident, bool mineDifferent, Instant now,
                    bool proxyInUse, const FailedRow& row)
{
    if (!incident || !incident->signInUnlikely || row.code != QLatin1String("botWall") || !cookiesPresent)
        return false;
    if (proxyInUse || mineDifferent || incident->isFinished())
        return false;
    // Both limits must hold: published 70 hours ago and updated 2 hours ago still suppresses the
    // sign-in advice, but at 73 hours a fresh update no longer helps.
    return now - fromDateTime(incident->lastUpdateAt) <= std::chrono::hours(24)
           && now - fromDateTime(incident->publishedAt) <= std::chrono::hours(72);
}

QList<IncidentCorrectionDto> correctionsToShow(const IncidentDto& incident, const std::optional<IncidentSeen>& seen)
{
    QList<IncidentCorrectionDto> shown;
    // A user who has not seen the incident has nothing to be corrected about.
    if (!seen)
        return shown;
    for (const IncidentCorrectionDto& correction : incident.corrections) {
        QString sawValue;
        if (correction.field == QLatin1String("cause"))
            sawValue = seen->cause;
        else if (correction.field == QLatin1String("advice"))
            sawValue = seen->advice;
        else if (correction.field == QLatin1String("sign_in_unlikely"))
            sawValue = seen->signIn ? QStringLiteral("true") : QStringLiteral("false");
        // A correction shows only if it is newer than the revision seen and replaces the very
        // value the user saw. With revision 2 seen, a correction of revision 3 whose `was` differs
        // from that value is left out.
        if (correction.rev > seen->rev && correction.was == sawValue)
            shown.append(correction);
    }
    return shown;
}

bool noNewsSince(const IncidentDto& incident, Instant now)
{
    // Exactly 24 hours still counts as news, in line with the limit in `suppressSignIn`.
    return !incident.isFinished() && now - fromDateTime(incident.lastUpdateAt) > std::chrono::hours(24);
}

std::optional<std::pair<int, int>> localSupportWindow(const QList<SupportWindowDto>& windows,
                                                      std::chrono::seconds utcOffset)
{
    if (windows.isEmpty())
        return std::nullopt;
    const auto start = minutesOfDay(windows.first().start);
    const auto end = minutesOfDay(windows.first().end);
    if (!start || !end)
        return std::nullopt;
    const int offset = int(std::chrono::duration_cast<std::chrono::minutes>(utcOffset).count());
    // The remainder of a negative number is negative in C++, hence the second step: 01:00 UTC at
    // five hours behind is 60 - 300 = -240, which becomes 1200, or 20:00. The end can therefore
    // come out smaller than the start when the local window crosses midnight.
    const auto local = [offset](int minutes) { return ((minutes + offset) % 1440 + 1440) % 1440; };
    return std::pair{local(*start), local(*end)};
}

QString osLabel(const QString& osVersion)
{
    static const QRegularExpression build(QStringLiteral("Build (\\d+)"));
    const auto match = build.match(osVersion);
    bool ok = false;
    const qint64 number = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    // No build number, or one too large to read, gives the plain name.
    if (!ok)
        return QStringLiteral("Windows");
    return number < 22000 ? QStringLiteral("Windows 10") : QStringLiteral("Windows 11");
}

QList<CardLine> deviceCardLines(const QString& appVersion, const QHash<QString, FailureFacts>& facts,
                                const QList<FinishedRow>& finished, const QList<FailedRow>& failed,
                                const QString& edition)
{
    QList<FailedRow> rows;
    // Rows with this code are left out before anything is counted or dated; if no others remain,
    // the card is empty.
    std::copy_if(failed.begin(), failed.end(), std::back_inserter(rows),
                 [](const FailedRow& row) { return row.code != QLatin1String("circuitBreakerOpen"); });
    QList<CardLine> lines;
    if (rows.isEmpty())
        return lines;
    std::stable_sort(rows.begin(), rows.end(), [](const FailedRow& a, const FailedRow& b) { return a.at < b.at; });
    // After the sort the oldest failure gives the card its site, its start and the bot check line.
    const FailedRow& oldest = rows.first();
    const QString site = oldest.site;
    lines.append({CardLineKind::failedRange,
                  {{QStringLiteral("count"), QString::number(rows.size())},
                   {QStringLiteral("site"), site},
                   {QStringLiteral("from"), isoText(oldest.at)},
                   {QStringLiteral("to"), isoText(rows.last().at)}}});
    if (oldest.code == QLatin1String("botWall"))
        lines.append({CardLineKind::botCheck, {{QStringLiteral("site"), site}}});
    std::optional<FinishedRow> other;
    // Picks the latest download finished on another site since the first failure; earlier ones are
    // ignored.
    for (const FinishedRow& row : finished) {
        if (row.site != site && row.at > oldest.at && (!other || row.at > other->at))
            other = row;
    }
    if (other)
        lines.append({CardLineKind::otherSiteFinished,
                      {{QStringLiteral("site"), other->site}, {QStringLiteral("at"), isoText(other->at)}}});
    // Engine, proxy and reported all come from this one newest record, so they describe the same
    // moment.
    const auto latest = latestFacts(rows, facts);
    QMap<QString, QString> versions{{QStringLiteral("app"), appVersion}};
    if (latest && latest->engine)
        versions.insert(QStringLiteral("engine"), *latest->engine);
    if (!edition.isEmpty())
        versions.insert(QStringLiteral("os"), edition);
    lines.append({CardLineKind::versions, versions});
    if (latest && latest->proxy)
        lines.append({CardLineKind::proxyInUse, {{QStringLiteral("site"), site}}});
    if (latest && latest->reported)
        lines.append({CardLineKind::reported, {}});
    return lines;
}

} // namespace korvel
