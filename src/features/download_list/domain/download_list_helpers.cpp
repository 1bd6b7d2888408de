#include "features/download_list/domain/download_list_helpers.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/brand_palettes.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/platform_style_helper.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_model/domain/services/output_metadata_policy.h"
#include "features/download_model/domain/entities/status_families.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace korvel {

DownloadListPalette DownloadListPalette::of(Brand brand, bool dark) {
    DownloadListPalette palette;
    palette.dark = dark;
    palette.tone = AppColors::toneColors(brand, dark);
    palette.roles = AppColors::rolesFor(brand, dark);
    palette.darkMetaText = brandColors(brand).darkMetaText;
    palette.tertiary = colorScheme(brand, dark).tertiary;
    return palette;
}

namespace DownloadListHelpers {

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

namespace {

std::optional<QString> trimmedNonEmpty(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString hostWithoutWww(const QUrl& url) {
    QString host = url.host().toLower();
    if (host.startsWith(QStringLiteral("www.")))
        host.remove(0, 4);
    return host;
}

} // namespace

QColor statusColor(const DownloadListPalette& p, DownloadStatus status) {
    if (DownloadStatusFamily::isPostProcessing(status))
        return p.dark ? (p.tertiary.isValid() ? p.tertiary : p.roles.textSecondary) : argb(0xFF7C3AED);
    switch (status) {
    case DownloadStatus::pending:
    case DownloadStatus::queued: return p.dark ? p.darkMetaText : argb(0xFF475569);
    case DownloadStatus::downloading: return p.tone.statusActive;
    case DownloadStatus::paused: return p.tone.statusPaused;
    case DownloadStatus::completed: return p.tone.success;
    case DownloadStatus::failed: return p.tone.statusFailed;
    case DownloadStatus::cancelled: return p.tone.statusCancelled;
    case DownloadStatus::waitingForNetwork: return p.tone.warning;
    default: return p.tone.statusActive;
    }
}

QColor statusContainerColor(const DownloadListPalette& p, DownloadStatus status) {
    if (DownloadStatusFamily::isPostProcessing(status))
        return withOpacity(argb(0xFF8B5CF6), p.dark ? 0.15 : 0.08);
    switch (status) {
    case DownloadStatus::pending:
    case DownloadStatus::queued: return p.dark ? withOpacity(p.darkMetaText, 0.12) : withOpacity(argb(0xFF64748B), 0.12);
    case DownloadStatus::downloading: return p.tone.statusActiveContainer;
    case DownloadStatus::paused: return withOpacity(p.tone.statusPaused, p.dark ? 0.12 : 0.08);
    case DownloadStatus::completed: return withOpacity(p.tone.success, p.dark ? 0.12 : 0.08);
    case DownloadStatus::failed: return withOpacity(p.tone.statusFailed, p.dark ? 0.15 : 0.08);
    case DownloadStatus::cancelled: return withOpacity(p.tone.statusCancelled, p.dark ? 0.12 : 0.08);
    case DownloadStatus::waitingForNetwork: return withOpacity(argb(0xFFB45309), p.dark ? 0.12 : 0.08);
    default: return p.tone.statusActiveContainer;
    }
}

QString statusIcon(DownloadStatus status) {
    switch (status) {
    case DownloadStatus::paused: return QStringLiteral("pause_circle");
    case DownloadStatus::completed: return QStringLiteral("check_circle");
    case DownloadStatus::failed: return QStringLiteral("error");
    case DownloadStatus::cancelled: return QStringLiteral("cancel");
    case DownloadStatus::waitingForNetwork: return QStringLiteral("wifi_off");
    default: return QStringLiteral("pending");
    }
}

std::optional<double> determinateProgress(const DownloadEntity& d) {
    if ((d.status != DownloadStatus::downloading && d.status != DownloadStatus::paused) || d.totalBytes <= 0)
        return std::nullopt;
    return std::clamp(double(d.downloadedBytes) / double(d.totalBytes), 0.0, 1.0);
}

bool showsProgress(const DownloadEntity& d) { return determinateProgress(d).has_value(); }

std::optional<double> aggregateDeterminateProgress(const DownloadRecords& downloads) {
    double done = 0;
    double total = 0;
    bool any = false;
    for (const DownloadEntity& d : downloads) {
        if (!determinateProgress(d))
            continue;
        any = true;
        done += double(d.downloadedBytes);
        total += double(d.totalBytes);
    }
    if (!any)
        return std::nullopt;
    return std::clamp(done / total, 0.0, 1.0);
}

int progressPercent(double fraction) {
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    return int(std::round(clamped * 100.0));
}

std::optional<QString> transferMetric(const DownloadEntity& d) {
    if (const auto fraction = determinateProgress(d))
        return QString::number(progressPercent(*fraction)) + QLatin1Char('%');
    if ((d.status == DownloadStatus::downloading || d.status == DownloadStatus::paused) && d.downloadedBytes > 0)
        return FileUtils::formatBytes(d.downloadedBytes, 0);
    return std::nullopt;
}

std::optional<QString> displayQualityLabel(const std::optional<QString>& label) {
    const auto text = trimmedNonEmpty(label);
    if (!text)
        return std::nullopt;
    static const QRegularExpression resolution(QStringLiteral("^(\\d{3,4}p)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (const auto match = resolution.match(*text); match.hasMatch())
        return match.captured(1);
    const QString lower = text->toLower();
    if (lower.contains(QStringLiteral("browser")) || lower == QStringLiteral("best available"))
        return std::nullopt;
    if (lower == QStringLiteral("audio"))
        return AppLocalizations::tr(QStringLiteral("navigation.audio"));
    return text;
}

std::optional<QString> effectiveQualityLabel(const DownloadEntity& d) {
    if (const auto output = TikTokPostOutput::fromDownload(d))
        return output->stableLabel();
    const auto label = trimmedNonEmpty(d.qualityLabel);
    if (!label)
        return std::nullopt;
    static const QRegularExpression bitrate(QStringLiteral("\\d{2,4}\\s*k(?:b(?:ps)?)?"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (bitrate.match(*label).hasMatch())
        return label;
    if (const auto plan = RetryDownloadPlan::tryFromJsonString(d.executionPlanJson)) {
        const QString format = plan->audioFormat.value_or(QString()).trimmed();
        const qint64 kbps = plan->audioBitrateKbps.value_or(0);
        if (plan->extractAudio && kbps > 0 && !format.isEmpty())
            return format.toUpper() + QStringLiteral(" · ") + QString::number(kbps) + QStringLiteral("kbps");
    }
    return label;
}

DownloadEntity displayedDownload(const DownloadEntity& d, bool waitingForSlot) {
    if (!waitingForSlot || (d.status != DownloadStatus::paused && d.status != DownloadStatus::cancelled &&
                            d.status != DownloadStatus::failed))
        return d;
    DownloadEntity shown = d;
    shown.status = DownloadStatus::queued;
    return shown;
}

FileKind fileKind(const DownloadEntity& d) {
    static const QStringList video = {QStringLiteral(".mp4"), QStringLiteral(".mkv"), QStringLiteral(".avi"),
                                      QStringLiteral(".mov"), QStringLiteral(".webm")};
    static const QStringList audio = {QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".flac"),
                                      QStringLiteral(".m4a"), QStringLiteral(".aac"), QStringLiteral(".ogg"),
                                      QStringLiteral(".opus")};
    static const QStringList image = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                      QStringLiteral(".gif"), QStringLiteral(".webp")};
    const QString ext = d.fileExtension();
    if (video.contains(ext))
        return FileKind::video;
    if (audio.contains(ext))
        return FileKind::audio;
    if (image.contains(ext))
        return FileKind::image;
    return FileKind::other;
}

QString fileIcon(const DownloadEntity& d) {
    switch (fileKind(d)) {
    case FileKind::video: return QStringLiteral("video_collection");
    case FileKind::audio: return QStringLiteral("music_note");
    case FileKind::image: return QStringLiteral("image");
    case FileKind::other: break;
    }
    return QStringLiteral("insert_drive_file");
}

QColor fileTypeColor(const DownloadListPalette& palette, const DownloadEntity& d) {
    switch (fileKind(d)) {
    case FileKind::video: return argb(0xFF2563EB);
    case FileKind::audio: return argb(0xFF8B5CF6);
    case FileKind::image: return argb(0xFFB45309);
    case FileKind::other: break;
    }
    return statusColor(palette, d.status);
}

QString sourceDisplayName(const QString& platform, const QString& url) {
    const QString trimmed = platform.trimmed();
    if (!trimmed.isEmpty() && trimmed.toLower() != QStringLiteral("unknown"))
        return PlatformStyleHelper::getNameForPlatform(trimmed);
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    return hostWithoutWww(parsed);
}

std::optional<QString> sourceFaviconUri(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        parsed.host().isEmpty())
        return std::nullopt;
    QUrl favicon;
    favicon.setScheme(scheme);
    favicon.setHost(parsed.host());
    favicon.setPort(parsed.port());
    favicon.setPath(QStringLiteral("/favicon.ico"));
    return favicon.toString();
}

std::optional<QString> downloadSourceFaviconUri(const DownloadEntity& d) { return sourceFaviconUri(d.browserUrl()); }

QString extractionSourceLabel(const QString& url) {
    switch (PlatformDetector::detectPlatform(url)) {
    case VideoPlatform::youtube: return QStringLiteral("YouTube");
    case VideoPlatform::tiktok: return QStringLiteral("TikTok");
    case VideoPlatform::instagram: return QStringLiteral("Instagram");
    case VideoPlatform::facebook: return QStringLiteral("Facebook");
    case VideoPlatform::twitter: return QStringLiteral("X");
    case VideoPlatform::reddit: return QStringLiteral("Reddit");
    case VideoPlatform::pinterest: return QStringLiteral("Pinterest");
    case VideoPlatform::vimeo: return QStringLiteral("Vimeo");
    case VideoPlatform::dailymotion: return QStringLiteral("Dailymotion");
    case VideoPlatform::soundcloud: return QStringLiteral("SoundCloud");
    case VideoPlatform::bilibili: return QStringLiteral("Bilibili");
    case VideoPlatform::linkedin: return QStringLiteral("LinkedIn");
    case VideoPlatform::douyin: return QStringLiteral("Douyin");
    case VideoPlatform::threads: return QStringLiteral("Threads");
    default: break;
    }
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() ? hostWithoutWww(parsed) : url;
}

QString extractionDisplayUrl(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    const QString path = parsed.path();
    return parsed.host() + (path == QStringLiteral("/") ? QString() : path);
}

std::optional<QString> effectiveThumbnail(const DownloadEntity& d) {
    if (const auto local = trimmedNonEmpty(d.localThumbnailPath))
        return local;
    if (d.status == DownloadStatus::completed) {
        const auto output = TikTokPostOutput::fromDownload(d);
        if (output && output->selector == TikTokMediaSelector::photo)
            return QDir(d.savePath).filePath(d.filename);
    }
    return trimmedNonEmpty(d.thumbnail);
}

namespace {

// Records are large and a group can hold thousands: pointers are sorted, not copies.
template <typename Downloads>
std::vector<const DownloadEntity*> pointersInPlaylistOrder(const Downloads& downloads) {
    std::vector<const DownloadEntity*> ordered;
    ordered.reserve(size_t(downloads.size()));
    for (const DownloadEntity& d : downloads)
        ordered.push_back(&d);
    std::stable_sort(ordered.begin(), ordered.end(), [](const DownloadEntity* a, const DownloadEntity* b) {
        const qint64 ia = a->playlistIndex.value_or(2147483647);
        const qint64 ib = b->playlistIndex.value_or(2147483647);
        return ia != ib ? ia < ib : a->id < b->id;
    });
    return ordered;
}

} // namespace

std::vector<const DownloadEntity*> inPlaylistOrder(const DownloadRecords& downloads) {
    return pointersInPlaylistOrder(downloads);
}

std::vector<const DownloadEntity*> inPlaylistOrder(const QList<DownloadEntity>& downloads) {
    return pointersInPlaylistOrder(downloads);
}

std::optional<QString> playlistRepresentativeThumbnail(const DownloadRecords& downloads,
                                                       const std::optional<QString>& fallbackUrl, bool preferLocal) {
    const std::vector<const DownloadEntity*> ordered = inPlaylistOrder(downloads);
    const auto thumbnailOf = [preferLocal](const DownloadEntity& d) {
        return trimmedNonEmpty(preferLocal ? d.preferredThumbnail() : d.thumbnail);
    };
    if (ordered.empty())
        return trimmedNonEmpty(fallbackUrl);
    if (const auto first = thumbnailOf(*ordered.front()))
        return first;
    if (const auto fallback = trimmedNonEmpty(fallbackUrl))
        return fallback;
    for (size_t i = 1; i < ordered.size(); ++i) {
        if (const auto thumbnail = thumbnailOf(*ordered[i]))
            return thumbnail;
    }
    return std::nullopt;
}

QString extractionPhaseLabel(ExtractionProvisionalPhase phase) {
    switch (phase) {
    case ExtractionProvisionalPhase::resolving: return AppLocalizations::tr(QStringLiteral("home.extractionFetching"));
    case ExtractionProvisionalPhase::extracting:
        return AppLocalizations::tr(QStringLiteral("home.extractionExtracting"));
    case ExtractionProvisionalPhase::handoff: break;
    }
    return AppLocalizations::tr(QStringLiteral("home.extractionAlmostReady"));
}

QString playlistSessionStatusLabel(const PlaylistSession& s) {
    switch (s.phase) {
    case PlaylistSessionPhase::extracting:
    case PlaylistSessionPhase::selecting:
        return AppLocalizations::tr(QStringLiteral("home.preparingBatch"), {},
                                    {{QStringLiteral("count"), QString::number(s.total)}});
    case PlaylistSessionPhase::queueing:
        return AppLocalizations::tr(QStringLiteral("home.startingBatchProgress"), {},
                                    {{QStringLiteral("done"), QString::number(s.completed + s.failed + s.skipped)},
                                     {QStringLiteral("total"), QString::number(s.total)}});
    case PlaylistSessionPhase::finished: break;
    }
    return AppLocalizations::tr(QStringLiteral("playlist.complete"), {},
                                {{QStringLiteral("done"), QString::number(s.completed)},
                                 {QStringLiteral("total"), QString::number(s.total)}});
}

QString playlistSessionBusyLabel(const PlaylistSession& s) {
    const bool preparing = s.phase == PlaylistSessionPhase::extracting || s.phase == PlaylistSessionPhase::selecting;
    return AppLocalizations::tr(preparing ? QStringLiteral("home.preparingBatchBusy")
                                          : QStringLiteral("home.startingBatchBusy"));
}

GroupedPrimaryAction groupedPrimaryActionFor(const GroupedItem& group, bool anyMemberFileMissing) {
    if (group.session && group.session->isActive)
        return GroupedPrimaryAction::cancelSession;
    const auto any = [&group](auto predicate) {
        return std::any_of(group.downloads.cbegin(), group.downloads.cend(), predicate);
    };
    const bool allCompleted =
        !any([](const DownloadEntity& d) { return d.status != DownloadStatus::completed; });
    if (group.kind == GroupedItemKind::imageCarousel && !anyMemberFileMissing &&
        ((group.historySummary && group.historySummary->completedCount == group.count()) || allCompleted))
        return GroupedPrimaryAction::openCarousel;
    const DownloadStatus status = group.aggregateStatus();
    if (status == DownloadStatus::failed)
        return GroupedPrimaryAction::retry;
    if (status == DownloadStatus::paused)
        return GroupedPrimaryAction::resume;
    if ((group.historySummary && group.historySummary->canPause) ||
        any([](const DownloadEntity& d) { return d.status == DownloadStatus::downloading && !d.isOneShotBrowserPost(); }))
        return GroupedPrimaryAction::pause;
    if ((group.historySummary && group.historySummary->pendingCount >= 1) ||
        any([](const DownloadEntity& d) {
            return d.status == DownloadStatus::pending || d.status == DownloadStatus::queued;
        }))
        return GroupedPrimaryAction::start;
    if (status == DownloadStatus::cancelled)
        return GroupedPrimaryAction::delete_;
    return GroupedPrimaryAction::none;
}

QList<DownloadEntity> resolveGroupedActionDownloads(const GroupedItem& group, const DownloadRecords& all) {
    QSet<qint64> memberIds;
    for (const DownloadEntity& d : group.downloads)
        memberIds.insert(d.id);
    const auto belongs = [&](const DownloadEntity& d) {
        switch (group.kind) {
        case GroupedItemKind::ytSourcePlaylist:
        case GroupedItemKind::batch:
            return DownloadListItems::sourceGroupOf(d) == group.groupId;
        case GroupedItemKind::tiktokPost:
            return DownloadListItems::tiktokPostGroupId(d) == group.groupId;
        case GroupedItemKind::imageCarousel:
            return d.downloadMethod == DownloadMethod::galleryDl && d.url == group.groupId &&
                   FileUtils::isImageFile(d.filename);
        case GroupedItemKind::userPlaylist:
            return memberIds.contains(d.id);
        }
        return false;
    };
    QList<DownloadEntity> matched;
    for (const DownloadEntity& d : all) {
        if (belongs(d))
            matched.append(d);
    }
    return matched.isEmpty() ? group.downloads : matched;
}

bool shouldAutoPlayInRightPanel(const DownloadEntity& d, bool fileMissing) {
    return d.status == DownloadStatus::completed && !fileMissing &&
           (FileUtils::isVideoFile(d.filename) || FileUtils::isAudioFile(d.filename));
}

} // namespace DownloadListHelpers

} // namespace korvel
