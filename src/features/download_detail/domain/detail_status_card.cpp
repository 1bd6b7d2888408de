/*
 * Turns a download row into the card the panel shows for it: icon, colour role, two lines, bar and
 * buttons. routeDetailBody picks the body from the status, and statusCardFor fills the card for
 * that body; a failed row needs failedCardFor instead, which weighs the stored error against
 * FailedCardFacts. On that path failedCardOffers settles which ways out are on offer, and the
 * text, the advice and the button emphasis follow from its answer. The functions keep no state and
 * run nothing: a button only carries the DetailAction it stands for. Helpers declared in the
 * header are shared with the execution card.
 */
#include "features/download_detail/domain/detail_status_card.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/url/video_platform.h"

#include <cmath>

namespace korvel {

namespace {

QString detailText(const char* key) { return AppLocalizations::tr(QString::fromLatin1(key)); }

QString detailPercentText(const char* key, const DownloadEntity& row) {
    // Adding 0.5 before the floor rounds to the nearest whole percent: a progress of 0.125 gives
    // 12.5 + 0.5 = 13. A row at 0.996 therefore already reads 100 before its last bytes are in.
    const int percent = int(std::floor(row.progress() * 100 + 0.5));
    return AppLocalizations::tr(QString::fromLatin1(key), {}, {{QStringLiteral("percent"), QString::number(percent)}});
}

std::optional<double> detailBarWhenTotalKnown(const DownloadEntity& row) {
    // A total below 1 counts as unknown and gives no bar at all, which the card keeps apart from a
    // bar standing at 0.
    return row.totalBytes >= 1 ? std::optional<double>(row.progress()) : std::nullopt;
}

DetailActionButton detailButton(DetailAction action, const char* labelKey, const char* icon, bool primary,
                                bool destructive) {
    return {action, detailText(labelKey), QString::fromLatin1(icon), primary, destructive};
}

DetailActionButton detailCancel() { return detailButton(DetailAction::cancel, "common.cancel", "close", false, true); }
DetailActionButton detailRecapture() {
    return detailButton(DetailAction::recapture, "home.openBrowser", "open_in_browser", true, false);
}

} // namespace

DetailBody routeDetailBody(DownloadStatus status, bool fileMissing) {
    switch (status) {
    case DownloadStatus::pending:
    case DownloadStatus::queued:
        return DetailBody::queued;
    case DownloadStatus::downloading:
        return DetailBody::downloading;
    case DownloadStatus::postProcessing:
    case DownloadStatus::merging:
    case DownloadStatus::remuxing:
    case DownloadStatus::converting:
        return DetailBody::processing;
    case DownloadStatus::paused:
        return DetailBody::paused;
    case DownloadStatus::failed:
        return DetailBody::failed;
    case DownloadStatus::cancelled:
        return DetailBody::cancelled;
    case DownloadStatus::waitingForNetwork:
        return DetailBody::waitingForNetwork;
    // The one status for which fileMissing matters; for the others the flag is ignored.
    case DownloadStatus::completed:
        return fileMissing ? DetailBody::missingFile : DetailBody::player;
    }
    // Reached only by a status that has no case above, which is then shown as queued.
    return DetailBody::queued;
}

QString formatDetailBytes(qint64 bytes) {
    // Zero and negative counts are answered here, so scaleBytes only gets positive ones.
    if (bytes <= 0)
        return QStringLiteral("0 B");
    const FileUtils::ScaledBytes scaled = FileUtils::scaleBytes(bytes);
    // The decimals depend on the scaled value before rounding: 1.5 is written "1.5" and 150.4 is
    // written "150", but 99.96 is still below 100 and comes out as "100.0".
    return QString::number(scaled.value, 'f', scaled.value < 100 ? 1 : 0) + QLatin1Char(' ') + scaled.unit;
}

// The body is taken as given and is not checked against the row's status, so callers should pass
// what routeDetailBody returned for the same row. The two processing arguments are read for the
// processing body alone.
DetailStatusCard statusCardFor(DetailBody body, const DownloadEntity& row, const std::optional<QString>& processingDetail,
                               const std::optional<double>& processingFraction) {
    DetailStatusCard card;
    // The role for bodies that set none of their own; downloading, processing and missingFile
    // replace it below.
    card.iconRole = QStringLiteral("muted");
    const bool oneShot = row.isOneShotBrowserPost();
    switch (body) {
    case DetailBody::queued:
        card.icon = QStringLiteral("schedule");
        card.title = detailText("rightPanel.pendingTitle");
        card.subtitle = detailText("rightPanel.pendingSubtitle");
        card.actions = {detailCancel()};
        break;
    case DetailBody::downloading:
        card.icon = QStringLiteral("download");
        card.iconRole = QStringLiteral("active");
        card.title = detailPercentText("rightPanel.downloadingTitle", row);
        // Uses the same limit of 1 as the bar, so the "done / total" text and the bar appear
        // together once the total is known.
        card.subtitle = row.totalBytes < 1 ? detailText("rightPanel.downloadingPreparingSource")
                                           : formatDetailBytes(row.downloadedBytes) + QStringLiteral(" / ")
                                                 + formatDetailBytes(row.totalBytes);
        card.progress = detailBarWhenTotalKnown(row);
        // Pausing needs the row itself to be in the downloading status, whatever body was passed.
        // A one-shot browser post gets no pause button and can only be cancelled here.
        if (row.status == DownloadStatus::downloading && !oneShot)
            card.actions.append(detailButton(DetailAction::pause, "downloads.pause", "pause", false, false));
        card.actions.append(detailCancel());
        break;
    case DetailBody::processing:
        card.icon = QStringLiteral("autorenew");
        card.iconRole = QStringLiteral("processing");
        // Four statuses share this body, so the title comes from the row's own status to tell
        // merging from converting, for example.
        card.title = DownloadStatusX::displayLabel(row.status, [](const QString& key) { return AppLocalizations::tr(key); });
        card.subtitle = processingDetail.value_or(QString());
        card.progress = processingFraction;
        // Set whether or not a fraction came, so the view can receive a known progress and this
        // flag at the same time.
        card.indeterminate = true;
        card.actions = {detailCancel()};
        break;
    case DetailBody::paused:
        card.icon = QStringLiteral("pause_circle");
        card.title = detailPercentText("rightPanel.pausedTitle", row);
        card.subtitle = detailText("rightPanel.pausedSubtitle");
        card.progress = detailBarWhenTotalKnown(row);
        // Resuming wins when the row allows it. Otherwise a one-shot post offers a new capture in
        // the browser, and other rows are left with cancel alone.
        if (row.canResume())
            card.actions.append(detailButton(DetailAction::resume, "downloads.resume", "play_arrow", true, false));
        else if (oneShot)
            card.actions.append(detailRecapture());
        card.actions.append(detailCancel());
        break;
    case DetailBody::waitingForNetwork:
        card.icon = QStringLiteral("wifi_off");
        card.title = detailText("rightPanel.waitingNetworkTitle");
        card.subtitle = detailText("rightPanel.waitingNetworkSubtitle");
        card.progress = detailBarWhenTotalKnown(row);
        if (oneShot)
            card.actions.append(detailRecapture());
        card.actions.append(detailCancel());
        break;
    case DetailBody::cancelled:
        card.icon = QStringLiteral("do_not_disturb_on");
        card.title = detailText("rightPanel.cancelledTitle");
        card.subtitle = oneShot ? detailText("browser.mediaSniffOpenSpecificVideo") : detailText("rightPanel.cancelledSubtitle");
        // The subtitle above looks only at oneShot, while the button asks canRetry first, so a
        // one-shot row that can be retried shows the browser hint together with the redownload
        // button.
        if (row.canRetry())
            card.actions.append(detailButton(DetailAction::redownload, "downloads.redownload", "refresh", true, false));
        else if (oneShot)
            card.actions.append(detailRecapture());
        card.actions.append(detailDeleteButton());
        break;
    case DetailBody::missingFile: {
        card.icon = QStringLiteral("warning");
        card.iconRole = QStringLiteral("error");
        card.title = detailText("rightPanel.fileMissingTitle");
        card.subtitle = detailText("rightPanel.fileMissingSubtitle");
        // A one-shot browser post can only be caught again in the browser.
        const bool recapture = oneShot;
        // Both variants carry recoverFile and differ only in label and icon, so whoever runs the
        // action has to look at the row to tell the two apart.
        card.actions = {recapture ? detailButton(DetailAction::recoverFile, "home.openBrowser", "open_in_browser", true, false)
                                  : detailButton(DetailAction::recoverFile, "downloads.redownload", "cloud_download", true, false),
                        detailButton(DetailAction::removeFromList, "rightPanel.actionRemoveFromList", "delete_outline", false,
                                     true)};
        break;
    }
    // These bodies leave with the bare card: the muted role, no icon, no text and no buttons. The
    // failed one is built by failedCardFor.
    case DetailBody::failed:
    case DetailBody::player:
        break;
    }
    return card;
}

QString failedCardIcon(const std::optional<DownloadErrorCode>& code) {
    using C = DownloadErrorCode;
    // No recognised code looks the same as the unknown code.
    if (!code)
        return QStringLiteral("error_outline");
    switch (*code) {
    case C::networkOffline: return QStringLiteral("wifi_off");
    case C::networkTimeout: return QStringLiteral("timer_off");
    case C::serverError:
    case C::contentUnavailable: return QStringLiteral("cloud_off");
    case C::connectionRefused: return QStringLiteral("link_off");
    case C::sslError: return QStringLiteral("shield");
    case C::videoNotFound: return QStringLiteral("videocam_off");
    case C::extractorOutdated: return QStringLiteral("system_update");
    case C::geoRestricted: return QStringLiteral("location_off");
    case C::loginRequired: return QStringLiteral("lock");
    case C::membershipRequired: return QStringLiteral("card_membership");
    case C::ageRestricted: return QStringLiteral("no_adult_content");
    case C::formatUnavailable: return QStringLiteral("format_list_bulleted");
    case C::rateLimited: return QStringLiteral("speed");
    case C::circuitBreakerOpen: return QStringLiteral("hourglass_empty");
    case C::botWall: return QStringLiteral("verified_user");
    case C::accessDenied: return QStringLiteral("block");
    case C::ytdlpBinaryMissing: return QStringLiteral("terminal");
    case C::binaryNotAvailable: return QStringLiteral("desktop_access_disabled");
    case C::ffmpegError: return QStringLiteral("broken_image");
    case C::jsRuntimeUnavailable: return QStringLiteral("javascript");
    case C::potUnavailable: return QStringLiteral("key_off");
    case C::browserContextRequired: return QStringLiteral("open_in_browser");
    case C::cookieDbLocked: return QStringLiteral("cookie");
    case C::diskFull: return QStringLiteral("storage");
    case C::permissionDenied: return QStringLiteral("folder_off");
    case C::pathNotFound: return QStringLiteral("folder_delete");
    case C::unknown: return QStringLiteral("error_outline");
    }
    return QStringLiteral("error_outline");
}

namespace {

// The ways out a failed row offers. signIn stands for the button and signInCard for the sign-in
// wording of the two lines; signInCard implies signIn, but not the reverse.
struct FailedCardOffers {
    bool signIn = false;
    bool browser = false;
    bool signInCard = false;
};

FailedCardOffers failedCardOffers(const DownloadEntity& row, const FailedCardFacts& facts) {
    FailedCardOffers offers;
    offers.signIn = facts.recovery.offersSignIn && !facts.signInSuppressed;
    // A one-shot post gets the browser button in any case, even beside a sign-in button. For other
    // rows a sign-in takes precedence, and the browser is offered only when browserContextRequired
    // is set and no sign-in is.
    offers.browser = row.isOneShotBrowserPost() || (facts.recovery.browserContextRequired && !offers.signIn);
    // A bot wall keeps its own title and explanation, though the sign-in button may still be
    // there.
    offers.signInCard = offers.signIn && facts.recovery.errorCode != DownloadErrorCode::botWall;
    return offers;
}

} // namespace

// Reads the row and, from the facts, only the recovery and signInSuppressed. A caller can
// therefore ask this before it has any advice to put into the facts. Advice gives way to the fixed
// text of one-shot posts and sign-in cards, and needs a stored message that maps to an error code.
bool failedCardTakesAdvice(const DownloadEntity& row, const FailedCardFacts& facts) {
    return !row.isOneShotBrowserPost() && !failedCardOffers(row, facts).signInCard
        && DownloadErrorCodeX::fromStoredMessage(row.errorMessage).has_value();
}

QString detailPlatformLabel(const QString& platformName) {
    return VideoPlatformX::properName(platformName, detailText("downloads.siteFallback"));
}

// Replaces both lines and leaves the icon, role and buttons as they are, so it has to run after
// any other text has been set.
void setSignInCardText(DetailStatusCard& card, const QString& platformLabel, bool cookieExpired) {
    card.title = AppLocalizations::tr(QStringLiteral("downloads.needsSignInTitle"), {platformLabel});
    card.subtitle = AppLocalizations::tr(
        cookieExpired ? QStringLiteral("downloads.signInExpired") : QStringLiteral("downloads.needsSignIn"), {platformLabel});
}

DetailActionButton detailSignInButton(const QString& platformLabel) {
    return {DetailAction::signIn,
            AppLocalizations::tr(QStringLiteral("home.loginTo"), {}, {{QStringLiteral("platform"), platformLabel}}),
            QStringLiteral("login"), true, false};
}

DetailActionButton detailDeleteButton() {
    return detailButton(DetailAction::remove, "common.delete", "delete_outline", false, true);
}

DetailActionButton detailNetworkSettingsButton() {
    return detailButton(DetailAction::networkSettings, "support.openSettings", "vpn_lock", false, false);
}

// The subtitle is chosen by precedence: the one-shot hint, then the advice, then the code's hint,
// then the default. A sign-in card overrides the outcome. Buttons are appended in display order,
// with delete last.
DetailStatusCard failedCardFor(const DownloadEntity& row, const FailedCardFacts& facts) {
    const auto tr = [](const QString& key) { return AppLocalizations::tr(key); };
    const std::optional<DownloadErrorCode> code = DownloadErrorCodeX::fromStoredMessage(row.errorMessage);
    const FailedCardOffers offers = failedCardOffers(row, facts);
    const bool takesAdvice = failedCardTakesAdvice(row, facts);
    // Advice in the facts is dropped when this card takes none, which also keeps the showMeHow
    // button off such a card.
    const std::optional<QString> adviceId = takesAdvice ? facts.adviceId : std::nullopt;
    // Advice marked advicePerson but without an id leaves the subtitle empty on purpose: each
    // default below checks this flag before it fills the line.
    const bool personOnly = takesAdvice && !adviceId && facts.advicePerson;
    const QString platformLabel = detailPlatformLabel(name(facts.recovery.platform));

    DetailStatusCard card;
    card.icon = failedCardIcon(code);
    card.iconRole = QStringLiteral("error");
    if (row.isOneShotBrowserPost())
        card.subtitle = detailText("browser.mediaSniffOpenSpecificVideo");
    else if (adviceId)
        card.subtitle = facts.adviceText;
    else if (!personOnly && code)
        card.subtitle = DownloadErrorCodeX::hint(*code, tr);
    else if (!personOnly)
        card.subtitle = detailText("rightPanel.failedDefaultHint");
    card.title = code ? DownloadErrorCodeX::title(*code, tr) : detailText("rightPanel.failedTitle");
    if (offers.signInCard) {
        // The else branch catches a hint or an advice text that came back empty. The sign-in card
        // cannot be personOnly, because failedCardTakesAdvice already refuses it.
        setSignInCardText(card, platformLabel, facts.cookieExpired);
    } else if (card.subtitle.isEmpty() && !personOnly) {
        card.subtitle = detailText("rightPanel.failedDefaultHint");
    }

    if (offers.signIn)
        card.actions.append(detailSignInButton(platformLabel));
    if (offers.browser) {
        card.actions.append(row.isOneShotBrowserPost()
                                ? detailRecapture()
                                : detailButton(DetailAction::openBrowser, "home.openBrowser", "open_in_browser", true, false));
    }
    if (row.canRetry()) {
        // A browser gallery that arrived in part retries only what is missing.
        const char* label = row.isPartialBrowserGalleryRetry() ? "downloads.retryFailed" : "common.retry";
        // Retry is the primary button only when neither sign-in nor the browser is offered. On a
        // bot wall with a sign-in, for example, sign-in is primary and retry is plain.
        card.actions.append(detailButton(DetailAction::retry, label, "refresh", !offers.signIn && !offers.browser, false));
    }
    if (adviceId && facts.adviceShowMeHow)
        card.actions.append(detailButton(DetailAction::showMeHow, "signals.advice.showMeHow", "help_outline", false, false));
    // An empty optional compares unequal to both codes, so a failure without a recognised code
    // gets no settings button.
    if (code == DownloadErrorCode::networkTimeout || code == DownloadErrorCode::connectionRefused)
        card.actions.append(detailNetworkSettingsButton());
    card.actions.append(detailDeleteButton());
    return card;
}

} // namespace korvel
