/*
 * Reads the technical facts of one media file and caches them in a database table. read looks at
 * the file on a worker, compares path, size and modification time with the stored row, and answers
 * from that row when all three agree. Otherwise it runs ffprobe, turns the JSON into facts with
 * parseProbe, replaces the row and returns the facts. A failed probe becomes an entry with an
 * error text instead of an exception. The small helpers above parseProbe turn missing or malformed
 * values into "no value", so that one bad field does not spoil the others.
 */
#include "features/library/data/library_media_metadata.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/utils/files/worker.h"
#include "core/utils/json.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace korvel {

namespace {

const QString kMetadataTable = QStringLiteral("library_media_metadata");

// What the disk says about the file at one moment. Path key, size and modification time together
// decide whether a stored row still fits; exists is not stored.
struct FileState {
    bool exists = false;
    QString pathKey;
    qint64 size = 0;
    qint64 modifiedMillis = 0;
};

// Lets LibraryMediaItem classify a made-up filename, so that the rules for extensions stay in one
// place. What is neither audio nor image counts as video, an unknown extension included.
QString mediaTypeOf(const QString& extension)
{
    LibraryMediaItem probe;
    probe.filename = QStringLiteral("x") + extension;
    if (probe.isAudio())
        return QStringLiteral("Audio");
    if (probe.isImage())
        return QStringLiteral("Image");
    return QStringLiteral("Video");
}

// Only the identity, the media type, the error and the time are filled; the measured fields keep
// their defaults.
LibraryMediaMetadata errorEntry(const QString& mediaItemId, const QString& extension, const QString& error,
                                const QDateTime& at)
{
    LibraryMediaMetadata out;
    out.mediaItemId = mediaItemId;
    out.mediaType = mediaTypeOf(extension);
    out.probeError = error;
    out.probedAt = at;
    return out;
}

// ffprobe writes some integers as JSON numbers (width: 1920) and others as strings (bit_rate:
// "128000"), so both forms are taken. A fractional number or a text such as "N/A" gives no value.
std::optional<qint64> integerOf(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_string())
        return std::nullopt;
    bool ok = false;
    const qint64 parsed = toQString(value.get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

std::optional<double> realOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// An empty result stands for a missing key, a value of another type and an empty string alike.
// Numbers come back as text, so realOf can read a field whichever way it was written. The key is
// tested first because indexing a const object with an absent key is not allowed.
QString textOf(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        return {};
    const Json& value = object[key];
    if (value.is_string())
        return toQString(value.get<std::string>()).trimmed();
    if (value.is_number())
        return toQString(value.dump());
    return {};
}

// Rates come as fractions: "30000/1001" gives about 29.97, and a plain "25" is read as it is.
// "0/0", which ffprobe writes for an unknown rate, gives no value instead of a division by zero.
std::optional<double> frameRateOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return realOf(text);
    const std::optional<double> top = realOf(parts.at(0));
    const std::optional<double> bottom = realOf(parts.at(1));
    if (!top || !bottom || *bottom == 0)
        return std::nullopt;
    return *top / *bottom;
}

// Carries no data: read catches it along with every other exception and makes the same error entry
// of them.
struct Unreadable {};

// Throws Unreadable when the output is no JSON object or the duration is not finite; other gaps
// just leave their field unset.
LibraryMediaMetadata parseProbe(const QString& output, const QString& mediaItemId, const QString& extension,
                                const QDateTime& at)
{
    const Json json = parseJsonLenient(output.toUtf8());
    if (!json.is_object())
        throw Unreadable{};
    // Null means "none found yet", so the first stream of each type wins and later ones, such as a
    // second audio track, are ignored.
    Json video;
    Json audio;
    if (json.contains("streams") && json["streams"].is_array())
        for (const Json& stream : json["streams"]) {
            if (!stream.is_object())
                continue;
            const QString type = textOf(stream, "codec_type");
            if (type == QLatin1String("video") && video.is_null())
                video = stream;
            if (type == QLatin1String("audio") && audio.is_null())
                audio = stream;
        }
    const Json format = json.contains("format") && json["format"].is_object() ? json["format"] : Json::object();
    LibraryMediaMetadata out;
    out.mediaItemId = mediaItemId;
    out.mediaType = mediaTypeOf(extension);
    out.probedAt = at;
    if (const std::optional<double> duration = realOf(textOf(format, "duration"))) {
        // llround has no defined result for infinity or NaN, so such a duration rejects the whole
        // output. A normal one goes from seconds to rounded milliseconds: "12.3456" becomes 12346.
        if (!std::isfinite(*duration))
            throw Unreadable{};
        out.durationMillis = qint64(std::llround(*duration * 1000));
    }
    const QString formatName = textOf(format, "format_name");
    out.container = LibraryMediaMetadataService::containerLabel(
        formatName.isEmpty() ? std::nullopt : std::optional(formatName), extension);
    const bool picture = out.mediaType == QLatin1String("Image");
    if (video.is_object()) {
        if (video.contains("width"))
            out.width = integerOf(video["width"]);
        if (video.contains("height"))
            out.height = integerOf(video["height"]);
        // A still picture has no rate; ffprobe reports its image2 default.
        if (!picture)
            out.frameRate = frameRateOf(textOf(video, "r_frame_rate"));
        const QString codec = textOf(video, "codec_name");
        if (!codec.isEmpty())
            out.videoCodec = codec;
    }
    // An image has no running time, even if the format section named a duration.
    if (picture)
        out.durationMillis.reset();
    if (audio.is_object()) {
        const QString codec = textOf(audio, "codec_name");
        if (!codec.isEmpty())
            out.audioCodec = codec;
    }
    // This is the rate of the whole file, taken from the format section and not from a single
    // stream.
    if (format.contains("bit_rate"))
        out.bitrate = integerOf(format["bit_rate"]);
    return out;
}

LibraryMediaMetadata fromRow(const TableRow& row, const QString& extension)
{
    LibraryMediaMetadata out;
    out.mediaItemId = row.text(QStringLiteral("media_item_id"));
    out.mediaType = row.text(QStringLiteral("media_type"));
    // The stored value is already a label, and passing it through again does not change it: "MKV"
    // is lowered to "mkv" and comes out as "MKV".
    out.container = LibraryMediaMetadataService::containerLabel(row.optText(QStringLiteral("container")), extension);
    out.width = row.optInteger(QStringLiteral("width"));
    out.height = row.optInteger(QStringLiteral("height"));
    out.durationMillis = row.optInteger(QStringLiteral("duration_millis"));
    // A null column has to stay "no rate"; toReal alone would make 0 of it.
    out.frameRate = row.value(QStringLiteral("frame_rate")).isNull()
                        ? std::nullopt
                        : std::optional(row.value(QStringLiteral("frame_rate")).toReal());
    out.videoCodec = row.optText(QStringLiteral("video_codec"));
    out.audioCodec = row.optText(QStringLiteral("audio_codec"));
    out.bitrate = row.optInteger(QStringLiteral("bitrate"));
    out.probeError = row.optText(QStringLiteral("probe_error"));
    out.probedAt = row.dateTime(QStringLiteral("probed_at"));
    return out;
}

// Removing and inserting in one transaction leaves a single row per media item, and a failure
// between the two keeps the old row.
void storeRow(DatabaseSession& s, const LibraryMediaMetadata& facts, const FileState& file)
{
    Companion row(AppSchema::table(kMetadataTable));
    row.set(QStringLiteral("media_item_id"), facts.mediaItemId)
        .set(QStringLiteral("normalized_path"), file.pathKey)
        .set(QStringLiteral("size_bytes"), file.size)
        .set(QStringLiteral("modified_millis"), file.modifiedMillis)
        .set(QStringLiteral("media_type"), facts.mediaType)
        .set(QStringLiteral("container"), facts.container)
        .set(QStringLiteral("width"), facts.width)
        .set(QStringLiteral("height"), facts.height)
        .set(QStringLiteral("duration_millis"), facts.durationMillis)
        .set(QStringLiteral("frame_rate"), facts.frameRate)
        .set(QStringLiteral("video_codec"), facts.videoCodec)
        .set(QStringLiteral("audio_codec"), facts.audioCodec)
        .set(QStringLiteral("bitrate"), facts.bitrate)
        .set(QStringLiteral("probe_error"), facts.probeError)
        .set(QStringLiteral("probed_at"), facts.probedAt);
    s.transaction([&] {
        s.remove(kMetadataTable, QStringLiteral("media_item_id = ?1"), {facts.mediaItemId});
        s.insert(row);
    });
}

} // namespace

LibraryMediaMetadataService::LibraryMediaMetadataService(std::shared_ptr<AppDatabase> database, FfmpegPath ffmpegPath,
                                                         Run run)
    : m_database(std::move(database))
    , m_ffmpegPath(std::move(ffmpegPath))
    , m_run(run ? std::move(run)
                : Run([](QString executable, QStringList arguments, std::chrono::milliseconds limit) {
                      return ProcessHelper::runDirectWithTimeout(std::move(executable), std::move(arguments), limit);
                  }))
{
}

// Chooses one short label from ffprobe's comma-separated format names, with the extension as the
// tie-breaker. "mov,mp4,m4a,3gp,3g2,mj2" with ".mov" gives "MOV", and with an unrelated extension
// "MP4". "matroska,webm" gives "WebM" for ".webm" but "MKV" for ".mkv", because "mkv" is not among
// the names and the first one is used.
std::optional<QString> LibraryMediaMetadataService::containerLabel(const std::optional<QString>& formatName,
                                                                   const QString& extension)
{
    if (!formatName || formatName->trimmed().isEmpty())
        return std::nullopt;
    QStringList names;
    for (const QString& name : formatName->trimmed().toLower().split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    if (names.isEmpty())
        return std::nullopt;
    const QString first = names.first();
    QString ext = extension.toLower();
    if (ext.startsWith(QLatin1Char('.')))
        ext = ext.mid(1);
    // These names tell how the picture was read, not what it is, so the extension is believed:
    // "image2" with ".jpg" gives "JPG".
    const bool stillPictures = first == QLatin1String("image2") || first.endsWith(QLatin1String("_pipe"));
    if (ext.isEmpty() || (!names.contains(ext) && !stillPictures)) {
        // These three extensions are missing from ffprobe's list for the MP4 family but are kept
        // as the more exact label: ".m4v" gives "M4V".
        if (names.contains(QStringLiteral("mp4")))
            ext = (ext == QLatin1String("m4v") || ext == QLatin1String("m4b") || ext == QLatin1String("f4v"))
                      ? ext
                      : QStringLiteral("mp4");
        else
            ext = first;
    }
    if (ext == QLatin1String("matroska"))
        return QStringLiteral("MKV");
    if (ext == QLatin1String("webm"))
        return QStringLiteral("WebM");
    if (ext == QLatin1String("mpegts"))
        return QStringLiteral("TS");
    return ext.toUpper();
}

QCoro::Task<LibraryMediaMetadata> LibraryMediaMetadataService::read(LibraryMediaItem item) const
{
    // The service may go while a probe runs: the read keeps what it uses.
    const std::shared_ptr<AppDatabase> db = m_database;
    const FfmpegPath ffmpegPath = m_ffmpegPath;
    const Run run = m_run;
    const QString file = QDir(item.path).filePath(item.filename);
    const QString extension = item.fileExtension();
    // Captures only the path by value, because it runs on a worker thread where the disk access
    // cannot hold up the caller.
    auto look = [file] {
        const QFileInfo info(file);
        FileState state;
        state.exists = info.isFile();
        state.pathKey = LibraryPathPolicy::canonical(file);
        state.size = info.size();
        state.modifiedMillis = info.lastModified().toMSecsSinceEpoch();
        return state;
    };
    auto looking = runOnWorker(std::move(look));
    const FileState state = co_await std::move(looking);
    auto clock = db->run([](DatabaseSession& s) { return s.now(); });
    const QDateTime now = co_await std::move(clock);
    // Returned without being stored: a file that is not there has no size or time to compare with
    // later.
    if (!state.exists)
        co_return errorEntry(item.id, extension, QStringLiteral("File is unavailable"), now);
    auto reading = db->run([id = item.id](DatabaseSession& s) {
        return s.singleRow(kMetadataTable, QStringLiteral("media_item_id = ?1"), {id});
    });
    const std::optional<TableRow> cached = co_await std::move(reading);
    // All three must match. A file that was renamed, resized or written again is probed anew, and
    // its old row is replaced below.
    if (cached && cached->text(QStringLiteral("normalized_path")) == state.pathKey &&
        cached->integer(QStringLiteral("size_bytes")) == state.size &&
        cached->integer(QStringLiteral("modified_millis")) == state.modifiedMillis)
        co_return fromRow(*cached, extension);

    auto locating = ffmpegPath();
    const std::optional<QString> ffmpeg = co_await std::move(locating);
    // The tool is expected in the folder of ffmpeg, under the fixed name "ffprobe".
    const QString ffprobe = ffmpeg ? QFileInfo(*ffmpeg).dir().filePath(QStringLiteral("ffprobe")) : QString();
    LibraryMediaMetadata facts;
    if (!ffmpeg || !QFileInfo(ffprobe).isFile()) {
        facts = errorEntry(item.id, extension, QStringLiteral("Media metadata tool is unavailable"), now);
    } else {
        auto probing = run(ffprobe,
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                              QStringLiteral("format=format_name,duration,bit_rate:stream=codec_type,codec_name,width,"
                                             "height,r_frame_rate"),
                              QStringLiteral("-of"), QStringLiteral("json"), file},
                             kProbeLimit);
        // Holds a thrown error as a value, so that a failed start or a timeout ends in an error
        // entry like a bad exit code does.
        auto probeCaught = caught(std::move(probing));
        const Caught<ProcessResult> probed = co_await std::move(probeCaught);
        try {
            if (probed.isFailure() || probed.dataOrThrow().exitCode != 0)
                throw Unreadable{};
            facts = parseProbe(probed.dataOrThrow().stdoutText, item.id, extension, now);
        } catch (...) {
            facts = errorEntry(item.id, extension, QStringLiteral("Could not read media metadata"), now);
        }
    }
    // The state was taken before the probe. If the file changes while ffprobe runs, the row
    // carries the old size or time, and the next read sees the difference and probes again.
    auto storing = db->run([facts, state](DatabaseSession& s) { storeRow(s, facts, state); });
    co_await std::move(storing);
    co_return facts;
}

} // namespace korvel
