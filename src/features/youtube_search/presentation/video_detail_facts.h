#pragma once

#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One offered quality of the selected video: what it is and how it is made.
struct VideoQualityRow {
    QString title;
    QString detail;
    bool best = false;

    bool operator==(const VideoQualityRow&) const = default;
};

// The video detail panel's texts, made from an extraction's facts. Values
// that are not finite read as unknown.
namespace video_detail {

// "4.5 Mbps" from 1000 kbit/s on, else whole "kbps".
QString bitrateText(double kbps);
// "AAC", "Opus", "Vorbis", "FLAC" by prefix; any other codec as it is.
QString shortAudioCodec(const QString& codec);
// "H.264", "AV1", "VP9", "H.265" by prefix; any other codec as it is.
QString shortVideoCodec(const QString& codec);
// KB, MB or GB; none for an unknown or empty size.
std::optional<QString> fileSizeText(std::optional<qint64> bytes);
// "Mar 5, 2024", in English whatever the language.
QString dateText(const QDate& date);

// The bitrate and frame rate of the best picture and the codec of the best
// sound, joined; empty when there is nothing to say.
QString metadataLine(const YtDlpVideoInfo& info);
// The first format of each height, tallest first, at most five; the first is the best.
QList<VideoQualityRow> videoRows(const YtDlpVideoInfo& info);
// The three best sound-only formats.
QList<VideoQualityRow> audioRows(const YtDlpVideoInfo& info);

} // namespace video_detail
} // namespace korvel
