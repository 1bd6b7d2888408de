#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/conversion/domain/conversion_job.h"
#include "features/conversion/domain/media_info.h"
#include "features/conversion/domain/subtitle_lines.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// One subtitle track of the output: a stream of the input, kept untouched
// until it is edited, or a track made in the studio.
struct SubTrack {
    QString lang;
    // The stream's position among the input's subtitle streams; none for a new track.
    std::optional<qint64> sourceIndex;
    // The lines are present (read from the input, or made here).
    bool loaded = false;
    // The track differs from the input's stream and is written from its lines.
    bool edited = false;
    QList<SubtitleLine> lines;
    bool operator==(const SubTrack&) const = default;
};

struct SubtitleOptions {
    QList<SubTrack> tracks;
    // The list was built from the input's streams.
    bool ready = false;
    // -1: the track list is shown.
    int openTrack = -1;
    int selectedLine = -1;
    qint64 playheadMs = 0;
    qint64 seekToken = 0;
    qint64 seekMs = 0;
    bool operator==(const SubtitleOptions&) const = default;
};

namespace StudioSubtitles {
// No nudge or shift goes past it.
constexpr qint64 kLatestMs = qint64(1) << 30;
// An import larger than this is refused.
constexpr qint64 kLargestImport = 20LL * 1024 * 1024;

// One untouched track per subtitle stream of the probe, in stream order.
QList<SubTrack> tracksOf(const std::optional<MediaInfo>& info);
// mm:ss.mmm, with whole hours in front from one hour on.
QString clock(qint64 ms);
qint64 nudged(qint64 ms, qint64 delta);
// Every line moved by delta, each end clamped on its own.
void shift(SubTrack& track, qint64 delta);
// A two-second line at the playhead, kept inside the length when it is known;
// the index of the new line in the sorted lines.
int addLine(SubTrack& track, qint64 playheadMs, qint64 durationMs);
// The first line whose window holds t; -1 for none.
int activeAt(const QList<SubtitleLine>& lines, qint64 t);
// The first line with text whose window holds t, as the preview draws it.
std::optional<QString> shownAt(const QList<SubtitleLine>& lines, qint64 t);
bool isBlank(const SubTrack& track);
// The same windows with no text.
QList<SubtitleLine> timingsOf(const QList<SubtitleLine>& lines);

// The container of both output jobs: the input's own when it holds video, mp4 otherwise.
OutputFormat outputFormat(const QString& extension);
// The soft track for the engine; `filePath` for a track written from its lines.
SubtitleTrackSpec specOf(const SubTrack& track, std::optional<QString> filePath);
// A track taken from the input as it stands: unedited, or edited in its language alone.
bool keepsStream(const SubTrack& track);
// A stream of pictures, which a text-only container cannot take as it stands.
bool isPictureCodec(const QString& codec);
// The first track that would carry a picture stream of the input into a
// container of text subtitles only; -1 for none.
int pictureTrackFor(OutputFormat format, const QList<SubTrack>& tracks, const std::optional<MediaInfo>& info);
ConversionConfig saveConfig(const QString& extension, QList<SubtitleTrackSpec> specs);
ConversionConfig burnConfig(const QString& extension, const QString& srtPath);

// The two-letter code an exported file is named by; the language itself
// outside the table, "sub" when it cannot stand in a name.
QString exportCode(const QString& lang);
// base.code.srt, else the first base.code.N.srt that `exists` does not know.
QString exportName(const QString& base, const QString& code, const std::function<bool(const QString&)>& exists);
// trk_<lang>_<micros>.srt, the language replaced by "und" when it cannot stand in a name.
QString tempName(const QString& lang, qint64 micros);
// The temporary SRT files the unfinished jobs still read.
QSet<QString> filesInUse(const QList<ConversionJob>& jobs);
// An imported file's text: UTF-8 with or without its mark, NUL bytes
// dropped; none for anything else.
std::optional<QString> importedText(const QByteArray& bytes);
} // namespace StudioSubtitles

} // namespace korvel
