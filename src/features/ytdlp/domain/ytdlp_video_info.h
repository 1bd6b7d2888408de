#pragma once

#include "features/download_model/domain/entities/youtube_extraction_receipt.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

namespace bridge {
struct YtDlpVideoInfoDto;
struct YtDlpFormatDto;
} // namespace bridge

struct YtDlpFormat {
    QString formatId;
    QString ext;
    std::optional<QString> resolution;
    std::optional<int> height;
    std::optional<int> width;
    std::optional<qint64> fileSize;
    std::optional<QString> vcodec;
    std::optional<QString> acodec;
    std::optional<double> fps;
    std::optional<double> tbr;
    std::optional<QString> formatNote;
    std::optional<QString> language;
    std::optional<double> abr;
    std::optional<int> languagePreference;

    bool isAudioOnly() const;
    bool isVideoOnly() const;
    // The explore panel's label: the note; else, without a height, the
    // resolution or the id; else the height, "p" and a frame rate above 30.
    QString qualityLabelWithFrameRate() const;
    // The browser download sheet's label: the note, else the height and "p",
    // else the resolution, else the id; never a frame rate.
    QString qualityLabel() const;

    static YtDlpFormat fromDto(const bridge::YtDlpFormatDto& dto);
};

struct YtDlpSubtitleInfo {
    QString languageCode;
    std::optional<QString> name;
};

struct YtDlpChapterInfo {
    QString title;
    double startSeconds = 0;
    double endSeconds = 0;
};

struct YtDlpVideoInfo {
    QString id;
    QString title;
    std::optional<QString> description;
    std::optional<QString> uploader;
    std::optional<QString> uploaderId;
    std::optional<int> duration;
    std::optional<qint64> viewCount;
    std::optional<QDate> uploadDate;
    std::optional<QString> thumbnail;
    std::optional<QString> webpageUrl;
    QString platform;
    QList<YtDlpFormat> formats;
    QList<YtDlpSubtitleInfo> subtitles;
    QList<YtDlpSubtitleInfo> automaticCaptions;
    QList<YtDlpChapterInfo> chapters;
    bool isLive = false;
    std::optional<QString> liveStatus;
    std::optional<QDateTime> releaseTimestamp;
    std::optional<QString> availability;
    // Which YouTube attempt produced this extraction, when one did.
    std::optional<YouTubeExtractionReceipt> youtubeExtractionReceipt;

    // Formats with a picture, highest first.
    QList<YtDlpFormat> videoFormats() const;
    // Audio-only formats, highest total bitrate first.
    QList<YtDlpFormat> audioFormats() const;

    static YtDlpVideoInfo fromDto(const bridge::YtDlpVideoInfoDto& dto);
};

// "youtube", "twitter" (also for "x")... from the extractor name; "unknown" when none.
QString platformFromExtractor(const std::optional<QString>& extractor);
// yt-dlp's "upload_date" (YYYYMMDD); none when malformed.
std::optional<QDate> uploadDateFromText(const std::optional<QString>& text);

} // namespace korvel
