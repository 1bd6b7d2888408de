/*
 * Turns a video's formats into the short texts of its details: one metadata line, and quality rows
 * for video and audio. metadataLine(), videoRows() and audioRows() choose the formats, and the
 * smaller helpers word their codecs, rates, sizes and dates. Codecs, rates and sizes that are
 * missing or unusable become nullopt and are left out. Formats are taken from the front of their
 * lists, so the order that YtDlpVideoInfo gives decides what is shown.
 */
#include "features/youtube_search/presentation/video_detail_facts.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace korvel::video_detail {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString kPartJoin = u" • "_s;

// Zero, negative, infinite and NaN values count as absent, so callers can format what they get
// without another check.
std::optional<double> positive(std::optional<double> value) {
    if (value && std::isfinite(*value) && *value > 0)
        return value;
    return std::nullopt;
}

// Rounded half away from zero, as text: a double never overflows here.
QString whole(double value) {
    return QString::number(std::round(value), 'f', 0);
}

// The first matching prefix wins: "avc1.640028" becomes "H.264" through "avc1", while a codec with
// no match is returned as it came.
template <std::size_t N>
QString byPrefix(const QString& codec, const std::array<std::pair<QString, QString>, N>& names) {
    for (const auto& [prefix, name] : names) {
        if (codec.startsWith(prefix))
            return name;
    }
    return codec;
}

// yt-dlp writes "none" for a stream that a format does not have, so it is treated like a missing
// codec.
std::optional<QString> givenCodec(const std::optional<QString>& codec) {
    if (codec && !codec->isEmpty() && *codec != u"none"_s)
        return codec;
    return std::nullopt;
}

QString frameRateText(double fps) {
    return whole(fps) + u" FPS"_s;
}

// A video row's second text may read "H.264 • 30 FPS • 5.0 MB"; an audio row's holds the size
// alone. The best mark starts false and is set by videoRows().
VideoQualityRow row(const YtDlpFormat& format, bool video) {
    QStringList parts;
    if (video) {
        if (const std::optional<QString> codec = givenCodec(format.vcodec))
            parts.append(shortVideoCodec(*codec));
        if (const std::optional<double> fps = positive(format.fps))
            parts.append(frameRateText(*fps));
    }
    if (const std::optional<QString> size = fileSizeText(format.fileSize))
        parts.append(*size);
    return {format.qualityLabelWithFrameRate() + kPartJoin + format.ext.toUpper(), parts.join(kPartJoin), false};
}

} // namespace

QString bitrateText(double kbps) {
    // 850 stays "850 kbps", while 1500 becomes "1.5 Mbps"; the step is 1000, unlike the 1024 used
    // for file sizes.
    if (kbps / 1000 >= 1)
        return QString::number(kbps / 1000, 'f', 1) + u" Mbps"_s;
    return whole(kbps) + u" kbps"_s;
}

QString shortAudioCodec(const QString& codec) {
    static const std::array<std::pair<QString, QString>, 4> names{
        {{u"mp4a"_s, u"AAC"_s}, {u"opus"_s, u"Opus"_s}, {u"vorbis"_s, u"Vorbis"_s}, {u"flac"_s, u"FLAC"_s}}};
    return byPrefix(codec, names);
}

QString shortVideoCodec(const QString& codec) {
    static const std::array<std::pair<QString, QString>, 6> names{{{u"avc1"_s, u"H.264"_s},
                                                                   {u"av01"_s, u"AV1"_s},
                                                                   {u"vp9"_s, u"VP9"_s},
                                                                   {u"vp09"_s, u"VP9"_s},
                                                                   {u"hev1"_s, u"H.265"_s},
                                                                   {u"hvc1"_s, u"H.265"_s}}};
    return byPrefix(codec, names);
}

std::optional<QString> fileSizeText(std::optional<qint64> bytes) {
    if (!bytes || *bytes <= 0)
        return std::nullopt;
    const double size = double(*bytes);
    // The limits are 1024 squared and, below, 1024 cubed: 1536 bytes give "2 KB", 1048576 give
    // "1.0 MB" and 1610612736 give "1.50 GB".
    if (*bytes < 1'048'576)
        return whole(size / 1024) + u" KB"_s;
    if (*bytes < 1'073'741'824)
        return QString::number(size / 1'048'576, 'f', 1) + u" MB"_s;
    return QString::number(size / 1'073'741'824, 'f', 2) + u" GB"_s;
}

QString dateText(const QDate& date) {
    static const std::array<QString, 12> months{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                                u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    // The date must be valid: month 3 reads index 2, "Mar", but an invalid date has month 0 and
    // at() would throw. metadataLine() checks this before calling.
    return u"%1 %2, %3"_s.arg(months.at(std::size_t(date.month() - 1))).arg(date.day()).arg(date.year());
}

QString metadataLine(const YtDlpVideoInfo& info) {
    const QList<YtDlpFormat> video = info.videoFormats();
    const QList<YtDlpFormat> audio = info.audioFormats();
    // This points into the local list, which has to stay in place until the last use below.
    const YtDlpFormat* bestVideo = video.isEmpty() ? nullptr : &video.first();
    QStringList entries;
    if (const std::optional<double> tbr = bestVideo ? positive(bestVideo->tbr) : std::nullopt)
        entries.append(bitrateText(*tbr));
    if (const std::optional<QString> codec = audio.isEmpty() ? std::nullopt : givenCodec(audio.first().acodec))
        entries.append(shortAudioCodec(*codec));
    // The upload date only stands in for a missing frame rate, so the line has three entries at
    // most.
    if (const std::optional<double> fps = bestVideo ? positive(bestVideo->fps) : std::nullopt)
        entries.append(frameRateText(*fps));
    else if (info.uploadDate && info.uploadDate->isValid())
        entries.append(dateText(*info.uploadDate));
    return entries.join(u"  ·  "_s);
}

QList<VideoQualityRow> videoRows(const YtDlpVideoInfo& info) {
    QList<VideoQualityRow> rows;
    QSet<int> heights;
    for (const YtDlpFormat& format : info.videoFormats()) {
        if (rows.size() == 5)
            break;
        // The first format of each height wins: heights 1080, 1080, 720 give two rows. Skipped
        // formats do not count towards the limit of five.
        if (!format.height || heights.contains(*format.height))
            continue;
        heights.insert(*format.height);
        rows.append(row(format, true));
    }
    if (!rows.isEmpty())
        rows.first().best = true;
    return rows;
}

QList<VideoQualityRow> audioRows(const YtDlpVideoInfo& info) {
    const QList<YtDlpFormat> audio = info.audioFormats();
    QList<VideoQualityRow> rows;
    // first() needs a count no larger than the list, so two formats give two rows and an empty
    // list gives none.
    for (const YtDlpFormat& format : audio.first(std::min<qsizetype>(3, audio.size())))
        rows.append(row(format, false));
    return rows;
}

} // namespace korvel::video_detail
