/*
 * Compares two snapshots of the downloads and turns each fresh failure into a proposed repair. The
 * error kind comes from the stored message, decide() maps it to an action, and failures that call
 * for nothing are dropped. Nothing is carried out here; the result only describes what to do.
 */
#include "features/home/domain/failed_download_repair.h"

#include "core/auth/site_session_markers.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <QHash>

namespace korvel {
namespace {

using Action = FailedDownloadRepair::Action;

bool onSignInPlatform(const QString& url) {
    return AuthMarkerSpec::hasEntry(name(PlatformDetector::detectPlatform(url)).toLower());
}

// Reads repair.kind and repair.url, so both must be set before the call. Kinds not listed leave
// the action at none.
void decide(FailedDownloadRepair& repair, const QString& message, bool retriedAfterSignIn) {
    switch (repair.kind) {
    case DownloadErrorCode::extractorOutdated:
        repair.action = Action::updateExtractor;
        break;
    case DownloadErrorCode::loginRequired:
        repair.action = Action::signIn;
        repair.freshSession = DownloadErrorClassifier::isYouTubeSessionExpired(message);
        break;
    case DownloadErrorCode::accessDenied:
        repair.action = Action::showHint;
        break;
    case DownloadErrorCode::jsRuntimeUnavailable:
        repair.action = Action::repairJsRuntime;
        break;
    case DownloadErrorCode::cookieDbLocked:
        // A sign-in is proposed once at most for a locked cookie database; if that was already
        // tried, or the site has no sign-in entry, the user gets the hint instead.
        repair.action =
            onSignInPlatform(repair.url) && !retriedAfterSignIn ? Action::signIn : Action::showHint;
        break;
    case DownloadErrorCode::unknown:
        // yt-dlp reports some sign-in walls only as a failure to parse the page.
        if (onSignInPlatform(repair.url) && !retriedAfterSignIn &&
            DownloadErrorClassifier::shouldOfferLogin(repair.kind, message, true))
            repair.action = Action::signIn;
        // Without a sign-in the action stays none, and the caller then drops the failure.
        break;
    default:
        break;
    }
}

} // namespace

QList<FailedDownloadRepair> failedDownloadRepairs(const DownloadRecords& previous,
                                                  const DownloadRecords& next,
                                                  const std::function<bool(qint64)>& recoveryPending,
                                                  const std::function<bool(qint64)>& retriedAfterSignIn) {
    QHash<qint64, DownloadStatus> before;
    before.reserve(previous.size());
    for (const DownloadEntity& row : previous)
        before.insert(row.id, row.status);
    QList<FailedDownloadRepair> repairs;
    for (const DownloadEntity& row : next) {
        if (row.status != DownloadStatus::failed)
            continue;
        const auto was = before.constFind(row.id);
        // Only the change to failed counts. A row going from downloading to failed passes, while
        // one that was already failed, or is missing from previous, is skipped, so the same
        // failure is not reported on every update.
        if (was == before.cend() || *was == DownloadStatus::failed)
            continue;
        FailedDownloadRepair repair;
        repair.id = row.id;
        repair.url = row.sourceUrl.isEmpty() ? row.url : row.sourceUrl;
        // An empty callback counts as answering no, here and for retriedAfterSignIn below.
        if (repair.url.isEmpty() || (recoveryPending && recoveryPending(row.id)))
            continue;
        const QString message = row.errorMessage.value_or(QString());
        repair.kind = DownloadErrorCodeX::fromStoredMessage(row.errorMessage)
                          .value_or(DownloadErrorClassifier::classifyMessage(message));
        repair.checkBlockedExtractor =
            repair.kind == DownloadErrorCode::accessDenied || repair.kind == DownloadErrorCode::botWall;
        decide(repair, message, retriedAfterSignIn && retriedAfterSignIn(row.id));
        // A bot wall has no action of its own but still gets through, because it asks for the
        // extractor check.
        if (repair.checkBlockedExtractor || repair.action != Action::none)
            repairs << repair;
    }
    return repairs;
}

} // namespace korvel
