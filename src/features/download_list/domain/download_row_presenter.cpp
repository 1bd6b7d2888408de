/*
 * Turns a download record into the values a list row shows: texts, colours, icons, widths and the
 * one main action. The work runs through present, which first derives a displayed copy of the
 * record and then reads both. The displayed status drives most of the look, while the stored
 * record supplies the facts such as progress, error and file name. Failed downloads first go
 * through a recovery step, whose result decides between sign-in, opening a browser and a plain
 * retry. The functions here keep no state between calls apart from two compiled patterns, so a row
 * can be rebuilt from its inputs at any time.
 */
#include "features/download_list/domain/download_row_presenter.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_runtime/domain/runtime/disk_full_hint.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_list/domain/download_list_text.h"

#include <QRegularExpression>

namespace korvel {

namespace {

// Adapts a plain key and argument map to the named arguments of the translation call, so it can be
// handed to diskFullHintFor as its lookup.
QString namedLookup(const QString& key, const QMap<QString, QString>& arguments) {
    AppLocalizations::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value()});
    return AppLocalizations::tr(key, {}, named);
}

// Only the code read from the stored message counts here. A message without one yields an empty
// optional, which never equals diskFull, so the classifier's guess in recoveryFor has no say.
bool isDiskFull(const DownloadEntity& d) {
    return DownloadErrorCodeX::fromStoredMessage(d.errorMessage) == DownloadErrorCode::diskFull;
}

QString diskFullTitle() {
    return AppLocalizations::tr(DownloadErrorCodeX::titleKey(DownloadErrorCode::diskFull));
}

QString statusLabel(DownloadStatus status) {
    return AppLocalizations::tr(DownloadStatusX::displayLabelKey(status));
}

// A missing title and a blank one both end at the file name: value_or covers the first, the
// emptiness test after trimming the second. A title of three spaces therefore shows the file name.
QString displayTitle(const DownloadEntity& d) {
    const QString trimmed = d.title.value_or(d.filenameWithoutExtension()).trimmed();
    return trimmed.isEmpty() ? d.filenameWithoutExtension() : trimmed;
}

// The default value means no action, with empty texts and an invalid colour; primaryFor returns it
// when no case applies.
struct Primary {
    RowPrimaryAction action = RowPrimaryAction::none;
    QString label;
    QString icon;
    QColor color;
};

// The first matching case wins, so the order is the rule. Sign-in and opening a browser are tested
// before retry, because a failed download may also be retryable and would otherwise get the plain
// retry button.
Primary primaryFor(const DownloadEntity& d, const DownloadRecoveryPresentation& recovery, bool hasSignIn,
                   bool fileMissing, const DownloadListPalette& p) {
    const QColor accent = p.roles.accent;
    // A one-shot browser post gets no pause while it downloads; it falls through to the later
    // tests and is offered cancel if canCancel allows it.
    if (d.status == DownloadStatus::downloading && !d.isOneShotBrowserPost())
        return {RowPrimaryAction::pause, listText("downloads.pause"), QStringLiteral("pause"), p.tone.statusActive};
    if (hasSignIn) {
        const QString platform = VideoPlatformX::properName(name(recovery.platform), listText("downloads.siteFallback"));
        return {RowPrimaryAction::signIn,
                AppLocalizations::tr(QStringLiteral("home.loginTo"), {}, {{QStringLiteral("platform"), platform}}),
                QStringLiteral("login"), accent};
    }
    if (recovery.browserContextRequired)
        return {RowPrimaryAction::openBrowser, listText("home.openBrowser"), QStringLiteral("open_in_browser"), accent};
    if (d.canRetry()) {
        const QString label = d.isPartialBrowserGalleryRetry() ? listText("downloads.retryFailed") : listText("common.retry");
        return {RowPrimaryAction::retry, label, QStringLiteral("refresh"), accent};
    }
    if (d.status == DownloadStatus::paused)
        return {RowPrimaryAction::resume, listText("downloads.resume"), QStringLiteral("play_arrow"), p.tone.statusPaused};
    if (d.status == DownloadStatus::pending || d.status == DownloadStatus::queued)
        return {RowPrimaryAction::start, listText("downloadOptions.start"), QStringLiteral("play_arrow"), accent};
    // Comes after the pause, resume and start cases, so a download that has one of those is not
    // offered cancel as its main action.
    if (d.canCancel())
        return {RowPrimaryAction::cancel, listText("downloads.cancel"), QStringLiteral("close"), p.roles.danger};
    if (d.status == DownloadStatus::cancelled)
        return {RowPrimaryAction::delete_, listText("common.delete"), QStringLiteral("delete"), p.roles.danger};
    if (d.status == DownloadStatus::completed && fileMissing) {
        if (d.isOneShotBrowserPost())
            return {RowPrimaryAction::recoverMissing, listText("home.openBrowser"), QStringLiteral("open_in_browser"), accent};
        return {RowPrimaryAction::recoverMissing, listText("downloads.redownload"), QStringLiteral("cloud_download"), accent};
    }
    return {};
}

} // namespace

DownloadRecoveryPresentation DownloadRecoveryPresentation::recoveryFor(const DownloadEntity& d) {
    DownloadRecoveryPresentation p;
    const QString browserUrl = d.browserUrl();
    p.platform = PlatformDetector::detectPlatform(browserUrl);
    const QString message = d.errorMessage.value_or(QString());
    // A code stored with the message wins; the text is classified for the case where none was
    // stored. The classifier runs either way, since the argument of value_or is evaluated first.
    p.errorCode = DownloadErrorCodeX::fromStoredMessage(d.errorMessage)
                      .value_or(DownloadErrorClassifier::classifyMessage(message));
    // Both ways of recovery need a page to go to, so a failure without a browser URL offers
    // neither.
    const bool failedWithUrl = d.status == DownloadStatus::failed && !browserUrl.isEmpty();
    p.offersSignIn = failedWithUrl && DownloadErrorClassifier::offersSignInButton(
                                          p.errorCode, message, PlatformDetector::getLoginUrl(p.platform).has_value());
    // Excludes sign-in, so at most one of the two flags is set.
    p.browserContextRequired =
        failedWithUrl && !p.offersSignIn && p.errorCode == DownloadErrorCode::browserContextRequired;
    return p;
}

namespace DownloadRowPresenter {

// The status comes from the displayed copy, but the metric, queue position and error come from the
// stored record. A queued row at position 3 reads as the queued label followed by "· #3"; without
// a position it falls to the plain status label.
QString statusLaneText(const DownloadEntity& stored, const DownloadEntity& shown) {
    const auto metric = DownloadListHelpers::transferMetric(stored);
    const auto withMetric = [&metric](const QString& label) {
        return metric ? label + QStringLiteral(" · ") + *metric : label;
    };
    switch (shown.status) {
    case DownloadStatus::downloading: return withMetric(listText("downloadStatus.active"));
    case DownloadStatus::paused: return withMetric(listText("downloadStatus.paused"));
    case DownloadStatus::queued:
        if (stored.queuePosition)
            return listText("downloadStatus.queued") + QStringLiteral(" · #") + QString::number(*stored.queuePosition);
        break;
    case DownloadStatus::failed: return isDiskFull(stored) ? diskFullTitle() : listText("downloadStatus.failed");
    default: break;
    }
    return statusLabel(shown.status);
}

// Shortens a quality label to badge size, trying the most specific form first. "Audio 128k" gives
// "128 kbps", not the audio label, because the bitrate is tested before the word. An empty result
// means there is nothing worth showing.
QString formatQualityLabel(const QString& label) {
    // At least two digits are required, so "4K" is not taken for a bitrate and reaches the
    // resolution pattern.
    static const QRegularExpression bitrate(QStringLiteral("(\\d{2,4})\\s*k(?:b(?:ps)?)?"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The match must stand apart from other letters and digits. "MP4 1080p" gives "1080p", while
    // "1080p60" does not match and ends at the 12-character cut below.
    static const QRegularExpression resolution(
        QStringLiteral("(?:^|[^0-9A-Za-z])(\\d{3,4}p|[248]K)(?=$|[^0-9A-Za-z])"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = bitrate.match(label); m.hasMatch())
        return m.captured(1) + QStringLiteral(" kbps");
    if (const auto m = resolution.match(label); m.hasMatch())
        return m.captured(1);
    const QString lower = label.toLower();
    if (lower.contains(QStringLiteral("audio")))
        return listText("navigation.audio");
    if (lower.trimmed() == QStringLiteral("best available") || lower.contains(QStringLiteral("browser")))
        return {};
    return label.left(12);
}

std::optional<QString> thumbnailQualityBadge(const DownloadEntity& d) {
    const auto label = DownloadListHelpers::effectiveQualityLabel(d);
    if (!label)
        return std::nullopt;
    // A label such as "best available" formats to an empty string, which becomes no badge instead
    // of a blank one.
    const QString badge = formatQualityLabel(*label).trimmed();
    if (badge.isEmpty() || badge.toLower().contains(QStringLiteral("browser")))
        return std::nullopt;
    return badge;
}

QStringList metadataParts(const DownloadEntity& d, Brand brand) {
    QStringList parts;
    if (BrandConfig::resolve(brand).listsDownloadsAsHistory())
        parts << DownloadListHelpers::sourceDisplayName(d.platform.trimmed(), d.browserUrl());
    // A failed download whose file name still ends in ".url" has no real media extension, so the
    // extension is left out of the line.
    const bool extractionFailure = d.status == DownloadStatus::failed &&
                                   d.filename.toLower().endsWith(QStringLiteral(".url")) && !d.browserUrl().isEmpty();
    // Drops the first character, the dot: ".mp4" becomes "mp4" and is listed as "MP4".
    const QString ext = d.fileExtension().mid(1);
    if (!extractionFailure)
        parts << ext.toUpper();
    if (const auto quality = DownloadListHelpers::effectiveQualityLabel(d)) {
        const QString formatted = formatQualityLabel(*quality);
        const QString lower = formatted.toLower();
        // Avoids saying the same thing twice: an "mp3" label on an mp3 file is skipped.
        if (lower != ext.toLower() && !lower.contains(QStringLiteral("browser")))
            parts << formatted;
    }
    if (d.totalBytes > 0)
        parts << FileUtils::formatBytes(d.totalBytes, 0);
    // Parts may be blank up to here, for instance an empty extension or a quality that formatted
    // to nothing. They are dropped now so that the joined text has no doubled separators.
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    }
    return kept;
}

DownloadRowView present(const DownloadEntity& d, const DownloadRowContext& c, const DownloadListPalette& p) {
    using namespace DownloadListHelpers;
    DownloadRowView v;
    v.shown = displayedDownload(d, c.waitingForSlot);
    const DownloadStatus shown = v.shown.status;
    // The displayed copy differs in status from the record only while the row waits for a slot, so
    // the comparison tells whether it does.
    v.waitsForSlot = shown != d.status;
    v.title = displayTitle(d);
    v.statusColor = statusColor(p, shown);
    const bool historyRow = BrandConfig::resolve(c.brand).listsDownloadsAsHistory();
    const bool active = d.isActive();
    // Follows the displayed status, unlike the background and border below, which depend on
    // whether the stored record is active.
    v.railVisible = shown != DownloadStatus::failed &&
                    (DownloadStatusX::isActive(shown) || shown == DownloadStatus::paused ||
                     shown == DownloadStatus::cancelled);
    v.background = active && !historyRow
                       ? DownloadListHelpers::withOpacity(statusContainerColor(p, d.status), p.dark ? 0.4 : 0.25)
                       : QColor(Qt::transparent);
    v.border = active ? DownloadListHelpers::withOpacity(v.statusColor, p.dark ? 0.25 : 0.15) : QColor(Qt::transparent);
    v.opacity = shown == DownloadStatus::cancelled ? 0.85 : 1.0;

    v.statusLaneText = statusLaneText(d, v.shown);
    v.statusIcon = statusIcon(shown);
    v.statusRing = shown == DownloadStatus::downloading;
    // Empty when no definite fraction is known, in which case the row shows no progress.
    v.progress = determinateProgress(d);
    v.showsProgress = v.progress.has_value();
    v.progressColor = shown == DownloadStatus::paused   ? p.tone.statusPaused
                      : shown == DownloadStatus::queued ? v.statusColor
                                                        : p.tone.statusActive;
    // A completed row needs the status text only when its file is missing; a failed one never gets
    // it here.
    v.showsStatusLaneNarrow =
        shown != DownloadStatus::failed && (d.status != DownloadStatus::completed || c.fileMissing);

    const DownloadRecoveryPresentation recovery = DownloadRecoveryPresentation::recoveryFor(d);
    // Suppressing sign-in does not turn it into opening a browser, as that flag was settled while
    // sign-in was still on offer. primaryFor then goes on to the retry test.
    const bool hasSignIn = recovery.offersSignIn && !c.signInSuppressed;
    const Primary primary = primaryFor(d, recovery, hasSignIn, c.fileMissing, p);
    // Decides whether the computed action is used at all. A row waiting for a slot has none, and
    // its action fields keep their defaults.
    v.hasPrimaryAction = !v.waitsForSlot &&
                         ((d.status == DownloadStatus::downloading && !d.isOneShotBrowserPost()) || d.canResume() ||
                          d.canRetry() || d.canCancel() || d.status == DownloadStatus::cancelled ||
                          (d.status == DownloadStatus::completed && c.fileMissing));
    if (v.hasPrimaryAction) {
        v.primaryAction = primary.action;
        v.primaryLabel = primary.label;
        v.primaryIcon = primary.icon;
        v.primaryColor = primary.color;
    }
    const bool filePresent = d.status == DownloadStatus::completed && !c.fileMissing;
    v.showsOpenFolder = filePresent;
    if (filePresent)
        v.studioTools = StudioTools::compatibleForPath(d.filename);
    // The extra button widens the lane: a history row goes from 160 to 212, another row from 250
    // to 292.
    const int stopAndSave = c.offersStopAndSave ? (historyRow ? 52 : 42) : 0;
    // Below a text scale of 1.5 a labelled action is at most 204 wide, so the
    // lane is 250 whatever the label says.
    v.actionLaneWidth = (historyRow ? 160 : std::max(250, labeledActionMaxWidth + 8 + 38)) + stopAndSave;

    v.metadataText = metadataParts(d, c.brand).join(QStringLiteral("  ·  "));
    v.showsCompletedCheck = !historyRow && filePresent;
    if (shown == DownloadStatus::failed && isDiskFull(d))
        v.diskFullTitle = diskFullTitle();

    v.thumbnail = effectiveThumbnail(d);
    // A download that failed before it had a real file may have no image of its own; for a YouTube
    // address one is built from the video id.
    if (!v.thumbnail && d.status == DownloadStatus::failed && d.filename.toLower().endsWith(QStringLiteral(".url")) &&
        !d.browserUrl().isEmpty()) {
        if (const auto videoId = PlatformDetector::extractYouTubeVideoId(d.browserUrl()))
            v.thumbnail = QStringLiteral("https://i.ytimg.com/vi/") + *videoId + QStringLiteral("/hqdefault.jpg");
    }
    // Keeps the record's own image as a second choice when another one, or none, was picked above.
    // If both are the same, a fallback would only repeat the same load.
    if (d.thumbnail && !d.thumbnail->trimmed().isEmpty() && v.thumbnail != d.thumbnail->trimmed())
        v.thumbnailFallback = d.thumbnail->trimmed();
    v.thumbnailShimmer = !v.thumbnail && d.status == DownloadStatus::pending;
    v.fileIcon = fileIcon(d);
    v.fileTypeColor = fileTypeColor(p, d);
    v.thumbnailGrey = shown == DownloadStatus::failed || shown == DownloadStatus::cancelled;
    v.thumbnailOpacity = shown == DownloadStatus::failed      ? 0.68
                         : shown == DownloadStatus::cancelled ? 0.42
                         : shown == DownloadStatus::paused    ? 0.7
                                                              : 1.0;
    // Lowered first so the comparisons ignore case: "YouTube" gets no badge, and neither do audio
    // files or an unknown platform.
    const QString platform = d.platform.trimmed().toLower();
    if (!historyRow && !platform.isEmpty() && platform != QStringLiteral("unknown") &&
        platform != QStringLiteral("youtube") && !FileUtils::isAudioFile(d.filename))
        v.platformBadge = platform;
    if (historyRow && !c.compact)
        v.qualityBadge = thumbnailQualityBadge(d).value_or(QString());
    if (!c.compact)
        v.duration = d.formattedDuration();
    const bool playable = shouldAutoPlayInRightPanel(d, c.fileMissing);
    // Images are not necessarily playable in the panel, so a present image file is admitted
    // separately.
    v.canOpenFromThumbnail = playable || (filePresent && FileUtils::isImageFile(d.filename));
    if (v.canOpenFromThumbnail) {
        v.openLabel = FileUtils::isImageFile(d.filename)   ? listText("downloads.viewAll")
                      : FileUtils::isAudioFile(d.filename) ? listText("downloads.playAudioTooltip")
                                                           : listText("downloads.playVideoTooltip");
    }

    // Spoken text in the order title, status, transfer metric. For a full disk the longer hint
    // replaces the status, since the label alone would not say what went wrong.
    QStringList label{v.title};
    if (shown == DownloadStatus::failed && isDiskFull(d))
        label << diskFullHintFor(d.errorMessage, namedLookup);
    else
        label << statusLabel(shown);
    if (const auto metric = transferMetric(d))
        label << *metric;
    v.accessibilityLabel = label.join(QStringLiteral(", "));
    return v;
}

} // namespace DownloadRowPresenter

} // namespace korvel
