/*
 * Turns a file on disk into a verdict: valid, a warning, or fatal with an error code. Media files
 * go through an ffprobe run whose JSON is checked for streams and duration, and a file that passes
 * is then measured by a second run over its tail; audio files also have their first bytes compared
 * with known signatures. When ffprobe is absent, times out or gives unusable JSON, the local check
 * answers valid. The service must be owned by a shared_ptr, since its coroutines hold a reference
 * to it while they wait.
 */
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/ffmpeg_location.h"
#include "features/download_runtime/domain/runtime/run_settings.h"

#include "core/utils/files/file_utils.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "core/utils/bounded_json.h"
#include "features/media_output/domain/playable_length.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <nlohmann/json.hpp>

namespace korvel {

using Json = nlohmann::ordered_json;

namespace FileIntegrityVerdicts {

namespace {
// Leaves discardOutput at false, so a file failed this way is kept beside the failure.
FileIntegrityResult fatal(const char* reason, DownloadErrorCode code)
{
    return {false, true, QString::fromUtf8(reason), code};
}
// Carries neither the fatal flag nor an error code, so a warning alone does not fail the download.
FileIntegrityResult warning(QString reason)
{
    return {false, false, std::move(reason), std::nullopt};
}
} // namespace

FileIntegrityResult missing() { return fatal("File does not exist", DownloadErrorCode::pathNotFound); }
FileIntegrityResult empty() { return fatal("File is empty (0 bytes)", DownloadErrorCode::ffmpegError); }
FileIntegrityResult tooShort()
{
    return fatal("Downloaded video is incomplete (truncated — playable length too short). The source may have been "
                 "rate-limited mid-download; retry.",
                 DownloadErrorCode::ffmpegError);
}
FileIntegrityResult tooSmall()
{
    return fatal("Downloaded video is incomplete (truncated — file too small to be a real video). The source may "
                 "have been rate-limited mid-download; retry.",
                 DownloadErrorCode::ffmpegError);
}
// verifyFileAgainstSource recognises this verdict by the words "no audio" in its reason. Rewording
// the text without them would stop the source from being asked, and video-only sources would then
// fail.
FileIntegrityResult noAudio()
{
    return fatal("Downloaded video has no audio. This usually happens when the requested container cannot hold the "
                 "source audio codec — try switching to MKV in settings, or pick a 1080p quality.",
                 DownloadErrorCode::ffmpegError);
}
FileIntegrityResult noVideo()
{
    return fatal("Downloaded video file has no video stream", DownloadErrorCode::ffmpegError);
}
FileIntegrityResult corrupt()
{
    return fatal("Downloaded media is corrupt (FFprobe rejected invalid data). The file has been kept for "
                 "inspection. Retry the download.",
                 DownloadErrorCode::ffmpegError);
}
FileIntegrityResult undetermined()
{
    return warning(QStringLiteral("Media integrity could not be determined (FFprobe unavailable or unsupported)"));
}
FileIntegrityResult headerUnreadable() { return warning(QStringLiteral("Audio file header is unreadable")); }
FileIntegrityResult badM4aHeader() { return warning(QStringLiteral("Audio file header invalid (not a valid M4A)")); }
FileIntegrityResult badAudioHeader(const QString& extension)
{
    return warning(QStringLiteral("Audio file header invalid (not a valid ") + extension + QStringLiteral(" file)"));
}
// The one verdict here that sets discardOutput, the last field: the caller removes the file
// instead of keeping it.
FileIntegrityResult damaged(QString reason)
{
    return {false, true, std::move(reason), DownloadErrorCode::ffmpegError, true};
}

} // namespace FileIntegrityVerdicts

namespace {

namespace V = FileIntegrityVerdicts;

// The error code in ffprobe's JSON that classifyProbeFailure takes as proof of a corrupt file; any
// other code leaves the verdict undetermined.
constexpr int kInvalidDataCode = -1094995529;
constexpr qint64 kMinimumUnmeasuredVideoBytes = 51'200;

// The parameters are taken by value so that the coroutine frame owns them while the process runs;
// references could dangle once the caller moves on.
QCoro::Task<FileIntegrityService::ProbeOutput> runLocalProbe(QString executable, QStringList arguments,
                                                             std::chrono::milliseconds timeout)
{
    auto run = ProcessHelper::runDirectWithTimeout(std::move(executable), std::move(arguments), timeout);
    const ProcessResult result = co_await std::move(run);
    co_return FileIntegrityService::ProbeOutput{result.exitCode, result.stdoutText};
}

// Gives none for anything but a JSON object, so callers may look up keys in the result: nlohmann's
// value() throws when called on an array or a scalar.
std::optional<Json> parseObject(const QString& text)
{
    Json json = parseJsonLenient(text.toUtf8(), kToolOutputJsonLimits);
    if (json.is_object())
        return json;
    return std::nullopt;
}

std::optional<double> formatDuration(const Json& root)
{
    // The contains() test has to come first, because operator[] on a const object must not be
    // given an absent key.
    if (!root.contains("format") || !root["format"].is_object())
        return std::nullopt;
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the function.
    const Json& duration = root["format"].value("duration", Json());
    QString text;
    if (duration.is_string())
        text = QString::fromStdString(duration.get<std::string>()).trimmed();
    else if (duration.is_number())
        return duration.get<double>();
    // None means "not measurable", which is different from zero: parseStreamsAndValidate then
    // judges the file by its size. So "12.5" gives 12.5, while "N/A", blank text or an absent
    // field gives none.
    if (text.isEmpty() || text == QLatin1String("N/A"))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> realField(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const Json& value = object.value(key, Json());
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    bool ok = false;
    const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// What the container declares, when its own header tells a length.
std::optional<PlayableLength::Declared> declaredOf(const Json& root)
{
    // The root must be an object here, which parseObject ensures. A format that is absent or no
    // object yields none for both name and duration, and so no declared length.
    const Json& format = root.value("format", Json());
    const Json& name = format.is_object() ? format.value("format_name", Json()) : Json();
    const auto duration = realField(format, "duration");
    if (!name.is_string() || !PlayableLength::declaresLength(QString::fromStdString(name.get<std::string>()))
        || !duration || *duration <= 0)
        return std::nullopt;
    // An absent start time counts as 0, but an absent or non-positive duration has already ended
    // the function.
    return PlayableLength::Declared{realField(format, "start_time").value_or(0.0), *duration};
}

// Where the longest audio or video stream ends, when the probe tells it.
std::optional<double> longestStreamEnd(const Json& root)
{
    std::optional<double> longest;
    const Json& streams = root.value("streams", Json());
    if (!streams.is_array())
        return std::nullopt;
    for (const auto& stream : streams) {
        const Json& type = stream.is_object() ? stream.value("codec_type", Json()) : Json();
        const auto duration = realField(stream, "duration");
        // Skips subtitle and data streams, and streams that state no duration. If nothing is left,
        // the result is none and not 0.
        if ((type != "video" && type != "audio") || !duration)
            continue;
        // A stream ends at its start plus its duration. With video from 0 lasting 10 s and audio
        // from 0.5 lasting 9.8 s, the ends are 10 and 10.3, so the result is 10.3.
        const double end = realField(stream, "start_time").value_or(0.0) + *duration;
        longest = longest ? std::max(*longest, end) : end;
    }
    return longest;
}

// A failed probe does not by itself condemn the file. Only the invalid-data code is fatal; a
// crash, an unsupported option or output without an error object gives the undetermined warning.
FileIntegrityResult classifyProbeFailure(const QString& output)
{
    const auto root = parseObject(output);
    if (root && root->contains("error") && (*root)["error"].is_object()) {
        const Json& code = (*root)["error"].value("code", Json());
        if (code.is_number_integer() && code.get<qint64>() == kInvalidDataCode)
            return V::corrupt();
    }
    return V::undetermined();
}

std::optional<bool> parseAudioPresence(const QString& output)
{
    const auto root = parseObject(output.trimmed());
    // An empty stream list gives none, not false: a probe that saw no streams has not shown that
    // the source is silent.
    if (!root || !root->contains("streams") || !(*root)["streams"].is_array() || (*root)["streams"].empty())
        return std::nullopt;
    for (const auto& stream : (*root)["streams"])
        if (stream.is_object() && stream.value("codec_type", Json()) == "audio")
            return true;
    return false;
}

// One extension with the openings accepted for it; matching a single prefix is enough.
struct Signature {
    const char* extension;
    std::vector<QByteArray> prefixes;
};

const std::vector<Signature>& audioSignatures()
{
    // Built once, on the first call. Extensions are written in lower case with their dot, the form
    // lowerExtension returns. M4A is absent because its mark does not sit at the start of the file
    // and is tested separately.
    static const std::vector<Signature> table{
        {".mp3", {"\x49\x44\x33", "\xFF\xFB", "\xFF\xF3", "\xFF\xF2", "\xFF\xFA"}},
        {".wav", {"\x52\x49\x46\x46"}},
        {".flac", {"\x66\x4C\x61\x43"}},
        {".ogg", {"\x4F\x67\x67\x53"}},
        {".aac", {"\xFF\xF1", "\xFF\xF9", "\xFF\xF0", "\xFF\xF8"}},
        {".wma", {QByteArray("\x30\x26\xB2\x75", 4)}},
    };
    return table;
}

// Takes what follows the last dot, so "Song.Live.MP3" gives ".mp3". A name without a suffix gives
// an empty string, which matches no signature row.
QString lowerExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

// Without a runner the service starts real processes through runLocalProbe, so m_runner can be
// called without a check. The log stays optional and is tested in log() instead.
FileIntegrityService::FileIntegrityService(std::shared_ptr<const FfmpegLocation> ffmpeg,
                                           std::shared_ptr<const RunSettings> settings, RuntimeLog log,
                                           ProbeRunner runner)
    : m_ffmpeg(requiredPort(std::move(ffmpeg), "FileIntegrityService", "ffmpeg location"))
    , m_settings(requiredPort(std::move(settings), "FileIntegrityService", "run settings"))
    , m_log(std::move(log))
    , m_runner(runner ? std::move(runner) : ProbeRunner(runLocalProbe))
{
}

void FileIntegrityService::log(LogLevel level, const QString& line) const
{
    // Calling an empty std::function throws, so a service built without a log must stop here.
    if (m_log)
        m_log(level, line);
}

std::optional<QString> FileIntegrityService::ffprobePath() const
{
    const auto ffmpeg = m_ffmpeg->ffmpegPath();
    if (!ffmpeg || ffmpeg->isEmpty())
        return std::nullopt;
    // The pattern is anchored to the end, so a folder named ffmpeg stays as it is:
    // /opt/ffmpeg/bin/ffmpeg becomes /opt/ffmpeg/bin/ffprobe.
    static const QRegularExpression toolName(QStringLiteral("ffmpeg(\\.exe)?$"));
    QString probe = *ffmpeg;
    probe.replace(toolName, ffmpeg->endsWith(QLatin1String(".exe")) ? QStringLiteral("ffprobe.exe")
                                                                     : QStringLiteral("ffprobe"));
    if (!QFileInfo(probe).isFile())
        return std::nullopt;
    return probe;
}

QCoro::Task<FileIntegrityResult> FileIntegrityService::verifyFile(QString path, bool requireAudio,
                                                                  bool requireVideoStream,
                                                                  std::optional<double> sourceSeconds)
{
    // Keeps the service alive until this coroutine finishes, even if the caller lets go of it
    // during a wait. The other coroutines here do the same for their own waits.
    const auto self = shared_from_this();
    const QFileInfo info(path);
    // A directory is reported as missing too, since isFile() is false for it.
    if (!info.isFile())
        co_return V::missing();
    if (info.size() == 0)
        co_return V::empty();
    if (FileUtils::isVideoFile(path)) {
        auto check = verifyMediaContainer(path, info.size(), requireAudio, requireVideoStream, sourceSeconds);
        co_return co_await std::move(check);
    }
    if (!FileUtils::isAudioFile(path))
        co_return FileIntegrityResult::valid();
    // Both checks run for audio, and the more serious result wins: a fatal container verdict
    // first, then a header warning, then whatever the container check said. A bad header with an
    // undetermined container therefore reports the header.
    const FileIntegrityResult header = verifyAudioMagicBytes(path);
    // Passes false for both requirements because an audio file needs no video stream. A file whose
    // streams are neither audio nor video still fails.
    auto check = verifyMediaContainer(path, info.size(), false, false, sourceSeconds);
    const FileIntegrityResult container = co_await std::move(check);
    if (!container.isFatal && !header.isValid)
        co_return header;
    co_return container;
}

QCoro::Task<FileIntegrityResult> FileIntegrityService::verifyMediaContainer(QString path, qint64 size,
                                                                            bool requireAudio,
                                                                            bool requireVideoStream,
                                                                            std::optional<double> sourceSeconds)
{
    const auto self = shared_from_this();
    // ffprobePath() would also give none without ffmpeg; asking first lets the log tell a missing
    // ffmpeg from a missing ffprobe.
    if (!m_ffmpeg->ffmpegPath()) {
        log(LogLevel::debug, QStringLiteral("[FileIntegrity] FFmpeg not available — skipping container check"));
        co_return FileIntegrityResult::valid();
    }
    const auto ffprobe = ffprobePath();
    if (!ffprobe) {
        log(LogLevel::debug, QStringLiteral("[FileIntegrity] FFprobe not found — skipping container check"));
        co_return FileIntegrityResult::valid();
    }
    // The show_error option and the error=code entry make ffprobe write its failure as JSON, which
    // classifyProbeFailure needs. The format and stream fields serve both the stream check and the
    // later length check, so dropping one would quietly weaken those.
    const QStringList arguments{QStringLiteral("-v"),
                                QStringLiteral("fatal"),
                                QStringLiteral("-show_error"),
                                QStringLiteral("-show_entries"),
                                QStringLiteral("error=code:format=format_name,duration,start_time:"
                                               "stream=codec_type,codec_name,start_time,duration"),
                                QStringLiteral("-of"),
                                QStringLiteral("json"),
                                path};
    try {
        auto probing = m_runner(*ffprobe, arguments, probeTimeout);
        const ProbeOutput output = co_await std::move(probing);
        // A non-zero exit is judged apart from thrown errors: it can end in a corrupt verdict,
        // while a timeout or a runner that throws ends in valid.
        if (output.exitCode != 0) {
            log(LogLevel::warning,
                QStringLiteral("[FileIntegrity] FFprobe container check exited %1").arg(output.exitCode));
            co_return classifyProbeFailure(output.stdoutText);
        }
        if (output.stdoutText.trimmed().isEmpty()) {
            log(LogLevel::debug,
                QStringLiteral("[FileIntegrity] FFprobe produced no JSON for %1 — assuming valid (fail open)").arg(path));
            co_return FileIntegrityResult::valid();
        }
        // The cheap checks on the JSON already at hand go first, so a file they reject does not
        // cost a second probe.
        const FileIntegrityResult streams =
            parseStreamsAndValidate(output.stdoutText, path, size, requireAudio, requireVideoStream);
        if (!streams.isValid)
            co_return streams;
        // Awaited inside the try, so a timeout or error of the tail probe also ends as valid. Each
        // run has its own limit of 10 s, so the two together may take about 20 s.
        auto measuring = verifyPlayableLength(*ffprobe, path, output.stdoutText, sourceSeconds);
        co_return co_await std::move(measuring);
    } catch (const ProcessTimeoutException&) {
        log(LogLevel::debug, QStringLiteral("[FileIntegrity] FFprobe container check timed out — assuming valid"));
    } catch (...) {
        log(LogLevel::debug, QStringLiteral("[FileIntegrity] FFprobe container check error: ")
                                 + errorText(std::current_exception()) + QStringLiteral(" — assuming valid"));
    }
    // Reached only after one of the handlers above has caught an error.
    co_return FileIntegrityResult::valid();
}

QCoro::Task<FileIntegrityResult> FileIntegrityService::verifyPlayableLength(QString ffprobe, QString path,
                                                                            QString probeOutput,
                                                                            std::optional<double> sourceSeconds)
{
    const auto self = shared_from_this();
    const auto root = parseObject(probeOutput);
    const auto declared = root ? declaredOf(*root) : std::nullopt;
    // Without a declared length there is nothing to compare the tail with, so the file passes
    // without a second run, even when sourceSeconds is given.
    if (!declared)
        co_return FileIntegrityResult::valid();
    auto reading = m_runner(ffprobe, PlayableLength::tailProbeOptions(*declared) << path, probeTimeout);
    const ProbeOutput tail = co_await std::move(reading);
    // Packets stay none when the tail run exits with an error. The comparison is still made, with
    // the declared length, the stream ends and the source's length.
    std::optional<PlayableLength::Packets> packets;
    if (tail.exitCode == 0)
        packets = PlayableLength::readTailPackets(tail.stdoutText, *declared);
    // Reading *root needs no test here, because declared is none whenever root is.
    const auto shortfall = PlayableLength::shortfallOf(*declared, longestStreamEnd(*root), packets, sourceSeconds);
    if (!shortfall)
        co_return FileIntegrityResult::valid();
    QString reason = PlayableLength::damagedReason(*shortfall);
    log(LogLevel::warning, QStringLiteral("[FileIntegrity] ") + reason + QStringLiteral(": ") + path);
    co_return V::damaged(std::move(reason));
}

FileIntegrityResult FileIntegrityService::parseStreamsAndValidate(const QString& output, const QString& path,
                                                                  qint64 size, bool requireAudio,
                                                                  bool requireVideoStream) const
{
    Json root;
    // Output that cannot be parsed, or is no object, speaks against the probe and not the file, so
    // it passes. The object test must precede the key lookups below.
    try {
        root = parseBoundedJson(output.toUtf8(), kToolOutputJsonLimits);
        if (!root.is_object())
            throw std::runtime_error("not a JSON object");
    } catch (const std::exception& error) {
        log(LogLevel::debug, QStringLiteral("[FileIntegrity] FFprobe JSON parse failed: ")
                                 + QString::fromUtf8(error.what()) + QStringLiteral(" — assuming valid"));
        return FileIntegrityResult::valid();
    }
    // No stream list at all counts as an unanswered probe and passes. A list with entries but
    // neither video nor audio goes on to the no-video verdict at the end.
    if (!root.contains("streams") || !root["streams"].is_array() || root["streams"].empty())
        return FileIntegrityResult::valid();
    int videoStreams = 0;
    int audioStreams = 0;
    for (const auto& stream : root["streams"]) {
        if (!stream.is_object())
            continue;
        const Json& type = stream.value("codec_type", Json());
        videoStreams += type == "video";
        audioStreams += type == "audio";
    }
    // ffprobe lists embedded cover art as a video stream, so an audio file with a cover can take
    // this branch and meet its duration and size floors.
    if (videoStreams > 0) {
        const auto duration = formatDuration(root);
        // A length of 0.4 s fails and exactly 0.5 s passes. Truncation is tested before audio, so
        // a cut-off file is called incomplete even if it also lacks sound.
        if (duration && *duration < 0.5) {
            log(LogLevel::warning, QStringLiteral("[FileIntegrity] Video duration %1s below floor — truncated/incomplete: %2")
                                       .arg(*duration)
                                       .arg(path));
            return V::tooShort();
        }
        // Size counts only when no duration could be read: 51,199 bytes then fail and 51,200 pass.
        // A 30,000-byte clip with a stated length of 2 s is not held to this floor.
        if (!duration && size < kMinimumUnmeasuredVideoBytes) {
            log(LogLevel::warning,
                QStringLiteral("[FileIntegrity] Unmeasurable duration + %1B below floor — truncated/incomplete: %2")
                    .arg(size)
                    .arg(path));
            return V::tooSmall();
        }
        if (audioStreams == 0 && requireAudio) {
            log(LogLevel::warning, QStringLiteral("[FileIntegrity] No audio stream found in %1 — likely a "
                                                  "container/codec mismatch (e.g. Opus written into MP4 then "
                                                  "dropped during merge).")
                                       .arg(path));
            return V::noAudio();
        }
        return FileIntegrityResult::valid();
    }
    // No video was found at this point. The file passes only if the caller did not ask for video
    // and at least one audio stream exists.
    if (requireVideoStream || audioStreams == 0) {
        log(LogLevel::warning, QStringLiteral("[FileIntegrity] No video stream found in ") + path);
        return V::noVideo();
    }
    return FileIntegrityResult::valid();
}

FileIntegrityResult FileIntegrityService::verifyAudioMagicBytes(const QString& path) const
{
    QFile file(path);
    // A file that cannot be opened passes with a debug line, whereas one that opens but yields no
    // bytes gets the unreadable-header warning below.
    if (!file.open(QIODevice::ReadOnly)) {
        log(LogLevel::debug, QStringLiteral("[FileIntegrity] Audio magic check error: ") + file.errorString()
                                 + QStringLiteral(" — assuming valid"));
        return FileIntegrityResult::valid();
    }
    const QByteArray head = file.read(16);
    // verifyFile has already turned away files of 0 bytes, so an empty read here points to a
    // failed read or a file that changed since.
    if (head.isEmpty())
        return V::headerUnreadable();
    const QString extension = lowerExtension(path);
    if (extension == QLatin1String(".m4a")) {
        // An M4A file opens with a four-byte box size that varies, so the mark is looked for in
        // bytes 4 to 7 and at least 8 bytes must be present.
        if (head.size() >= 8 && head.mid(4, 4) == "ftyp")
            return FileIntegrityResult::valid();
        log(LogLevel::warning, QStringLiteral("[FileIntegrity] .m4a missing ftyp atom at offset 4"));
        return V::badM4aHeader();
    }
    // The row for the file's extension decides alone, so WAV content named .mp3 is a mismatch. An
    // extension without a row leaves the loop and passes.
    for (const auto& signature : audioSignatures()) {
        if (extension != QLatin1String(signature.extension))
            continue;
        for (const auto& prefix : signature.prefixes)
            if (head.startsWith(prefix))
                return FileIntegrityResult::valid();
        QStringList bytes;
        // The cast keeps bytes above 0x7F from turning negative where char is signed: 0xFF is
        // logged as "ff", and 0x0A is padded to "0a".
        for (const char byte : head.left(8))
            bytes << QStringLiteral("%1").arg(uint8_t(byte), 2, 16, QLatin1Char('0'));
        log(LogLevel::warning, QStringLiteral("[FileIntegrity] Audio magic bytes mismatch for %1: %2")
                                   .arg(extension, bytes.join(QLatin1Char(' '))));
        return V::badAudioHeader(extension);
    }
    return FileIntegrityResult::valid();
}

QCoro::Task<FileIntegrityResult> FileIntegrityService::verifyFileAgainstSource(QString path, bool requireAudio,
                                                                               QString sourceUrl)
{
    const auto self = shared_from_this();
    // Uses verifyFile's defaults, so a video stream is required and no source length is compared.
    auto checking = verifyFile(path, requireAudio);
    const FileIntegrityResult result = co_await std::move(checking);
    // Only the no-audio verdict can be overturned by the source; other results are returned as
    // they are, without any network probe.
    if (requireAudio && result.isFatal && result.reason
        && result.reason->toLower().contains(QLatin1String("no audio"))) {
        auto probing = probeRemoteAudioPresence(sourceUrl);
        const std::optional<bool> sourceHasAudio = co_await std::move(probing);
        // Comparing the optional with false holds only for a definite "no audio". If the source
        // could not be checked the value is none, and the fatal verdict stands.
        if (sourceHasAudio == false) {
            log(LogLevel::info, QStringLiteral("[FileIntegrity] Output has no audio because the source is video-only; "
                                               "accepting the validated video stream."));
            // The duration and size floors come before the audio test, so an output that gets here
            // has already passed them.
            co_return FileIntegrityResult::valid();
        }
    }
    co_return result;
}

QCoro::Task<std::optional<bool>> FileIntegrityService::probeRemoteAudioPresence(QString sourceUrl)
{
    const auto self = shared_from_this();
    const QUrl url(sourceUrl);
    const QString scheme = url.scheme().toLower();
    // ffprobe can also open local paths and other protocols, so anything but http and https stops
    // here with none.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;
    const auto ffprobe = ffprobePath();
    if (!ffprobe)
        co_return std::nullopt;
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("fatal")};
    // The probe reaches the source the way the app does: through its proxy.
    // ffprobe speaks only HTTP proxies; a source behind any other kind stays unchecked.
    if (const auto proxy = m_settings->proxyAddress(); proxy && !proxy->isEmpty()) {
        // A SOCKS proxy, for instance, ends as none, which leaves a no-audio verdict in force. An
        // absent or empty proxy address means the probe runs without the option.
        if (!proxy->startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
            log(LogLevel::debug, QStringLiteral("[FileIntegrity] Source audio probe unavailable: proxy not supported by ffprobe"));
            co_return std::nullopt;
        }
        arguments << QStringLiteral("-http_proxy") << *proxy;
    }
    arguments << QStringLiteral("-show_entries") << QStringLiteral("stream=codec_type") << QStringLiteral("-of")
              << QStringLiteral("json") << sourceUrl;
    try {
        auto probing = m_runner(*ffprobe, arguments, probeTimeout);
        const ProbeOutput output = co_await std::move(probing);
        // A failed remote probe says nothing about the source's audio, so it must give none; false
        // would make the caller accept a silent file.
        if (output.exitCode != 0)
            co_return std::nullopt;
        co_return parseAudioPresence(output.stdoutText);
    } catch (const ProcessTimeoutException&) {
    } catch (...) {
        // A timeout is caught by the handler before this one and leaves no log line; other errors
        // are logged, and both paths end in none.
        log(LogLevel::debug, QStringLiteral("[FileIntegrity] Source audio probe unavailable: ")
                                 + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

} // namespace korvel
