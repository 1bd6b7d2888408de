#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_status.h"
#include "features/download_model/domain/entities/optional_instant.h"
#include "features/download_model/domain/entities/optional_integer.h"
#include "features/download_model/domain/entities/optional_text.h"
#include "features/download_model/domain/entities/recurrence_rule.h"
#include "features/download_model/domain/entities/video_info.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// Values of `DownloadEntity::downloadMethod`.
namespace DownloadMethod {
inline const QString ytdlp = QStringLiteral("ytdlp");
inline const QString ytdlpPostOnce = QStringLiteral("ytdlp_post_once");
inline const QString ytdlpSubtitle = QStringLiteral("ytdlp_subtitle");
inline const QString galleryDl = QStringLiteral("gallerydl");
inline const QString direct = QStringLiteral("native_direct");
inline const QString directPostOnce = QStringLiteral("native_direct_post_once");
inline const QString converter = QStringLiteral("converter");
inline const QString unknown = QStringLiteral("unknown");
} // namespace DownloadMethod

// The one record of a download, one field per column of the downloads table.
// A copy with changes is a plain copy with fields assigned; optional fields are
// cleared by assigning std::nullopt. The optional texts, numbers and time,
// which most rows mostly lack, are `OptionalText`s (a pointer each),
// `OptionalInteger`s and an `OptionalInstant` (8 bytes each), and the small
// fields lie in pairs: a long history holds a million of these.
struct DownloadEntity {
    qint64 id = 0;
    QString url;
    QString filename;
    QString savePath;
    DownloadStatus status = DownloadStatus::pending;
    int retryCount = 0;
    qint64 totalBytes = 0;
    qint64 downloadedBytes = 0;
    qint64 speed = 0;
    OptionalText thumbnail;
    OptionalText localThumbnailPath;
    QString platform;
    Instant createdAt{};
    Instant updatedAt{};
    OptionalText errorMessage;
    OptionalText title;
    OptionalText description;
    OptionalText uploader;
    OptionalInteger duration;
    OptionalInteger viewCount;
    OptionalText uploadDate;
    QString downloadMethod = DownloadMethod::unknown;
    OptionalText qualityLabel;
    OptionalText chaptersJson;
    QString userNote;
    bool isWatched = false;
    int priority = 0;
    OptionalInstant scheduledAt;
    OptionalInteger queuePosition;
    QString sourceUrl;
    OptionalText recurrenceRuleJson;
    OptionalText tempDirPath;
    OptionalText playlistId;
    OptionalText playlistTitle;
    OptionalInteger playlistIndex;
    OptionalInteger sectionStartMs;
    OptionalInteger sectionEndMs;
    OptionalText browserIntentId;
    OptionalText executionPlanJson;
    OptionalText sourceKind;
    OptionalText sourceId;
    OptionalText sourceSelectionId;
    OptionalText sourceCollectionUrl;

    bool operator==(const DownloadEntity&) const = default;
    QString toString() const;

    bool isOneShotBrowserPost() const;
    bool isYtdlpDownload() const;
    bool isGalleryDlDownload() const;
    // Unlike DownloadStatusX::isActive, `queued` is not active here.
    bool isActive() const;
    bool canPause() const;
    bool canResume() const;
    bool canCancel() const;
    bool canRetry() const;
    bool canDelete() const;
    bool canStopAndSaveLiveRecording() const;
    bool isPartialBrowserGalleryRetry() const;
    double progress() const;
    double progressPercentage() const { return progress() * 100.0; }
    QString formattedDuration() const;
    bool hasChapters() const { return chaptersJson && !chaptersJson->isEmpty(); }
    QList<ChapterInfo> chapters() const;
    std::optional<RecurrenceRule> recurrenceRule() const;
    std::optional<QString> preferredThumbnail() const;
    QString browserUrl() const;
    QString displayTitle() const;
    QString fileExtension() const;
    QString filenameWithoutExtension() const;
    std::optional<QString> errorDetail() const;
};
size_t qHash(const DownloadEntity& entity, size_t seed = 0);

} // namespace korvel
