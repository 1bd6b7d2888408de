/*
 * Holds the rules of the subtitle tool: editing a track's timed lines, choosing between copying an
 * input stream and writing a track from its lines, and building the settings of the save and burn
 * jobs. Tracks start in tracksOf as untouched streams; edits set their edited flag, which
 * keepsStream and through it pictureTrackFor read. specOf then describes one track and saveConfig
 * gathers those specs. No file is opened here: names, decoded text and the set of files still
 * needed are computed for callers that do the reading and writing.
 */
#include "features/studio/domain/studio_subtitles.h"

#include "features/studio/domain/studio_languages.h"

#include <QStringDecoder>
#include <algorithm>

namespace korvel {

QList<SubTrack> StudioSubtitles::tracksOf(const std::optional<MediaInfo>& info) {
    QList<SubTrack> tracks;
    if (!info)
        return tracks;
    // The index becomes sourceIndex, the same position pictureTrackFor looks up in subtitleCodecs,
    // so streams must not be skipped or reordered here.
    for (qsizetype i = 0; i < info->subtitleLanguages.size(); ++i)
        tracks.append(SubTrack{StudioLanguages::normalise(info->subtitleLanguages[i]), i});
    return tracks;
}

// Negative times count as 0. 3723004 ms gives 1 hour, 62 % 60 = 2 minutes, 3 seconds and 4 ms:
// "1:02:03.004".
QString StudioSubtitles::clock(qint64 ms) {
    ms = std::max<qint64>(ms, 0);
    const qint64 hours = ms / 3600000;
    QString text = QStringLiteral("%1:%2.%3")
                       .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                       .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                       .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + text : text;
}

qint64 StudioSubtitles::nudged(qint64 ms, qint64 delta) { return std::clamp<qint64>(ms + delta, 0, kLatestMs); }

// A line pushed against a limit loses length that shifting back does not restore: 300 to 2300
// moved by -1000 becomes 0 to 1300, and moved by +1000 again it is 1000 to 2300.
void StudioSubtitles::shift(SubTrack& track, qint64 delta) {
    for (SubtitleLine& line : track.lines) {
        line.startMs = nudged(line.startMs, delta);
        line.endMs = nudged(line.endMs, delta);
    }
    track.edited = true;
}

int StudioSubtitles::addLine(SubTrack& track, qint64 playheadMs, qint64 durationMs) {
    const qint64 latest = durationMs >= 1 ? durationMs : kLatestMs;
    const qint64 start = std::clamp<qint64>(playheadMs, 0, latest);
    // Near the end of a known length the line gets shorter: a playhead at 9000 of 10000 ms gives
    // 9000 to 10000.
    const qint64 end = durationMs >= 1 ? std::clamp<qint64>(start + 2000, 0, durationMs) : start + 2000;
    track.lines.append(SubtitleLine{start, end, QString()});
    // Stable, so lines that share a start keep their order and the appended one comes after them.
    std::stable_sort(track.lines.begin(), track.lines.end(),
                     [](const SubtitleLine& a, const SubtitleLine& b) { return a.startMs < b.startMs; });
    track.edited = true;
    // The sort may have moved the new line, so it is looked up by its start and empty text.
    for (qsizetype i = 0; i < track.lines.size(); ++i)
        if (track.lines[i].startMs == start && track.lines[i].text.isEmpty())
            return int(i);
    return int(track.lines.size() - 1);
}

int StudioSubtitles::activeAt(const QList<SubtitleLine>& lines, qint64 t) {
    // Both ends are inclusive. Where one line ends at 2000 and the next starts at 2000, t = 2000
    // picks the earlier in the list.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startMs <= t && t <= lines[i].endMs)
            return int(i);
    return -1;
}

// Unlike activeAt, this passes over blank lines, so an empty line overlapping a written one does
// not hide its text.
std::optional<QString> StudioSubtitles::shownAt(const QList<SubtitleLine>& lines, qint64 t) {
    for (const SubtitleLine& line : lines)
        if (line.startMs <= t && t <= line.endMs && !line.text.trimmed().isEmpty())
            return line.text;
    return std::nullopt;
}

// A track with no lines counts as blank too, including a stream whose lines have not been read
// yet.
bool StudioSubtitles::isBlank(const SubTrack& track) {
    return std::all_of(track.lines.begin(), track.lines.end(),
                       [](const SubtitleLine& line) { return line.text.trimmed().isEmpty(); });
}

QList<SubtitleLine> StudioSubtitles::timingsOf(const QList<SubtitleLine>& lines) {
    QList<SubtitleLine> timings;
    timings.reserve(lines.size());
    for (const SubtitleLine& line : lines)
        timings.append(SubtitleLine{line.startMs, line.endMs, QString()});
    return timings;
}

OutputFormat StudioSubtitles::outputFormat(const QString& extension) {
    const std::optional<OutputFormat> format = outputFormatFromExtension(extension.toLower());
    // WebM goes to mp4 as well, although it is a video format: burnConfig encodes H.264, which
    // WebM does not hold.
    if (!format || outputFormatCategory(*format) != OutputFormatCategory::video || *format == OutputFormat::webm)
        return OutputFormat::mp4;
    return *format;
}

bool StudioSubtitles::keepsStream(const SubTrack& track) {
    // An edited track whose lines were never loaded has nothing to be written from, so its stream
    // is still the source. A track without sourceIndex is never kept.
    return track.sourceIndex && (!track.edited || !track.loaded);
}

// A file path takes precedence and leaves sourceIndex unset, so the spec names one source at most.
// A language outside the table keeps its code but gets no title.
SubtitleTrackSpec StudioSubtitles::specOf(const SubTrack& track, std::optional<QString> filePath) {
    SubtitleTrackSpec spec;
    if (filePath)
        spec.filePath = std::move(filePath);
    else
        spec.sourceIndex = track.sourceIndex;
    spec.language = track.lang;
    if (const std::optional<SubLang> row = StudioLanguages::find(track.lang))
        spec.title = row->english;
    return spec;
}

ConversionConfig StudioSubtitles::saveConfig(const QString& extension, QList<SubtitleTrackSpec> specs) {
    ConversionConfig config;
    config.outputFormat = outputFormat(extension);
    config.subtitleTracks = std::move(specs);
    return config;
}

// Burned text becomes part of the picture, so the video has to be encoded again, while the sound
// is untouched and can be copied.
ConversionConfig StudioSubtitles::burnConfig(const QString& extension, const QString& srtPath) {
    ConversionConfig config;
    config.outputFormat = outputFormat(extension);
    config.videoCodec = VideoCodecOption::h264;
    config.crf = 20;
    config.encoderPreset = QStringLiteral("medium");
    config.audioCodec = AudioCodecOption::copy;
    config.subtitlePath = srtPath;
    return config;
}

QString StudioSubtitles::exportCode(const QString& lang) {
    const std::optional<SubLang> row = StudioLanguages::find(lang);
    return StudioLanguages::fileSafe(row ? row->code : lang, QStringLiteral("sub"));
}

QString StudioSubtitles::exportName(const QString& base, const QString& code,
                                    const std::function<bool(const QString&)>& exists) {
    QString name = base + u'.' + code + QStringLiteral(".srt");
    // Ends only once `exists` answers false. With film.en.srt and film.en.1.srt taken, the result
    // is film.en.2.srt.
    for (qint64 n = 1; exists(name); ++n)
        name = base + u'.' + code + u'.' + QString::number(n) + QStringLiteral(".srt");
    return name;
}

QString StudioSubtitles::tempName(const QString& lang, qint64 micros) {
    return QStringLiteral("trk_") + StudioLanguages::fileSafe(lang, QStringLiteral("und")) + u'_' +
           QString::number(micros) + QStringLiteral(".srt");
}

std::optional<QString> StudioSubtitles::importedText(const QByteArray& bytes) {
    // Tested before decoding, so an oversized import costs no conversion.
    if (bytes.size() > kLargestImport)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the bytes an error, not a remainder held
    // for a next call. The decoding runs on assignment to the QString, so hasError has to be asked
    // after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.remove(QChar(u'\0'));
    return text;
}

bool StudioSubtitles::isPictureCodec(const QString& codec) {
    static const QStringList pictures{QStringLiteral("hdmv_pgs_subtitle"), QStringLiteral("dvd_subtitle"),
                                      QStringLiteral("dvb_subtitle"), QStringLiteral("dvb_teletext"),
                                      QStringLiteral("xsub")};
    return pictures.contains(codec);
}

int StudioSubtitles::pictureTrackFor(OutputFormat format, const QList<SubTrack>& tracks,
                                     const std::optional<MediaInfo>& info) {
    // Only mp4 and mov are checked; without a probe the codecs are unknown and no track is
    // reported.
    if ((format != OutputFormat::mp4 && format != OutputFormat::mov) || !info)
        return -1;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const std::optional<qint64> source = tracks[i].sourceIndex;
        // keepsStream comes first because it is false without a sourceIndex, which makes the
        // dereferences after it valid. The size test covers a codec list shorter than the track
        // list.
        if (keepsStream(tracks[i]) && *source < info->subtitleCodecs.size() &&
            isPictureCodec(info->subtitleCodecs[*source]))
            return int(i);
    }
    return -1;
}

QSet<QString> StudioSubtitles::filesInUse(const QList<ConversionJob>& jobs) {
    QSet<QString> named;
    for (const ConversionJob& job : jobs) {
        // Finished jobs no longer hold on to their files. For the others, both the burned-in file
        // and the files of soft tracks count.
        if (isFinishedConversion(job.status))
            continue;
        if (job.config.subtitlePath)
            named.insert(*job.config.subtitlePath);
        for (const SubtitleTrackSpec& spec : job.config.subtitleTracks.value_or(QList<SubtitleTrackSpec>{}))
            if (spec.filePath)
                named.insert(*spec.filePath);
    }
    return named;
}

} // namespace korvel
