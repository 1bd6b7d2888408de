/*
 * Plain records for what yt-dlp reported about a video, together with the error type and exception
 * for a run that failed. A YtDlpVideoInfo holds its formats, subtitles and chapters by value, and
 * optional fields keep "not reported" apart from zero or empty text. The exception carries a type
 * for code to branch on, a message and a JSON object of metadata.
 */
#pragma once

#include "core/utils/json.h"
#include "features/downloads/domain/entities/video_info.h"

#include <QDate>
#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <string>

// What extraction reads of a parsed yt-dlp answer. The yt-dlp engine owns
// these records; extraction sees them through this narrow copy until the two
// are bound together.
namespace korvel::ports {

// The codec fields have three cases that both tests below depend on: absent is unknown, "none" is
// no such stream, and any other text names a codec. Filling an absent codec with "none" would
// change their answers.
struct YtDlpFormat {
    QString formatId;
    QString ext;
    std::optional<int> height;
    std::optional<int> width;
    std::optional<qint64> filesize;
    std::optional<QString> vcodec;
    std::optional<QString> acodec;
    std::optional<double> fps;
    std::optional<double> tbr;
    std::optional<QString> formatNote;
    std::optional<QString> language;
    std::optional<double> abr;
    std::optional<qint64> languagePreference;

    bool isAudioOnly() const;
    bool isVideoOnly() const;
};

struct YtDlpSubtitleInfo {
    QString languageCode;
    std::optional<QString> name;
};

struct YtDlpChapterInfo {
    QString title;
    double startTime = 0.0;
    double endTime = 0.0;
};

struct YtDlpVideoInfo {
    QString title;
    std::optional<QString> description;
    std::optional<QString> uploader;
    std::optional<qint64> durationSeconds;
    std::optional<qint64> viewCount;
    std::optional<QDate> uploadDate;
    std::optional<QString> thumbnail;
    // The same word platformFromExtractor returns for an absent or blank extractor, so an
    // untouched record and an unnamed site read alike.
    QString platform = QStringLiteral("unknown");
    QList<YtDlpFormat> formats;
    QList<YtDlpSubtitleInfo> subtitles;
    QList<YtDlpSubtitleInfo> automaticCaptions;
    QList<YtDlpChapterInfo> chapters;
    bool isLive = false;
    std::optional<QString> liveStatus;
    std::optional<qint64> releaseTimestamp;
    std::optional<QString> availability;
    // Copies of the record share one receipt, which none of them can change through this pointer.
    std::shared_ptr<const YouTubeExtractionReceipt> youtubeExtractionReceipt;

    // "youtube", "tiktok"... from yt-dlp's extractor name; "unknown" when none.
    static QString platformFromExtractor(const std::optional<QString>& extractor);
};

// The values index the text table in name(), so a new entry needs its text at the same position
// there.
enum class YtDlpErrorType {
    notFound,
    geoRestricted,
    loginRequired,
    ageRestricted,
    formatNotAvailable,
    networkError,
    networkOffline,
    rateLimited,
    accessDenied,
    contentUnavailable,
    binaryNotFound,
    binaryUnavailable,
    postProcessingFailed,
    timeout,
    botWall,
    circuitBreakerOpen,
    jsRuntimeUnavailable,
    potUnavailable,
    browserContextRequired,
    diskFull,
    unknown
};
QString name(YtDlpErrorType type);

class YtDlpException final : public std::exception {
public:
    // Metadata that is not an object is replaced by an empty one, so metadata() can be read by key
    // lookup without a type check.
    YtDlpException(YtDlpErrorType type, QString message, Json metadata = Json::object());
    YtDlpErrorType type() const { return m_type; }
    const QString& message() const { return m_message; }
    // Telemetry metadata gathered by the engine; an object.
    const Json& metadata() const { return m_metadata; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    YtDlpErrorType m_type;
    QString m_message;
    Json m_metadata;
    // Built from m_message and therefore declared after it, since members initialise in
    // declaration order. Owning the text keeps the pointer from what() valid as long as the
    // exception lives and is not assigned to.
    std::string m_what;
};

} // namespace korvel::ports
