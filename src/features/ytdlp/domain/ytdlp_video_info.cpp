/*
 * Turns the engine's extraction records into the application's description of a video and picks
 * out the formats a user can choose from. YtDlpVideoInfo::fromDto is the way in: it caps or cleans
 * the plain fields, passes the formats one by one through YtDlpFormat::fromDto, and derives
 * platform and upload date from text. videoFormats and audioFormats later filter and sort copies,
 * so the stored list keeps the engine's order. Unusable numbers, such as a height of 0, become
 * empty optionals, which lets later code test for presence alone.
 */
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include "bridge/engine_records.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel {

namespace {
// Not the opposite of isNone: for an absent or empty codec both are false, because nothing is
// known about the stream.
bool codecSet(const std::optional<QString>& codec) {
    return codec && !codec->isEmpty() && *codec != QLatin1String("none");
}

bool isNone(const std::optional<QString>& codec) {
    return codec && *codec == QLatin1String("none");
}

template <class T> std::optional<int> positiveDimension(const std::optional<T>& value) {
    return value && *value >= 1 ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

// A bitrate to sort by: one that is no number, or infinite, is unknown.
double sortableBitrate(const std::optional<double>& tbr) {
    // A NaN in the comparator would break the strict weak ordering that std::stable_sort requires.
    return tbr && std::isfinite(*tbr) ? *tbr : 0;
}

// Makes an empty string count as absent, so that callers can fall through to the next choice with
// value_or.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

QList<YtDlpSubtitleInfo> subtitlesOf(const QList<bridge::SubtitleInfoDto>& list) {
    QList<YtDlpSubtitleInfo> out;
    for (const auto& s : list) {
        out.append({s.language, s.name});
    }
    return out;
}
} // namespace

bool YtDlpFormat::isAudioOnly() const {
    // An explicit "none" for video decides at once. With no video codec reported, a reported audio
    // codec decides; with neither reported, this and isVideoOnly are both false.
    return isNone(vcodec) || (!vcodec && acodec && !isNone(acodec));
}

bool YtDlpFormat::isVideoOnly() const {
    return isNone(acodec) || (!acodec && vcodec && !isNone(vcodec));
}

QString YtDlpFormat::qualityLabelWithFrameRate() const {
    if (const auto note = nonEmpty(formatNote)) {
        return *note;
    }
    if (!height) {
        return nonEmpty(resolution).value_or(formatId);
    }
    QString label = QString::number(*height) + QLatin1Char('p');
    // A rate that is no number, or too large to be a count of frames, is unknown.
    if (fps && std::isfinite(*fps) && *fps > 30 && *fps <= std::numeric_limits<int>::max()) {
        // At height 1080, a rate of 59.94 gives "1080p60", while exactly 30 stays "1080p". The
        // range check above keeps the rounded value meaningful.
        label += QString::number(std::lround(*fps));
    }
    return label;
}

QString YtDlpFormat::qualityLabel() const {
    if (const auto note = nonEmpty(formatNote)) {
        return *note;
    }
    if (height) {
        return QString::number(*height) + QLatin1Char('p');
    }
    return nonEmpty(resolution).value_or(formatId);
}

// abr and languagePreference are not filled here and stay empty.
YtDlpFormat YtDlpFormat::fromDto(const bridge::YtDlpFormatDto& dto) {
    YtDlpFormat f;
    f.formatId = dto.formatId;
    f.ext = dto.ext;
    f.resolution = dto.resolution;
    f.height = positiveDimension(dto.height);
    f.width = positiveDimension(dto.width);
    if (dto.filesize && *dto.filesize >= 1) {
        f.fileSize = static_cast<qint64>(*dto.filesize);
    }
    f.vcodec = dto.vcodec;
    f.acodec = dto.acodec;
    f.fps = dto.fps;
    f.tbr = dto.tbr;
    f.formatNote = dto.formatNote;
    if (dto.language && !dto.language->trimmed().isEmpty()) {
        f.language = dto.language->trimmed();
    }
    return f;
}

QList<YtDlpFormat> YtDlpVideoInfo::videoFormats() const {
    QList<YtDlpFormat> out;
    // A format with a height but no reported video codec is left out as well.
    std::copy_if(formats.begin(), formats.end(), std::back_inserter(out),
                 [](const YtDlpFormat& f) { return f.height && *f.height >= 1 && codecSet(f.vcodec); });
    // The filter has ensured a height, which the comparator dereferences. Formats of equal height
    // keep the engine's order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return *a.height > *b.height; });
    return out;
}

QList<YtDlpFormat> YtDlpVideoInfo::audioFormats() const {
    QList<YtDlpFormat> out;
    std::copy_if(formats.begin(), formats.end(), std::back_inserter(out),
                 [](const YtDlpFormat& f) { return f.isAudioOnly(); });
    // Formats of unknown bitrate count as 0 and so come after those with a positive one; ties keep
    // the engine's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return sortableBitrate(a.tbr) > sortableBitrate(b.tbr); });
    return out;
}

YtDlpVideoInfo YtDlpVideoInfo::fromDto(const bridge::YtDlpVideoInfoDto& dto) {
    YtDlpVideoInfo info;
    info.id = dto.id;
    // A title of blanks alone is replaced; any other keeps its surrounding spaces.
    info.title = dto.title.trimmed().isEmpty() ? QStringLiteral("Untitled") : dto.title;
    info.description = dto.description;
    info.uploader = dto.uploader;
    info.uploaderId = dto.uploaderId;
    if (dto.durationSeconds) {
        // The cap is applied in 64 bits before narrowing: 3000000000 seconds becomes 2147483647
        // instead of wrapping to a negative number.
        info.duration = static_cast<int>(std::min<uint64_t>(*dto.durationSeconds, INT32_MAX));
    }
    if (dto.viewCount) {
        info.viewCount = static_cast<qint64>(std::min<uint64_t>(*dto.viewCount, INT64_MAX));
    }
    info.uploadDate = uploadDateFromText(dto.uploadDate);
    info.thumbnail = dto.thumbnail;
    info.webpageUrl = dto.webpageUrl;
    info.platform = platformFromExtractor(dto.extractor);
    for (const auto& f : dto.formats) {
        info.formats.append(YtDlpFormat::fromDto(f));
    }
    info.subtitles = subtitlesOf(dto.subtitles);
    info.automaticCaptions = subtitlesOf(dto.automaticCaptions);
    for (const auto& c : dto.chapters) {
        info.chapters.append({c.title, c.startTime, c.endTime});
    }
    info.isLive = dto.isLive;
    info.liveStatus = dto.liveStatus;
    if (dto.releaseTimestamp) {
        info.releaseTimestamp = QDateTime::fromSecsSinceEpoch(*dto.releaseTimestamp, Qt::UTC);
    }
    info.availability = dto.availability;
    return info;
}

QString platformFromExtractor(const std::optional<QString>& extractor) {
    if (!extractor || extractor->trimmed().isEmpty()) {
        return QStringLiteral("unknown");
    }
    const QString name = extractor->trimmed().toLower();
    static const QStringList known{QStringLiteral("youtube"),   QStringLiteral("tiktok"),
                                   QStringLiteral("instagram"), QStringLiteral("facebook"),
                                   QStringLiteral("twitter"),   QStringLiteral("reddit"),
                                   QStringLiteral("pinterest")};
    // Extractor names carry sub-kinds ("youtube:tab", "TwitterBroadcast").
    for (const auto& platform : known) {
        if (name.startsWith(platform)) {
            return platform;
        }
    }
    // "x" must match whole or up to a colon; a bare prefix test would also claim unrelated names
    // that begin with that letter.
    if (name == QLatin1String("x") || name.startsWith(QLatin1String("x:"))) {
        return QStringLiteral("twitter");
    }
    // Other names pass through in lower case with their sub-kind, so "Vimeo:album" gives
    // "vimeo:album".
    return name;
}

std::optional<QDate> uploadDateFromText(const std::optional<QString>& text) {
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    if (!text || !eightDigits.match(*text).hasMatch()) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(*text, QStringLiteral("yyyyMMdd"));
    // Eight digits may still name no day: "20240230" passes the pattern but yields no date.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace korvel
