/*
 * Turns ffprobe's JSON into facts about a media file and about where a trim may start.
 * MediaInfo::fromProbe collects streams, size and duration, which the label methods format for
 * display. For trims, ffprobeArgs asks for the packets around the start, TrimKeyframes::fromProbe
 * gathers the keyframe times from the answer, and fromKeyframes weighs them against the requested
 * start. Fields of an unexpected kind end as empty values or defaults.
 */
#include "features/conversion/domain/media_info.h"

#include "core/utils/json_fields.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace korvel {

namespace {

// ffprobe writes numbers as texts; either form is read.
QString textForm(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number())
        return QString::fromStdString(value.dump());
    // Other kinds give a null string, which fails number conversion, so callers treat it like
    // unreadable text.
    return {};
}

std::optional<QString> probeText(const Json& value) {
    return value.is_string() ? std::optional<QString>(QString::fromStdString(value.get<std::string>()))
                             : std::nullopt;
}

// Accepts JSON integers only, not numbers in text. An unsigned value above INT64_MAX is refused
// because the conversion would change it.
std::optional<qint64> probeInteger(const Json& value) {
    if (value.is_number_integer() &&
        !(value.is_number_unsigned() && value.get<quint64>() > quint64(INT64_MAX)))
        return value.get<qint64>();
    return std::nullopt;
}

std::optional<double> probeNumber(const Json& value) {
    bool ok = false;
    const double number = textForm(value).toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

MediaInfo MediaInfo::fromProbe(const Json& probe, const QString& path) {
    MediaInfo info;
    info.path = path;
    const Json& format = JsonLenient::memberOrNull(probe, "format");
    const auto name = probeText(JsonLenient::memberOrNull(format, "filename"));
    // A backslash is part of a Linux file name, not a separator.
    info.fileName = QFileInfo(name.value_or(path)).fileName();
    bool ok = false;
    const qint64 size = textForm(JsonLenient::memberOrNull(format, "size")).toLongLong(&ok);
    info.fileSize = ok ? size : 0;
    // The limit keeps llround within range. 12.3456 s becomes 12346 ms.
    if (const auto seconds = probeNumber(JsonLenient::memberOrNull(format, "duration"));
        seconds && std::abs(*seconds) < 1e12)
        info.duration = std::chrono::milliseconds(std::llround(*seconds * 1000));
    const Json& streams = JsonLenient::memberOrNull(probe, "streams");
    const Json* video = nullptr;
    const Json* audio = nullptr;
    if (streams.is_array()) {
        for (const Json& stream : streams) {
            const auto type = probeText(JsonLenient::memberOrNull(stream, "codec_type"));
            // Cover art is reported as a video stream too; skipping it keeps a song with a cover
            // from counting as video. A stream without the flag passes, since none differs from 1.
            if (type == QStringLiteral("video") && !video &&
                probeInteger(JsonLenient::memberOrNull(JsonLenient::memberOrNull(stream, "disposition"),
                                                       "attached_pic")) != 1) {
                video = &stream;
            } else if (type == QStringLiteral("audio") && !audio) {
                audio = &stream;
            } else if (type == QStringLiteral("subtitle")) {
                // One entry per stream, so a position here is the stream's
                // position among the subtitle streams; empty without a tag.
                info.subtitleLanguages.append(
                    probeText(JsonLenient::memberOrNull(JsonLenient::memberOrNull(stream, "tags"), "language"))
                        .value_or(QString()));
                // Appended together with the language, so both lists stay equally long and one
                // index means the same stream in both.
                info.subtitleCodecs.append(probeText(JsonLenient::memberOrNull(stream, "codec_name")).value_or(QString()));
            }
        }
    }
    if (video) {
        info.hasVideo = true;
        info.videoCodec = probeText(JsonLenient::memberOrNull(*video, "codec_name"));
        info.width = probeInteger(JsonLenient::memberOrNull(*video, "width"));
        info.height = probeInteger(JsonLenient::memberOrNull(*video, "height"));
    }
    if (audio) {
        info.hasAudio = true;
        info.audioCodec = probeText(JsonLenient::memberOrNull(*audio, "codec_name"));
        info.channels = probeInteger(JsonLenient::memberOrNull(*audio, "channels"));
    }
    return info;
}

QString MediaInfo::durationLabel() const {
    if (!duration)
        return QStringLiteral("N/A");
    // Fractions of a second are cut off, not rounded. 65 s gives 01:05 and 3725 s gives 01:02:05.
    const qint64 total = duration->count() / 1000;
    const QString minutesSeconds = twoDigits(total / 60 % 60) + QLatin1Char(':') + twoDigits(total % 60);
    return total >= 3600 ? twoDigits(total / 3600) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}

QString MediaInfo::resolutionLabel() const {
    if (!width || !height)
        return QStringLiteral("N/A");
    return QStringLiteral("%1x%2").arg(*width).arg(*height);
}

QString MediaInfo::qualityLabel() const {
    if (!height)
        return QStringLiteral("N/A");
    // Only the height decides, from the largest threshold down, so 3840x1600 is labelled 2K and
    // 1920x1080 is labelled 1080p.
    if (*height >= 4320)
        return QStringLiteral("8K");
    if (*height >= 2160)
        return QStringLiteral("4K");
    if (*height >= 1440)
        return QStringLiteral("2K");
    return QStringLiteral("%1p").arg(*height);
}

QString MediaInfo::toString() const {
    return QStringLiteral("MediaInfo(%1, %2, %3, %4, %5)")
        .arg(fileName, videoCodec.value_or(QStringLiteral("no video")),
             audioCodec.value_or(QStringLiteral("no audio")), resolutionLabel(), durationLabel());
}

// Infos with the same path and size hash alike, whatever their other fields hold.
size_t qHash(const MediaInfo& info, size_t seed) {
    return (::qHash(info.path, seed) ^ ::qHash(info.fileSize, seed));
}

// Reads only two seconds either side of the start, not the whole file; a start of 1500 ms gives
// the interval 0.000%3.500. The capital V in the selector leaves out attached pictures.
QStringList TrimSourceFacts::ffprobeArgs(const QString& inputPath, qint64 trimStartMs) {
    const double start = double(trimStartMs) / 1000.0;
    const QString interval = QString::number(std::max(0.0, start - 2), 'f', 3) + QLatin1Char('%') +
                             QString::number(start + 2, 'f', 3);
    return {QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-select_streams"),
            QStringLiteral("V:0"),
            QStringLiteral("-read_intervals"),
            interval,
            QStringLiteral("-show_entries"),
            QStringLiteral("stream=pix_fmt,color_transfer,avg_frame_rate,r_frame_rate:format=start_time:"
                           "packet=pts_time,flags"),
            QStringLiteral("-of"),
            QStringLiteral("json"),
            inputPath};
}

std::optional<double> TrimSourceFacts::frameSeconds(const QString& rate) {
    const QStringList parts = rate.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    bool okNum = false;
    bool okDen = false;
    const double num = parts[0].toDouble(&okNum);
    const double den = parts[1].toDouble(&okDen);
    // ffprobe writes 0/0 for an unknown rate, which ends here as none. The negated comparisons
    // also turn down NaN. 30000/1001 gives about 0.0334 s.
    if (!okNum || !okDen || !(num > 0) || !(den > 0))
        return std::nullopt;
    return den / num;
}

bool TrimSourceFacts::highBitDepth(const QString& pixelFormat, const QString& transfer) {
    // These are the PQ and HLG transfers of HDR video, which count as high bit depth whatever the
    // pixel format says.
    if (transfer == QStringLiteral("smpte2084") || transfer == QStringLiteral("arib-std-b67"))
        return true;
    // The first alternative needs a non-digit before the depth and a byte order after it, as in
    // yuv420p10le. Names such as p010le have a digit there and are caught by the second, v210 by
    // the third.
    static const QRegularExpression deep(QStringLiteral("(?:\\D(?:9|1[0-6])(?:le|be)$)|(?:^(?:p[0-4]1[026]|"
                                                        "y21[026]|xv3[06]|v30x)(?:le|be)?$)|(?:^v[24]10$)"));
    return !pixelFormat.isEmpty() && deep.match(pixelFormat).hasMatch();
}

TrimKeyframes TrimKeyframes::fromProbe(const Json& probe) {
    const Json& streams = JsonLenient::memberOrNull(probe, "streams");
    // Static, because stream is a reference that may be bound to it and must not outlive its
    // object.
    static const Json empty = Json::object();
    const Json& stream =
        streams.is_array() && !streams.empty() && streams[0].is_object() ? streams[0] : empty;
    TrimKeyframes keyframes;
    keyframes.isHighBitDepth =
        TrimSourceFacts::highBitDepth(textForm(JsonLenient::memberOrNull(stream, "pix_fmt")),
                                      textForm(JsonLenient::memberOrNull(stream, "color_transfer")));
    keyframes.frameSeconds =
        TrimSourceFacts::frameSeconds(textForm(JsonLenient::memberOrNull(stream, "avg_frame_rate")));
    // The average rate is preferred; r_frame_rate steps in when that is absent or 0/0.
    if (!keyframes.frameSeconds)
        keyframes.frameSeconds =
            TrimSourceFacts::frameSeconds(textForm(JsonLenient::memberOrNull(stream, "r_frame_rate")));
    keyframes.formatStart =
        probeNumber(JsonLenient::memberOrNull(JsonLenient::memberOrNull(probe, "format"), "start_time"))
            .value_or(0.0);
    const Json& packets = JsonLenient::memberOrNull(probe, "packets");
    if (!packets.is_array())
        return keyframes;
    // A K in the flags marks a keyframe. Times are kept in packet order and still include the
    // container's start offset.
    for (const Json& packet : packets) {
        if (!packet.is_object() ||
            !textForm(JsonLenient::memberOrNull(packet, "flags")).contains(QLatin1Char('K')))
            continue;
        if (const auto pts = probeNumber(JsonLenient::memberOrNull(packet, "pts_time")))
            keyframes.times.append(*pts);
    }
    return keyframes;
}

TrimSourceFacts TrimSourceFacts::fromProbe(const Json& probe, qint64 trimStartMs) {
    return fromKeyframes(TrimKeyframes::fromProbe(probe), trimStartMs);
}

TrimSourceFacts TrimSourceFacts::fromKeyframes(const TrimKeyframes& keyframes, qint64 trimStartMs) {
    TrimSourceFacts facts;
    facts.isHighBitDepth = keyframes.isHighBitDepth;
    // Without a frame length there is no tolerance to compare with, so only the bit depth is
    // reported.
    if (!keyframes.frameSeconds)
        return facts;
    const double target = double(trimStartMs) / 1000.0;
    std::optional<double> nearest;
    for (const double pts : keyframes.times) {
        // Packet times may not begin at zero while the trim start does, so the container's start
        // is subtracted first.
        const double time = pts - keyframes.formatStart;
        if (!nearest || std::abs(time - target) < std::abs(*nearest - target))
            nearest = time;
    }
    // The keyframe may lie one frame to either side of the start, plus half a millisecond for
    // rounding: 0.0405 s at 25 fps.
    if (nearest && std::abs(*nearest - target) <= *keyframes.frameSeconds + 0.0005) {
        facts.startsOnKeyframe = true;
        // The start is moved just past the keyframe, so that a seek to the last keyframe before it
        // finds this one and not its predecessor. A keyframe at 2002.5 ms turns a start of 1990
        // into 2003, while 2010 stays, as the start is never moved earlier.
        facts.alignedStartMs = std::max(trimStartMs, qint64(std::floor(*nearest * 1000)) + 1);
    }
    return facts;
}

} // namespace korvel
