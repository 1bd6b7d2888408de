/*
 * Turns an output plan into ffmpeg command lines and reads ffmpeg's errors back against that plan.
 * The shared builder selects streams, numbers them in output order and writes their codec
 * settings. The metadata and embedding variants call it and then patch its list, so they depend on
 * the options it writes and on the output path coming last. The error check assumes the embedding
 * run's order, in which primary media comes before optional content.
 */
#include "features/media_output/domain/media_output_plan.h"

#include "features/download_model/domain/entities/domain_errors.h"

#include <QRegularExpression>
#include <cmath>

namespace korvel {
namespace {
const QString kCopy = QStringLiteral("copy");

// Names an option for one output stream: "-c:" and 2 give "-c:2". The index is the stream's place
// in the output, not in its input.
QString k(const char* option, qsizetype index) { return QLatin1String(option) + QString::number(index); }

bool isMovFamily(const QString& container)
{
    return container == QStringLiteral("mp4") || container == QStringLiteral("mov") || container == QStringLiteral("m4v");
}

// Only containers whose ffmpeg muxer has another name are listed; the rest pass through unchanged.
QString muxerOf(const QString& container)
{
    if (container == QStringLiteral("mkv"))
        return QStringLiteral("matroska");
    if (container == QStringLiteral("m4v") || container == QStringLiteral("m4a"))
        return QStringLiteral("mp4");
    if (container == QStringLiteral("vorbis") || container == QStringLiteral("opus"))
        return QStringLiteral("ogg");
    if (container == QStringLiteral("aac"))
        return QStringLiteral("adts");
    return container;
}

// The divisor is the codec's own level scale: 41 over 10 and 123 over 30 both give "4.1".
QString levelText(int level, int divisor) { return QString::number(double(level) / divisor, 'f', 1); }

// The title and language of output stream `out`.
QStringList streamMetadata(qsizetype out, const MediaOutputStream& s, const QString& container)
{
    QStringList args;
    if (s.title) {
        args << k("-metadata:s:", out) << QStringLiteral("title=") + *s.title;
        if (isMovFamily(container))
            args << k("-metadata:s:", out) << QStringLiteral("handler_name=") + *s.title;
    }
    if (s.language)
        args << k("-metadata:s:", out) << QStringLiteral("language=") + *s.language;
    return args;
}
} // namespace

QStringList MediaOutputPlan::arguments(const QString& outputPath, const std::optional<QString>& h264Encoder,
                                       bool includeOptional, const QMap<int, QString>& pictureFiles,
                                       const MediaPlanSwitches& switches) const
{
    // Pictures that mkv attaches are never mapped as streams.
    QList<int> attached;
    // Both lists hold indexes into mappings. A stream's position in this one is its output index,
    // which the per-stream options below use.
    QList<int> selected;
    const bool attachPictures = includeOptional && container == QStringLiteral("mkv");
    for (int i = 0; i < mappings.size(); ++i) {
        const MediaOutputMapping& m = mappings[i];
        if (attachPictures && m.stream.attachedPicture) {
            // pictureFiles is keyed by mapping index. A picture without a file there is left out
            // of the mkv rather than mapped as a video stream.
            if (pictureFiles.contains(i))
                attached << i;
            continue;
        }
        if (includeOptional || m.stream.isPrimaryMedia())
            selected << i;
    }
    // ffmpeg must neither wait for a key nor overwrite a file, so -n makes it fail when the output
    // exists. The error log level keeps stderr down to lines that isEmbeddingOnlyFailure can
    // judge.
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-n"), QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"), QStringLiteral("error")};
    for (const MediaOutputSource& input : inputs)
        args << QStringLiteral("-i") << input.path;
    for (const int i : selected)
        args << QStringLiteral("-map")
             << QString::number(mappings[i].input) + QLatin1Char(':') + QString::number(mappings[i].stream.index);
    for (const int i : attached)
        args << QStringLiteral("-attach") << pictureFiles.value(i);
    // An input of -1 turns chapters off. They are taken only when exactly one input has some,
    // since with two there is no single list to use.
    QString chapterInput = QStringLiteral("-1");
    if (includeOptional) {
        int withChapters = 0;
        for (int i = 0; i < inputs.size(); ++i) {
            if (inputs[i].chapterCount > 0) {
                ++withChapters;
                chapterInput = QString::number(i);
            }
        }
        if (withChapters != 1)
            chapterInput = QStringLiteral("-1");
    }
    // Copying is the default for every stream, and a later -c with an index overrides it. The
    // values after -map_metadata and -map_chapters are looked up and replaced by other methods, so
    // both options have to stay in the list.
    args << QStringLiteral("-map_metadata") << (includeOptional ? QStringLiteral("0") : QStringLiteral("-1"))
         << QStringLiteral("-map_chapters") << chapterInput << QStringLiteral("-c") << kCopy;
    // Removes the streams' own tags too. The option has a different spelling from the global one,
    // so a search for -map_metadata does not stop here.
    if (!includeOptional)
        args << QStringLiteral("-map_metadata:s") << QStringLiteral("-1");
    for (qsizetype out = 0; out < selected.size(); ++out) {
        const MediaOutputMapping& m = mappings[selected[out]];
        const QString& c = m.codec;
        const MediaOutputStream& s = m.stream;
        // A hardware encoder stands in for libx264 only; other codecs keep their software encoder.
        const bool hardware = c == QStringLiteral("libx264") && h264Encoder;
        if (c != kCopy)
            args << k("-c:", out) << (hardware ? *h264Encoder : c);
        // MP4 files store H.264 with length prefixes, while AVI needs start codes, so a copied
        // stream has to be rewritten.
        if (container == QStringLiteral("avi") && c == kCopy && s.codecName == QStringLiteral("h264"))
            args << k("-bsf:", out) << QStringLiteral("h264_mp4toannexb");
        // libopus accepts only a few sample rates, and 44100 is not one of them. The audio-only
        // branch below leaves this codec out so that the rate is not set again.
        if (c == QStringLiteral("libopus"))
            args << k("-ar:", out) << QStringLiteral("48000");
        if (audioOnly && s.codecType == QStringLiteral("audio") && c != kCopy) {
            if (audioSampleRate && c != QStringLiteral("libopus"))
                args << k("-ar:", out) << QString::number(*audioSampleRate);
            // Lossless codecs take no bitrate. For the others a requested bitrate wins, MP3 and
            // Vorbis fall back to a quality setting, and the rest use their encoder's default.
            if (c != QStringLiteral("flac") && c != QStringLiteral("pcm_s16le") && c != QStringLiteral("alac")) {
                if (audioBitrateKbps)
                    args << k("-b:", out) << QString::number(*audioBitrateKbps) + QLatin1Char('k');
                else if (c == QStringLiteral("libmp3lame"))
                    args << k("-q:", out) << QStringLiteral("0");
                else if (c == QStringLiteral("libvorbis"))
                    args << k("-q:", out) << QStringLiteral("5");
            }
        }
        // Set exactly when playbackTuple is, which the libx264 branch relies on when it reads the
        // level.
        const std::optional<QString> h264Level =
            playbackTuple ? std::optional<QString>(levelText(playbackTuple->encodingLevel(s), 10)) : std::nullopt;
        const QString h264Profile = playbackTuple && playbackTuple->target == PlaybackPlatformTarget::android
            ? QStringLiteral("main")
            : QStringLiteral("high");
        // The hardware path receives a profile even without playbackTuple, while libx264 is then
        // left to choose its own profile and level.
        if (hardware) {
            args << hardwareH264Arguments(*h264Encoder, int(out), h264Level, gpuMaxBitrate(m), h264Profile, switches);
        } else if (c == QStringLiteral("libx264")) {
            args << k("-pix_fmt:", out) << QStringLiteral("yuv420p") << k("-preset:", out) << QStringLiteral("faster")
                 << k("-crf:", out) << QStringLiteral("19");
            if (playbackTuple)
                args << k("-profile:", out) << h264Profile << k("-level:", out) << *h264Level;
        }
        // For VP9 a bitrate of 0 makes the CRF value a pure quality target; otherwise the bitrate
        // would act as a limit.
        if (playbackTuple && c == QStringLiteral("libvpx-vp9"))
            args << k("-pix_fmt:", out) << QStringLiteral("yuv420p") << k("-profile:", out) << QStringLiteral("0")
                 << k("-b:", out) << QStringLiteral("0") << k("-crf:", out) << QStringLiteral("30");
        // HEVC counts levels in thirtieths, so 123 is written as 4.1.
        if (playbackTuple && c == QStringLiteral("libx265"))
            args << k("-pix_fmt:", out) << QStringLiteral("yuv420p") << k("-profile:", out) << QStringLiteral("main")
                 << k("-crf:", out) << QStringLiteral("18") << k("-x265-params:", out)
                 << QStringLiteral("level-idc=") + levelText(playbackTuple->encodingLevel(s), 30)
                        + QStringLiteral(":high-tier=0");
        if (playbackTuple && playbackTuple->target == PlaybackPlatformTarget::ios && c == QStringLiteral("aac"))
            args << k("-b:", out) << QStringLiteral("128k");
        if (playbackTuple && playbackTuple->videoTag() && s.codecType == QStringLiteral("video") && !s.attachedPicture)
            args << k("-tag:", out) << *playbackTuple->videoTag();
        if (s.attachedPicture) {
            args << k("-disposition:", out) << QStringLiteral("attached_pic");
        } else if (s.dispositions) {
            // An empty set writes 0, which clears the flags. Without a set no option is written
            // and ffmpeg decides.
            QStringList names(s.dispositions->begin(), s.dispositions->end());
            args << k("-disposition:", out) << (names.isEmpty() ? QStringLiteral("0") : names.join(QLatin1Char('+')));
        }
        if (includeOptional)
            args << streamMetadata(out, s, container);
    }
    for (qsizetype j = 0; j < attached.size(); ++j) {
        // Attachments are numbered after the mapped streams: with two mapped streams the first
        // picture is stream 2.
        const qsizetype n = selected.size() + j;
        const bool png = mappings[attached[j]].stream.codecName == QStringLiteral("png");
        // A lone picture is named cover.jpg or cover.png. Several take their stream number, such
        // as cover2.jpg and cover3.png, so that their names differ.
        const QString suffix = attached.size() == 1 ? QString() : QString::number(n);
        args << k("-metadata:s:", n) << (png ? QStringLiteral("mimetype=image/png") : QStringLiteral("mimetype=image/jpeg"));
        args << k("-metadata:s:", n)
             << QStringLiteral("filename=cover") + suffix + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    }
    // Moves the index to the front of the file, so playback can begin before the whole file has
    // been read.
    if (isMovFamily(container) || container == QStringLiteral("m4a"))
        args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    // The muxer is named so that the path's suffix does not decide the format. The path has to
    // stay last, because callers insert further options just before it.
    args << QStringLiteral("-f") << muxerOf(container) << outputPath;
    return args;
}

QStringList MediaOutputPlan::hardwareH264Arguments(const QString& encoder, int index, const std::optional<QString>& level,
                                                   std::optional<qint64> maxBitrate, const QString& profile,
                                                   const MediaPlanSwitches& switches)
{
    QStringList options;
    // Each encoder has its own quality option and scale, so the numbers cannot be compared between
    // branches. A name not listed here throws instead of running with options it may not know.
    if (encoder == QStringLiteral("h264_nvenc"))
        options << k("-pix_fmt:", index) << QStringLiteral("yuv420p") << k("-preset:", index) << QStringLiteral("p5")
                << k("-tune:", index) << QStringLiteral("hq") << k("-rc:", index) << QStringLiteral("vbr")
                << k("-cq:", index) << QStringLiteral("19") << k("-b:", index) << QStringLiteral("0")
                << k("-spatial-aq:", index) << QStringLiteral("1");
    else if (encoder == QStringLiteral("h264_qsv"))
        options << k("-pix_fmt:", index) << QStringLiteral("nv12") << k("-preset:", index) << QStringLiteral("medium")
                << k("-global_quality:", index) << QStringLiteral("19");
    else if (encoder == QStringLiteral("h264_amf"))
        options << k("-pix_fmt:", index) << QStringLiteral("nv12") << k("-quality:", index) << QStringLiteral("quality")
                << k("-rc:", index) << QStringLiteral("cqp") << k("-qp_i:", index) << QStringLiteral("18")
                << k("-qp_p:", index) << QStringLiteral("18") << k("-qp_b:", index) << QStringLiteral("20");
    else if (encoder == QStringLiteral("h264_videotoolbox"))
        options << k("-pix_fmt:", index) << QStringLiteral("nv12") << k("-q:", index) << QStringLiteral("70");
    else
        throw ArgumentError(QStringLiteral("Unsupported hardware encoder"), QStringLiteral("encoder"), encoder);
    // The cap applies to two of the encoders and can be switched off. The buffer is twice the
    // rate: a cap of 5,000,000 gives a buffer of 10,000,000.
    if (maxBitrate && *maxBitrate >= 1 && !switches.gpuBitrateCapOff
        && (encoder == QStringLiteral("h264_nvenc") || encoder == QStringLiteral("h264_videotoolbox")))
        options << k("-maxrate:", index) << QString::number(*maxBitrate) << k("-bufsize:", index)
                << QString::number(*maxBitrate * 2);
    options << k("-profile:", index) << profile;
    // The qsv encoder gets the level without its dot, so "4.1" becomes "41". The dot is removed
    // from a copy, as the level itself is const.
    if (level)
        options << k("-level:", index)
                << (encoder == QStringLiteral("h264_qsv") ? QString(*level).remove(QLatin1Char('.')) : *level);
    return options;
}

std::optional<qint64> MediaOutputPlan::gpuMaxBitrate(const MediaOutputMapping& mapping) const
{
    if (mapping.input < 0 || mapping.input >= inputs.size())
        return std::nullopt;
    const MediaOutputSource& input = inputs[mapping.input];
    std::optional<qint64> rate = mapping.stream.bitRate;
    if (!rate) {
        // Without a rate of its own, the stream can borrow the whole input's rate, but only when
        // it is the one video there and no audio shares that rate. Cover pictures do not count as
        // video.
        int videos = 0;
        bool audio = false;
        for (const MediaOutputStream& s : input.streams) {
            videos += s.codecType == QStringLiteral("video") && !s.attachedPicture ? 1 : 0;
            audio = audio || s.codecType == QStringLiteral("audio");
        }
        if (videos == 1 && !audio)
            rate = input.bitRate;
    }
    // Up to 2^52 the rate is exact as a double, and neither the factor here nor the doubled buffer
    // size can overflow.
    if (!rate || *rate <= 0 || *rate > (qint64(1) << 52))
        return std::nullopt;
    // Leaves room for 2.5 times the source rate but never less than 1 Mbit/s: 4,000,000 gives
    // 10,000,000, and 300,000 gives 1,000,000 instead of 750,000.
    return std::max<qint64>(1000000, std::llround(double(*rate) * 2.5));
}

QStringList MediaOutputPlan::argumentsWithMetadata(const QString& outputPath) const
{
    QStringList args = arguments(outputPath, std::nullopt, false);
    // The tags come from the first input, as in the embedding run; the
    // streams keep only the titles and languages set here.
    args[args.indexOf(QStringLiteral("-map_metadata")) + 1] = QStringLiteral("0");
    const QList<MediaOutputMapping> media = mediaMappings();
    QStringList metadata;
    for (qsizetype out = 0; out < media.size(); ++out)
        metadata << streamMetadata(out, media[out].stream, container);
    // Inserting before the last item each time keeps the options in order and the output path at
    // the end.
    for (const QString& item : std::as_const(metadata))
        args.insert(args.size() - 1, item);
    return args;
}

QStringList MediaOutputPlan::embeddingArguments(const MediaOutputSource& packaged, const QString& outputPath,
                                                const std::optional<QString>& chapterFile,
                                                const QMap<int, QString>& pictureFiles) const
{
    MediaOutputPlan embedding;
    // The packaged file becomes input 0, so each original input moves up by one, which the
    // mappings below add to their input number.
    embedding.inputs = QList<MediaOutputSource>{packaged} + inputs;
    for (const MediaOutputStream& s : packaged.streams) {
        if (s.isPrimaryMedia())
            embedding.mappings.append({0, s, kCopy});
    }
    QMap<int, QString> carried;
    for (int i = 0; i < mappings.size(); ++i) {
        if (!mappings[i].stream.isOptionalContent())
            continue;
        // The picture is filed under its index in the new plan, so the size has to be read before
        // the mapping is appended.
        if (pictureFiles.contains(i))
            carried.insert(int(embedding.mappings.size()), pictureFiles.value(i));
        embedding.mappings.append({mappings[i].input + 1, mappings[i].stream, mappings[i].codec});
    }
    embedding.expectAudio = expectAudio;
    embedding.container = container;
    embedding.playbackTuple = playbackTuple;
    QStringList args = embedding.arguments(outputPath, std::nullopt, true, carried);
    if (chapterFile) {
        // The chapter file goes in after all other inputs, so its number equals their count: the
        // packaged file and two originals make it input 3. The four items are inserted in reverse
        // at one position and read "-f ffmetadata -i" and the path.
        const qsizetype firstMap = args.indexOf(QStringLiteral("-map"));
        args.insert(firstMap, *chapterFile);
        args.insert(firstMap, QStringLiteral("-i"));
        args.insert(firstMap, QStringLiteral("ffmetadata"));
        args.insert(firstMap, QStringLiteral("-f"));
        args[args.indexOf(QStringLiteral("-map_chapters")) + 1] = QString::number(embedding.inputs.size());
    }
    // Input 0 is the packaged file here, so the global tags are taken from input 1, the plan's
    // first original input.
    args[args.indexOf(QStringLiteral("-map_metadata")) + 1] = QStringLiteral("1");
    QStringList extra;
    QList<bool> used(mappings.size(), false);
    // Pairs each packaged stream with the first unused original of the same type to give it back
    // its title and language. Primary media was appended first, so the loop can stop at the first
    // other stream. A packaged stream without a partner means the file no longer fits the plan.
    for (qsizetype out = 0; out < embedding.mappings.size() && embedding.mappings[out].stream.isPrimaryMedia(); ++out) {
        const QString type = embedding.mappings[out].stream.codecType;
        int found = -1;
        for (int i = 0; i < mappings.size(); ++i) {
            if (!used[i] && mappings[i].stream.isPrimaryMedia() && mappings[i].stream.codecType == type) {
                found = i;
                break;
            }
        }
        if (found < 0)
            throw StateError(QStringLiteral("Base media mapping changed"));
        used[found] = true;
        extra << streamMetadata(out, mappings[found].stream, container);
    }
    // Tags set with -metadata override those copied through -map_metadata.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        extra << QStringLiteral("-metadata") << it.key() + QLatin1Char('=') + it.value();
    for (qsizetype i = 0; i < extra.size(); ++i)
        args.insert(args.size() - 1, extra[i]);
    return args;
}

// Each line that is not empty has to be explained, and at least one has to blame optional content.
// A single unknown line gives false, and so does empty output.
bool MediaOutputPlan::isEmbeddingOnlyFailure(const QString& standardError) const
{
    QList<MediaOutputMapping> optional;
    for (const MediaOutputMapping& m : mappings) {
        if (m.stream.isOptionalContent())
            optional << m;
    }
    const qsizetype mediaCount = mediaMappings().size();
    // Strips the bracketed component names ffmpeg puts before a message, also when there are
    // several in a row.
    static const QRegularExpression prefix(QStringLiteral("^(?:\\[[^\\]\\r\\n]*\\]\\s*)+"));
    static const QRegularExpression noTag(QStringLiteral(
        "^Could not find tag for codec (\\w+) in stream #(\\d+), codec not currently supported in container\\z"));
    static const QRegularExpression subtitle(QStringLiteral("^Subtitle codec (\\w+) is not supported\\z"));
    static const QRegularExpression encoder(QStringLiteral("^Unknown encoder '(\\w+)'\\z"));
    static const QRegularExpression header(QStringLiteral("^Could not write header[^\\r\\n]*: Invalid argument\\z"));
    bool counted = false;
    for (QString line : standardError.split(QLatin1Char('\n'))) {
        line = line.trimmed().remove(prefix).trimmed();
        if (line.isEmpty())
            continue;
        if (const auto m = noTag.match(line); m.hasMatch()) {
            bool ok = false;
            // Optional streams follow the primary media, so with two media streams "#3" is the
            // second optional one. The codec has to match as well, so a complaint about another
            // stream is not mistaken for it.
            const qint64 position = m.captured(2).toLongLong(&ok) - mediaCount;
            if (!ok || position < 0 || position >= optional.size()
                || optional[position].stream.codecName != m.captured(1))
                return false;
            counted = true;
            continue;
        }
        bool counts = false;
        if (const auto m = subtitle.match(line); m.hasMatch()) {
            counts = std::any_of(optional.begin(), optional.end(), [&](const MediaOutputMapping& o) {
                return o.stream.codecType == QStringLiteral("subtitle") && o.stream.codecName == m.captured(1);
            });
        } else if (const auto m = encoder.match(line); m.hasMatch()) {
            // An unknown encoder counts only if an optional stream asked for it; one needed by the
            // media itself ends in false.
            counts = std::any_of(optional.begin(), optional.end(), [&](const MediaOutputMapping& o) {
                return o.codec != kCopy && o.codec == m.captured(1);
            });
        }
        if (counts) {
            counted = true;
            continue;
        }
        // These lines follow from many causes, so they are passed over without counting; on their
        // own they still give false.
        if (header.match(line).hasMatch() || line == QStringLiteral("Conversion failed!"))
            continue;
        return false;
    }
    return counted;
}

} // namespace korvel
