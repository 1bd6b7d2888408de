/*
 * Chooses the advice a failure card shows, from the error's default, the advice the feed publishes
 * and the disproof left by an earlier retry. disprovenBy makes the disproof, toJson and tryParse
 * carry it through JSON, and cardAdvice weighs it against the advice now in force. The clock
 * reading and the app version come in as arguments, so results depend on the inputs alone.
 * Recording and checking both go through signatureOf, which keeps the two sides comparable.
 */
#include "features/incidents/domain/failure_advice.h"

#include "core/services/diagnostics/crash_signals_records.h"

#include <QSet>

namespace korvel {

namespace {

QString signatureOf(const std::optional<FeedAdvice>& feed)
{
    return feed ? feed->signature() : QString();
}

} // namespace

// A disproof lapses when the app version or the published advice changes. One recorded under
// "sslError|1.2" stops holding once the feed says "sslError|1.3" or publishes nothing for the
// error.
bool DisprovenAdvice::holds(const QString& runningVersion, const std::optional<FeedAdvice>& feed) const
{
    return appVersion == runningVersion && published == signatureOf(feed);
}

Json DisprovenAdvice::toJson() const
{
    return {{"error_code", toStdString(errorCode)}, {"advice_id", toStdString(adviceId)},
            {"app_version", toStdString(appVersion)}, {"published", toStdString(published)},
            {"download_key", toStdString(downloadKey)}, {"at", toStdString(isoUtc(at))}};
}

// One missing or non-string text, or an unreadable time, drops the whole record. Empty strings
// pass, as "published" is empty when no feed advice was in force.
std::optional<DisprovenAdvice> DisprovenAdvice::tryParse(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto at = json.find("at");
    const std::optional<Instant> when = at == json.end() ? std::nullopt : parseIsoInstant(*at);
    if (!when)
        return std::nullopt;
    const char* keys[] = {"error_code", "advice_id", "app_version", "published", "download_key"};
    QStringList texts;
    for (const char* key : keys) {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return std::nullopt;
        texts.append(jsonString(*found));
    }
    // The positions follow the order of keys, which is also the field order of the struct, so all
    // three must change together.
    return DisprovenAdvice{texts[0], texts[1], texts[2], texts[3], texts[4], *when};
}

std::optional<QString> defaultAdviceId(DownloadErrorCode code)
{
    if (code == DownloadErrorCode::browserContextRequired)
        return std::nullopt;
    return DownloadErrorCodeX::localizationName(code);
}

AdviceAction adviceAction(const QString& adviceId)
{
    return adviceId == QLatin1String("macPythonCertificates") ? AdviceAction::showMeHow : AdviceAction::none;
}

CardAdvice cardAdvice(const QString& appVersion, const std::optional<QString>& defaultId,
                      const std::optional<DisprovenAdvice>& disproven, const QString& downloadKey,
                      const QString& errorCode, const std::optional<FeedAdvice>& feed)
{
    const std::optional<QString> effective = feed ? std::optional<QString>(feed->adviceId) : defaultId;
    const bool counts = disproven && disproven->errorCode == errorCode && disproven->holds(appVersion, feed);
    // The disproof only affects the advice it was recorded for. The download that proved it keeps
    // the advice, with the line and the offer of a person; other downloads with the same error
    // lose the advice and get just the offer.
    if (counts && effective == disproven->adviceId) {
        if (disproven->downloadKey == downloadKey)
            return {effective, true, true};
        return {std::nullopt, false, true};
    }
    return {effective, false, false};
}

std::optional<DisprovenAdvice> disprovenBy(const CardRetry& retry, const QString& appVersion,
                                           const QString& newErrorCode, Instant now,
                                           const std::optional<FeedAdvice>& feed)
{
    static const QSet<QString> disprovable{QStringLiteral("sslError"), QStringLiteral("connectionRefused"),
                                           QStringLiteral("networkTimeout"), QStringLiteral("tlsIntercepted")};
    // Shown at 12:00:00, a retry at 12:00:59 proves nothing and one at 12:01:00 counts. When the
    // retry time stands in for a missing showing, the difference is zero and no disproof results.
    if (!disprovable.contains(retry.adviceId) || retry.retriedAt - retry.shownAt < std::chrono::seconds(60)
        || newErrorCode != retry.errorCode)
        return std::nullopt;
    return DisprovenAdvice{retry.errorCode, retry.adviceId, appVersion, signatureOf(feed), retry.downloadKey, now};
}

} // namespace korvel
