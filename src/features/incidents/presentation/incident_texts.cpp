/*
 * Maps the codes of incidents, card lines and advices to translated sentences. Callers pass raw
 * codes and string arguments; the functions pick a translation key, turn site codes into names
 * through siteLabel and timestamps into local times through localTime, and fill these in. Unknown
 * codes mostly fall back to a general sentence, while incidentLineText returns no value for a kind
 * it doesn't know. Apart from the shared formatter and the fixed lookup tables nothing is kept
 * between calls, so each call translates afresh.
 */
#include "features/incidents/presentation/incident_texts.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/format/formatters.h"

#include <QHash>

namespace korvel {

namespace {

using Args = AppLocalizations::NamedArgs;

QString text(const QString& key, const Args& args = {})
{
    return AppLocalizations::tr(key, {}, args);
}

// Returned as a ready key and value pair, so it can stand directly in an argument list beside the
// other named arguments.
std::pair<QString, QString> appName()
{
    return {QStringLiteral("appName"), AppLocalizations::appName()};
}

const Formatters& formatters()
{
    static const Formatters shared(QLocale(), {}, nullptr);
    return shared;
}

// Picks one of four sentences, by whether the site has a presentable name and whether there is
// more than one failure. A count of "3" with a named site gives the range sentence with both
// times; a count of "1" uses only the "from" time.
QString failedRangeText(const QMap<QString, QString>& args)
{
    bool ok = false;
    qint64 count = args.value(QStringLiteral("count")).toLongLong(&ok);
    // A missing or non-numeric count is taken as a single failure, which leads to the sentence
    // without a number.
    if (!ok)
        count = 1;
    const QString site = args.value(QStringLiteral("site"));
    const QString from = localTime(args.value(QStringLiteral("from")));
    const QString to = localTime(args.value(QStringLiteral("to")));
    const auto countArg = std::pair{QStringLiteral("count"), QString::number(count)};
    if (hasSiteName(site)) {
        const auto siteArg = std::pair{QStringLiteral("site"), siteLabel(site)};
        if (count <= 1)
            return text(QStringLiteral("incidents.failedOne"), {siteArg, {QStringLiteral("time"), from}});
        return text(QStringLiteral("incidents.failedMany"),
                    {countArg, {QStringLiteral("from"), from}, siteArg, {QStringLiteral("to"), to}});
    }
    if (count <= 1)
        return text(QStringLiteral("incidents.failedOneNoSite"), {{QStringLiteral("time"), from}});
    return text(QStringLiteral("incidents.failedManyNoSite"),
                {countArg, {QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
}

// The app part is present even if its version is missing. The engine part depends on the key being
// there, the system part on a non-empty value, so with neither of them the result has no
// separator.
QString versionsText(const QMap<QString, QString>& args)
{
    QStringList parts{
        text(QStringLiteral("incidents.versionApp"), {appName(), {QStringLiteral("version"), args.value(QStringLiteral("app"))}})};
    if (args.contains(QStringLiteral("engine")))
        parts << text(QStringLiteral("incidents.versionEngine"),
                      {{QStringLiteral("version"), args.value(QStringLiteral("engine"))}});
    if (!args.value(QStringLiteral("os")).isEmpty())
        parts << args.value(QStringLiteral("os"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// The lookup ignores case, so "YouTube" and "youtube" give the same name. A site not in the table
// only gets its first letter raised, as in "example" to "Example", and an empty one gets the
// general wording.
QString siteLabel(const QString& site)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("youtube"), QStringLiteral("YouTube")},
        {QStringLiteral("tiktok"), QStringLiteral("TikTok")},
        {QStringLiteral("instagram"), QStringLiteral("Instagram")},
        {QStringLiteral("facebook"), QStringLiteral("Facebook")},
        {QStringLiteral("soundcloud"), QStringLiteral("SoundCloud")},
        {QStringLiteral("twitter"), QStringLiteral("X")},
        {QStringLiteral("x"), QStringLiteral("X")},
        {QStringLiteral("vimeo"), QStringLiteral("Vimeo")},
        {QStringLiteral("dailymotion"), QStringLiteral("Dailymotion")},
        {QStringLiteral("reddit"), QStringLiteral("Reddit")},
        {QStringLiteral("pinterest"), QStringLiteral("Pinterest")},
        {QStringLiteral("bilibili"), QStringLiteral("Bilibili")}};
    const auto found = names.constFind(site.toLower());
    if (found != names.constEnd())
        return *found;
    if (site.isEmpty())
        return text(QStringLiteral("downloads.siteFallback"));
    return site.left(1).toUpper() + site.mid(1);
}

// Tells real sites from placeholder codes, so that a sentence can leave the site out instead of
// naming "Unknown" or "Generic". It trims and lowers first, so " Other " also counts as no name.
bool hasSiteName(const QString& site)
{
    const QString key = site.trimmed().toLower();
    return !key.isEmpty() && key != QLatin1String("unknown") && key != QLatin1String("generic")
           && key != QLatin1String("other");
}

QString incidentCauseText(const QString& cause, const QString& site)
{
    if (cause == QLatin1String("site_change"))
        return text(QStringLiteral("incidents.cause.site_change"), {{QStringLiteral("site"), siteLabel(site)}});
    if (cause == QLatin1String("site_check"))
        return text(QStringLiteral("incidents.cause.site_check"), {appName(), {QStringLiteral("site"), siteLabel(site)}});
    if (cause == QLatin1String("engine_problem"))
        return text(QStringLiteral("incidents.cause.engine_problem"), {appName()});
    if (cause == QLatin1String("our_service"))
        return text(QStringLiteral("incidents.cause.our_service"));
    // Reached by an empty or unrecognised cause as well, so a new code from the feed reads as a
    // cause still being looked for.
    return text(QStringLiteral("incidents.cause.still_finding"));
}

QString incidentAdviceText(const QString& advice)
{
    if (advice == QLatin1String("nothing_to_do"))
        return text(QStringLiteral("incidents.advice.nothing_to_do"));
    if (advice == QLatin1String("update_app"))
        return text(QStringLiteral("incidents.advice.update_app"), {appName()});
    if (advice == QLatin1String("try_later"))
        return text(QStringLiteral("incidents.advice.try_later"));
    // The fallback for any advice code not handled above, which keeps the advice text from coming
    // out blank on a new code.
    return text(QStringLiteral("incidents.advice.wait_for_fix"));
}

QString incidentStateText(const QString& state)
{
    // The state becomes part of the translation key, so only listed states may pass; anything else
    // would name a key that may not exist. "investigating" is left out because it is the fallback
    // anyway.
    static const QStringList known{QStringLiteral("testing"), QStringLiteral("rolling_out"), QStringLiteral("fixed"),
                                   QStringLiteral("cant_fix")};
    return text(QStringLiteral("incidents.state.") + (known.contains(state) ? state : QStringLiteral("investigating")));
}

QString cardLineText(const CardLine& line)
{
    // A lambda, so the site is looked up only for the kinds whose sentence names one.
    const auto site = [&line] { return std::pair{QStringLiteral("site"), siteLabel(line.args.value(QStringLiteral("site")))}; };
    // There is no default case, which lets the compiler warn when a new kind is not handled. The
    // empty return after the switch covers a value outside the enumeration.
    switch (line.kind) {
    case CardLineKind::failedRange:
        return failedRangeText(line.args);
    case CardLineKind::botCheck:
        return text(QStringLiteral("incidents.botCheck"), {appName(), site()});
    case CardLineKind::otherSiteFinished:
        return text(QStringLiteral("incidents.otherSiteFinished"),
                    {site(), {QStringLiteral("time"), localTime(line.args.value(QStringLiteral("at")))}});
    case CardLineKind::versions:
        return versionsText(line.args);
    case CardLineKind::proxyInUse:
        return text(QStringLiteral("incidents.proxyInUse"), {site()});
    case CardLineKind::reported:
        return text(QStringLiteral("incidents.reported"));
    }
    return {};
}

// Absent or unparsable text gives an empty string rather than an error, and callers insert that as
// it is. A stamp of 10:00 UTC is converted to 12:00 for a user two hours ahead before it is
// formatted.
QString localTime(const std::optional<QString>& iso)
{
    if (!iso)
        return {};
    const QDateTime parsed = QDateTime::fromString(*iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return {};
    return formatters().formatTime(parsed.toLocalTime());
}

// The two ids handled first take their texts from other parts of the translations; the remaining
// ids go to the general error hints.
QString adviceText(const QString& adviceId)
{
    if (adviceId == QLatin1String("macPythonCertificates"))
        return text(QStringLiteral("signals.advice.macPythonCertificates"));
    if (adviceId == QLatin1String("tlsIntercepted"))
        return text(QStringLiteral("binaryUpdate.hintTlsIntercepted"));
    return AppLocalizations::errorFeedbackHint(adviceId);
}

// The old code goes through the same functions as a current one, so a correction quotes the
// sentence for that code. The cause is worded with the incident's present site, and a field other
// than cause or advice is read as the sign-in remark.
QString correctionOldText(const IncidentDto& incident, const IncidentCorrectionDto& correction)
{
    if (correction.field == QLatin1String("cause"))
        return incidentCauseText(correction.was, incident.site);
    if (correction.field == QLatin1String("advice"))
        return incidentAdviceText(correction.was);
    return text(QStringLiteral("incidents.signInUnlikely"));
}

QString fixBodyText(qint64 count, const QString& site)
{
    return text(QStringLiteral("incidents.fixBody"),
                {appName(), {QStringLiteral("count"), QString::number(count)}, {QStringLiteral("site"), siteLabel(site)}});
}

namespace {

// Uses a single unit and drops the remainder: 59 stays 59 minutes, while 60 and 119 both become 1
// hour. The plural form is chosen from the same number that is shown.
QString durationText(qint64 minutes)
{
    if (minutes >= 60) {
        const qint64 hours = minutes / 60;
        return AppLocalizations::trPlural(QStringLiteral("incidents.durationHours"), hours,
                                          {{QStringLiteral("count"), QString::number(hours)}});
    }
    return AppLocalizations::trPlural(QStringLiteral("incidents.durationMinutes"), minutes,
                                      {{QStringLiteral("count"), QString::number(minutes)}});
}

} // namespace

// No value means the kind is unknown, which the caller can tell apart from a translated text that
// is merely empty.
std::optional<QString> incidentLineText(const QString& kind, const QMap<QString, QString>& args)
{
    // Uses one name both as the lookup key and as the placeholder, so the stored arguments and the
    // translation must agree on it. A missing argument is filled in as empty text.
    const auto arg = [&args](const char* name) {
        return std::pair{QString::fromLatin1(name), args.value(QString::fromLatin1(name))};
    };
    if (kind == QLatin1String("askedToBeTold"))
        return text(QStringLiteral("incidents.askedToBeTold"),
                    {appName(), {QStringLiteral("site"), siteLabel(args.value(QStringLiteral("site")))}});
    if (kind == QLatin1String("engineUpdated"))
        return text(QStringLiteral("incidents.engineUpdated"), {arg("version")});
    if (kind == QLatin1String("retryOutcome"))
        return text(QStringLiteral("incidents.retryOutcome"), {arg("count"), arg("total")});
    if (kind == QLatin1String("stuckApology")) {
        bool ok = false;
        const qint64 minutes = args.value(QStringLiteral("minutes")).toLongLong(&ok);
        // The duration is never below one minute: "0", a negative number and unreadable text all
        // give 1 minute, and "135" gives 2 hours.
        return text(QStringLiteral("incidents.stuckApology"),
                    {{QStringLiteral("duration"), durationText(ok ? std::max<qint64>(1, minutes) : 1)}});
    }
    if (kind == QLatin1String("fixFailedHere"))
        return text(QStringLiteral("incidents.fixFailedHere"));
    if (kind == QLatin1String("fixReady"))
        return text(QStringLiteral("incidents.fixTitle"));
    if (kind == QLatin1String("flagExpired"))
        return text(QStringLiteral("incidents.flagExpired"));
    if (kind == QLatin1String("correctionSeen"))
        return text(QStringLiteral("incidents.correction"), {arg("old")});
    return std::nullopt;
}

} // namespace korvel
