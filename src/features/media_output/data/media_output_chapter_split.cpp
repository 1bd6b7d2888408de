/*
 * Cuts an edited media file into one file per chapter with yt-dlp and returns a bundle that holds
 * the whole file and its chapters. yt-dlp gets a made-up info file that points at the local media,
 * and prints the chapter list it produced into a manifest. That manifest is then compared with the
 * intended chapters, each chapter file is probed against the edited streams, and the folder must
 * hold exactly the files the manifest names. A difference at any of these steps throws, so no
 * partly accepted set is returned.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_helper.h"
#include "features/media_output/data/tool_run_failure.h"
#include "features/media_output/domain/edited_timeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <sys/stat.h>

namespace korvel {
namespace {

// Together with the whole file this makes the 32 media files that the error message speaks of.
constexpr qsizetype kMaxChapters = 31;
constexpr qint64 kMaxManifestBytes = 1'048'576;
// One microsecond, in seconds: room for what chapter times lose on their way through JSON text.
constexpr double kTolerance = 0.000001;

// Used both for the info file and for the later comparison, so a chapter without a title compares
// equal to what yt-dlp reports back.
QString titleOf(const MediaOutputChapter& chapter) {
    return chapter.title.value_or(QStringLiteral("Chapter"));
}

bool near(const Json& value, double expected) {
    return value.is_number() && std::isfinite(value.get<double>()) &&
           std::abs(value.get<double>() - expected) <= kTolerance;
}

// yt-dlp reads its -o values as templates in which a percent sign opens a field; "100% live" has
// to be passed as "100%% live" to stay a plain name.
QString percentsDoubled(QString path) {
    return path.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QByteArray splitInfo(const QString& mediaPath, const MediaSourceBundle& edited,
                     const MediaSubtitleWindow& window) {
    const QString uri = QUrl::fromLocalFile(mediaPath).toString(QUrl::FullyEncoded);
    Json info = Json::object();
    info["id"] = "edited";
    info["title"] = QFileInfo(mediaPath).completeBaseName().toStdString();
    info["ext"] = QFileInfo(mediaPath).suffix().toStdString();
    info["url"] = uri.toStdString();
    info["webpage_url"] = uri.toStdString();
    info["extractor"] = "generic";
    info["extractor_key"] = "Generic";
    // The window is in microseconds and yt-dlp expects seconds: 0 to 90,500,000 gives 90.5.
    info["duration"] = double(window.endUs - window.startUs) / 1'000'000.0;
    Json chapters = Json::array();
    for (const MediaOutputChapter& chapter : edited.chapters()) {
        Json entry = Json::object();
        entry["start_time"] = chapter.start;
        entry["end_time"] = chapter.end;
        entry["title"] = titleOf(chapter).toStdString();
        chapters.push_back(entry);
    }
    info["chapters"] = chapters;
    return QByteArray::fromStdString(info.dump());
}

// `media` is both the file to split and the plain output name, while `chapters` is the folder that
// receives the parts. The ffmpeg path is passed on as its folder.
QStringList splitterArguments(const QString& info, const QString& ffmpeg, const QString& media,
                              const QString& chapters, const QString& manifest) {
    // Config files are ignored so that a user's own settings cannot change the result. Local file
    // URLs must be enabled because the info file holds one. Cuts are not forced to keyframes, so a
    // part may begin before its chapter's start. -copyts, with timestamp shifting disabled, keeps
    // the source's times in each part; splitEditedCollection relies on them to find where a part
    // really starts. A part is named like "chapter-001 - Intro.mp4".
    return {QStringLiteral("--ignore-config"),
            QStringLiteral("--no-cache-dir"),
            QStringLiteral("--enable-file-urls"),
            QStringLiteral("--no-simulate"),
            QStringLiteral("--no-overwrites"),
            QStringLiteral("--fixup"),
            QStringLiteral("never"),
            QStringLiteral("--load-info-json"),
            info,
            QStringLiteral("--ffmpeg-location"),
            QFileInfo(ffmpeg).absolutePath(),
            QStringLiteral("--split-chapters"),
            QStringLiteral("--no-force-keyframes-at-cuts"),
            QStringLiteral("--postprocessor-args"),
            QStringLiteral("SplitChapters+ffmpeg_i:-copyts"),
            QStringLiteral("--postprocessor-args"),
            QStringLiteral("SplitChapters+ffmpeg_o:-avoid_negative_ts disabled"),
            QStringLiteral("-o"),
            percentsDoubled(media),
            QStringLiteral("-o"),
            QStringLiteral("chapter:") + percentsDoubled(chapters) +
                QStringLiteral("/chapter-%(section_number)03d - %(section_title)s.%(ext)s"),
            QStringLiteral("--print-to-file"),
            QStringLiteral("after_move:%(chapters)j"),
            manifest};
}

// The last line of yt-dlp's printed chapter list, checked for its size.
Json readManifest(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > kMaxManifestBytes ||
        !file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Local chapter manifest is missing or too large"));
    // The read is bounded too, in case the file grew after its size was checked. Output that ends
    // in a newline leaves an empty last piece, which is dropped before the last line is taken.
    QList<QByteArray> lines = file.read(kMaxManifestBytes + 1).split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        throw StateError(QStringLiteral("Local chapter manifest is empty"));
    const Json list = parseJsonLenient(lines.last());
    if (list.is_discarded() || !list.is_array())
        throw StateError(QStringLiteral("Local chapter set differs from edited metadata"));
    return list;
}

// Tells whether the manifest opens with one extra section for the time before the first chapter.
// With chapters starting at 5 s and 60 s, three entries of which the first runs from 0 to 5 give
// 1; anything else gives 0. `chapters` must not be empty, which the caller sees to.
int leadingSections(const Json& manifest, const QList<MediaOutputChapter>& chapters) {
    if (manifest.size() != size_t(chapters.size()) + 1 || !manifest[0].is_object() ||
        chapters.first().start <= 0)
        return 0;
    const Json& first = manifest[0];
    return first.contains("start_time") && first.contains("end_time") && near(first["start_time"], 0) &&
                   near(first["end_time"], chapters.first().start)
               ? 1
               : 0;
}

// A chapter file yt-dlp reports: absolute, a plain file right inside the
// chapters folder, reached through no link and named once.
QString acceptedPath(const Json& entry, const QString& folder, QSet<QString>& accepted) {
    if (!entry.is_object() || !entry.contains("filepath") || !entry["filepath"].is_string())
        throw StateError(QStringLiteral("Local chapter output is missing"));
    const QString raw = jsonString(entry["filepath"]);
    // Cleaning resolves "..", so a path that climbs out of the folder loses the prefix tested
    // below. The slash in that prefix keeps a sibling such as "chapters-2" from passing.
    const QString path = QDir::cleanPath(raw);
    struct stat st {};
    // lstat looks at the entry itself, so a link in the file's place is no regular file. A link
    // higher up shows as a canonical path that differs from `path`; `folder` must therefore be
    // canonical already.
    const bool plain = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (!QDir::isAbsolutePath(raw) || !path.startsWith(folder + QLatin1Char('/')) ||
        accepted.contains(path) || !plain || QFileInfo(path).canonicalFilePath() != path)
        throw StateError(QStringLiteral("Invalid local chapter output"));
    accepted.insert(path);
    return path;
}

// None for other codec types. The caller dereferences the result, so only video and audio streams
// may reach it there.
std::optional<MediaTrackType> trackTypeOf(const QString& codecType) {
    if (codecType == QStringLiteral("video"))
        return MediaTrackType::video;
    if (codecType == QStringLiteral("audio"))
        return MediaTrackType::audio;
    return std::nullopt;
}

// Compares what a stream copy leaves unchanged; index and language are not part of it.
bool sameMedia(const MediaOutputStream& a, const MediaOutputStream& b) {
    return a.codecName == b.codecName && a.width == b.width && a.height == b.height &&
           a.channels == b.channels && a.sampleRate == b.sampleRate;
}

} // namespace

// `self` keeps the service alive while the process runs, even if the last outside owner lets go.
QCoro::Task<ProcessResult> MediaOutputService::runChapterSplitter(QStringList arguments) {
    auto self = shared_from_this();
    if (!m_options.ytdlp)
        throw StateError(QStringLiteral("Local chapter splitter is unavailable"));
    co_return co_await runStoppable(*m_options.ytdlp, arguments, m_options.processTimeout);
}

// The arguments are taken by value, so they live in the coroutine's frame and references into
// them, such as `chapters`, stay valid across each co_await. `origin` is the time, in seconds,
// that counts as zero in the edited file. The first asset of `edited` must be the media to split.
QCoro::Task<MediaSourceBundle>
MediaOutputService::splitEditedCollection(MediaSourceBundle edited, QString workspace, QString scratch,
                                          MediaSubtitleWindow contentWindow,
                                          QList<MediaOutputStream> editedStreams, double origin) {
    const QList<MediaOutputChapter>& chapters = edited.chapters();
    if (chapters.size() > kMaxChapters)
        throw StateError(QStringLiteral("Chapter handoff exceeds 32 media files"));
    MediaSourceBundle::Options options;
    options.subtitleWindows = edited.subtitleWindows();
    // Without chapters nothing is run; the same assets and tracks are just given the independent
    // layout.
    if (chapters.isEmpty())
        co_return MediaSourceBundle(edited.assets(), MediaSourceLayout::independent, edited.request(),
                                    edited.tags(), edited.tracks(), options);

    // Resolved because the chapter paths are canonical as well; relativeFilePath below needs both
    // in the same form to give a name inside the workspace.
    const QDir root(QFileInfo(workspace).canonicalFilePath());
    const QString mediaPath = root.filePath(edited.assets().first().name);
    const QString folder = QDir(scratch).filePath(QStringLiteral("chapters"));
    QDir().mkpath(folder);
    const QString info = QDir(scratch).filePath(QStringLiteral("split-info.json"));
    const QString manifestPath = QDir(scratch).filePath(QStringLiteral("split-files.ndjson"));
    DurableWriteOptions once;
    once.replaceExisting = false;
    writeFileDurably(info, splitInfo(mediaPath, edited, contentWindow), once);
    const ProcessResult result =
        co_await runChapterSplitter(splitterArguments(info, m_ffmpegPath, mediaPath, folder, manifestPath));
    // Asked before the exit code is looked at, so that a cancelled run ends as a cancellation and
    // not as a failed split.
    checkCancellation();
    if (result.exitCode != 0)
        throw ToolRunFailure::of(QStringLiteral("Local chapter splitting failed"), result);

    const Json manifest = readManifest(manifestPath);
    const int lead = leadingSections(manifest, chapters);
    // Four entries for three chapters pass only if the first is the leading section; otherwise
    // `lead` is 0 and the counts differ.
    if (manifest.size() != size_t(chapters.size() + lead))
        throw StateError(QStringLiteral("Local chapter set differs from edited metadata"));
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    QSet<QString> accepted;
    QList<MediaSourceAsset> chapterAssets;
    QList<MediaSelectedTrack> tracks = edited.tracks();
    for (size_t i = 0; i < manifest.size(); ++i) {
        const Json& entry = manifest[i];
        // The leading section is checked and noted in `accepted` before it is skipped. Its file
        // lies in the folder too, and the listing at the end would otherwise count it as a
        // stranger.
        const QString path = acceptedPath(entry, canonicalFolder, accepted);
        if (int(i) < lead)
            continue;
        // With a leading section, entry 1 belongs to chapter 0.
        const MediaOutputChapter& chapter = chapters[qsizetype(i) - lead];
        if (!entry.contains("start_time") || !entry.contains("end_time") ||
            !near(entry["start_time"], chapter.start) || !near(entry["end_time"], chapter.end) ||
            !entry.contains("title") || jsonString(entry["title"]) != titleOf(chapter))
            throw StateError(QStringLiteral("Local chapter timeline differs from frozen intent"));
        const MediaOutputSource probed = co_await probe(path);
        QList<MediaOutputStream> primary;
        for (const MediaOutputStream& stream : probed.streams) {
            if (stream.isPrimaryMedia())
                primary << stream;
        }
        if (primary.size() != edited.tracks().size())
            throw StateError(QStringLiteral("Local chapter is missing selected media"));
        // Streams are compared by position, so their order has to be that of the edited tracks.
        // value() gives a default stream where `editedStreams` is shorter, not a read past its
        // end.
        for (qsizetype k = 0; k < primary.size(); ++k) {
            if (primary[k].codecType != toString(edited.tracks()[k].type))
                throw StateError(QStringLiteral("Local chapter is missing selected media"));
            if (!sameMedia(primary[k], editedStreams.value(k)))
                throw StateError(QStringLiteral("Local chapter changed selected media"));
        }
        const QString name = root.relativeFilePath(path);
        chapterAssets << MediaSourceAsset(QFileInfo(path).size(), name, MediaAssetRole::media,
                                          probed.duration);
        for (const MediaOutputStream& stream : primary) {
            const QString identity =
                name + QLatin1Char(':') + stream.codecType + QLatin1Char(':') + QString::number(stream.index);
            tracks << MediaSelectedTrack{name, stream.index, *trackTypeOf(stream.codecType), identity,
                                         stream.language};
        }
        // The window starts where the part really starts, not at the chapter's mark: with an
        // origin of 1.4 s and a part beginning at 61.4 s, `from` is 60,000,000, even if the
        // chapter is marked at 61 s. A start before the origin becomes 0. A window that is empty
        // or ends after the content is left out, and the chapter then has none.
        if (!edited.subtitleWindows().empty() && probed.startTime && std::isfinite(*probed.startTime)) {
            const qint64 from = std::max<qint64>(toMicroseconds(*probed.startTime - origin), 0);
            const qint64 to = contentWindow.startUs + toMicroseconds(chapter.end);
            if (from < to && to <= contentWindow.endUs)
                options.subtitleWindows.emplace(name, MediaSubtitleWindow(from, to));
        }
    }
    // Hidden entries and folders are listed as well. Equal counts, with each listed path accepted,
    // make the two sets equal; a part in a subfolder fails here because the listing shows the
    // subfolder instead.
    const QFileInfoList listed =
        QDir(canonicalFolder)
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool same = listed.size() == accepted.size();
    for (const QFileInfo& file : listed)
        same = same && accepted.contains(QDir::cleanPath(file.absoluteFilePath()));
    if (!same)
        throw StateError(QStringLiteral("Local chapter files differ from the manifest"));

    // The whole file stays first, its chapters follow, and the other assets come last.
    QList<MediaSourceAsset> assets{edited.assets().first()};
    assets << chapterAssets << edited.assets().mid(1);
    options.chapters = chapters;
    co_return MediaSourceBundle(assets, MediaSourceLayout::independent, edited.request(), edited.tags(),
                                tracks, options);
}

} // namespace korvel
