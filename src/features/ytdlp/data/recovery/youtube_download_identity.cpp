/*
 * Reads and compares the identity of a YouTube download: its video id and the formats chosen for
 * it. Records come either from yt-dlp sidecar files, with yt-dlp's own field names, or from JSON
 * written by toJson; both pass the same checks and end in one builder. A broken rule throws inside
 * the parsers and turns the whole record into none. The append checks then tell whether two
 * identities describe the same media, and the sidecar readers do their file work on a worker.
 */
#include "features/ytdlp/data/recovery/youtube_download_identity.h"

#include "core/utils/files/worker.h"
#include "core/utils/json_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace korvel {

namespace {

// A value that breaks a rule, its JSON type included, makes the whole record
// invalid.
struct Invalid {};

// Runs a parser and turns a broken rule or a wrong JSON type into none, so the field helpers can
// throw from any depth. Other exceptions pass through.
template <class Read> auto validOrNone(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const Invalid&) {
    } catch (const JsonFieldTypeError&) {
    }
    return std::nullopt;
}

// Trims, then requires 1 to 256 characters. Text of spaces alone is therefore invalid, not empty.
QString bounded(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty() || text.size() > 256)
        throw Invalid{};
    return text;
}

// An absent value stays absent, but one that is present must keep the same rule: an empty language
// spoils the record.
std::optional<QString> bounded(const std::optional<QString>& value) {
    return value ? std::optional(bounded(*value)) : std::nullopt;
}

// Whole numbers, written as integers or as reals without a fraction.
std::optional<qint64> integral(const Json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    // 1080 and 1080.0 both give 1080, while 29.97 or the text "1080" is invalid. The limit of
    // 9.0e15 lies below 2^53, where doubles still hold every whole number exactly, so the cast
    // loses nothing.
    if (!value->is_number_float())
        throw Invalid{};
    const double real = value->get<double>();
    if (!std::isfinite(real) || real != std::trunc(real) || std::abs(real) > 9.0e15)
        throw Invalid{};
    return qint64(real);
}

// Sizes must be at least 1 when given; a size of 0 makes the record invalid and is not read as
// unknown.
std::optional<qint64> positive(std::optional<qint64> value) {
    if (value && *value < 1)
        throw Invalid{};
    return value;
}

// Maps each part of a joined protocol to its family, so "https+m3u8_native" becomes
// "direct_http+hls". Since http and https share a family, a change between them does not break
// append compatibility. Unknown parts stay, in lower case.
QString familyOfProtocol(const QString& protocol)
{
    QStringList parts = protocol.toLower().split(QLatin1Char('+'));
    for (auto& part : parts) {
        if (part == QLatin1String("http") || part == QLatin1String("https"))
            part = QStringLiteral("direct_http");
        else if (part == QLatin1String("http_dash_segments"))
            part = QStringLiteral("dash_fragments");
        else if (part == QLatin1String("m3u8") || part == QLatin1String("m3u8_native"))
            part = QStringLiteral("hls");
    }
    return parts.join(QLatin1Char('+'));
}

bool declaresHlsProtocol(const Json& format)
{
    if (!format.is_object())
        return false;
    const auto it = format.find("protocol");
    if (it == format.end() || !it->is_string())
        return false;
    // Whole parts are compared, so "https+m3u8" counts as HLS but a longer name that merely
    // contains "m3u8" does not.
    const QStringList parts = QString::fromStdString(it->get<std::string>()).toLower().split(QLatin1Char('+'));
    return parts.contains(QLatin1String("m3u8")) || parts.contains(QLatin1String("m3u8_native"));
}

// Looser than tryParseRecord on purpose of the question asked: a record without codecs or a video
// id can still declare HLS. The contains checks come first because reading a missing key from a
// const object is not allowed.
bool candidateDeclaresHls(const QString& candidate)
{
    if (candidate.isEmpty() || candidate.size() > YouTubeDownloadIdentity::maxSidecarBytes)
        return false;
    const Json record = parseJsonLenient(candidate.toUtf8());
    if (!record.is_object())
        return false;
    if (record.contains("selected") && declaresHlsProtocol(record["selected"]))
        return true;
    if (record.contains("requested") && record["requested"].is_array())
        for (const auto& format : record["requested"])
            if (declaresHlsProtocol(format))
                return true;
    return false;
}

// Lines split at "\n", "\r\n" or "\r".
QStringList linesOf(const QString& text)
{
    // The pair "\r\n" stands first in the pattern, so it counts as one break and leaves no empty
    // line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // Drops the one empty entry that a final line break produces; "a\nb\n" gives "a" and "b".
    // Empty lines elsewhere stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Unreadable, empty and oversized files all give none, without an exception. The extra byte in the
// read catches a file that grew past the limit after its size was taken.
std::optional<QByteArray> readCapped(const QString& path)
{
    QFile file(path);
    const qint64 size = QFileInfo(path).size();
    if (size < 1 || size > YouTubeDownloadIdentity::maxSidecarBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(YouTubeDownloadIdentity::maxSidecarBytes + 1);
    if (bytes.isEmpty() || bytes.size() > YouTubeDownloadIdentity::maxSidecarBytes)
        return std::nullopt;
    return bytes;
}

} // namespace

bool isValidRecoveryChainId(const QString& id)
{
    // The id becomes part of a sidecar's file name; the pattern admits neither dots nor slashes.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{8,64}$"));
    return pattern.match(id).hasMatch();
}

// Reads yt-dlp's field names and brings protocol, extension and codecs to one spelling, so later
// comparisons can be plain equality. These and the format id are required; the rest may be absent
// but must be valid when present.
std::optional<YouTubeSelectedFormatIdentity> YouTubeSelectedFormatIdentity::tryParse(const Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    return validOrNone([&]() -> std::optional<YouTubeSelectedFormatIdentity> {
        YouTubeSelectedFormatIdentity format;
        format.formatId = bounded(JsonFields::requiredText(object, "format_id"));
        format.protocolFamily = familyOfProtocol(bounded(JsonFields::requiredText(object, "protocol")));
        format.extension = bounded(JsonFields::requiredText(object, "ext")).toLower();
        format.videoCodec = bounded(JsonFields::requiredText(object, "vcodec")).toLower();
        format.audioCodec = bounded(JsonFields::requiredText(object, "acodec")).toLower();
        format.height = integral(JsonFields::member(object, "height"));
        format.fps = JsonFields::optionalNumber(object, "fps");
        format.language = bounded(JsonFields::optionalText(object, "language"));
        format.audioChannels = integral(JsonFields::member(object, "audio_channels"));
        format.exactBytes = positive(integral(JsonFields::member(object, "filesize")));
        format.estimatedBytes = positive(integral(JsonFields::member(object, "filesize_approx")));
        return format;
    });
}

// Reads the form toJson writes. Its values were normalised when the sidecar was parsed, so they
// are only checked here, not lowered or mapped again.
std::optional<YouTubeSelectedFormatIdentity> YouTubeSelectedFormatIdentity::tryFromJson(const Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    return validOrNone([&]() -> std::optional<YouTubeSelectedFormatIdentity> {
        YouTubeSelectedFormatIdentity format;
        format.formatId = bounded(JsonFields::requiredText(object, "formatId"));
        format.protocolFamily = bounded(JsonFields::requiredText(object, "protocolFamily"));
        format.extension = bounded(JsonFields::requiredText(object, "extension"));
        format.videoCodec = bounded(JsonFields::requiredText(object, "videoCodec"));
        format.audioCodec = bounded(JsonFields::requiredText(object, "audioCodec"));
        format.height = integral(JsonFields::member(object, "height"));
        format.fps = JsonFields::optionalNumber(object, "fps");
        format.language = bounded(JsonFields::optionalText(object, "language"));
        format.audioChannels = integral(JsonFields::member(object, "audioChannels"));
        format.exactBytes = positive(integral(JsonFields::member(object, "exactBytes")));
        format.estimatedBytes = positive(integral(JsonFields::member(object, "estimatedBytes")));
        return format;
    });
}

Json YouTubeSelectedFormatIdentity::toJson() const
{
    Json json = Json::object();
    json["formatId"] = formatId.toStdString();
    json["protocolFamily"] = protocolFamily.toStdString();
    json["extension"] = extension.toStdString();
    json["videoCodec"] = videoCodec.toStdString();
    json["audioCodec"] = audioCodec.toStdString();
    // Absent values are left out entirely, so reading the record back gives absent again and not a
    // zero.
    if (height)
        json["height"] = *height;
    if (fps)
        json["fps"] = *fps;
    if (language)
        json["language"] = language->toStdString();
    if (audioChannels)
        json["audioChannels"] = *audioChannels;
    if (exactBytes)
        json["exactBytes"] = *exactBytes;
    if (estimatedBytes)
        json["estimatedBytes"] = *estimatedBytes;
    return json;
}

// Every field but estimatedBytes must match, since an estimate can differ between extractions of
// the same media. An optional field matches when both sides lack it, but not when only one does.
bool YouTubeSelectedFormatIdentity::isAppendCompatibleWith(const YouTubeSelectedFormatIdentity& o) const
{
    return formatId == o.formatId && protocolFamily == o.protocolFamily && extension == o.extension
        && videoCodec == o.videoCodec && audioCodec == o.audioCodec && height == o.height && fps == o.fps
        && language == o.language && audioChannels == o.audioChannels && exactBytes == o.exactBytes;
}

QString YouTubeDownloadIdentity::sidecarFileName(int processAttemptIndex, const QString& recoveryChainId)
{
    if (!isValidRecoveryChainId(recoveryChainId))
        throw std::invalid_argument("Invalid argument (recoveryChainId): " + recoveryChainId.toStdString());
    if (processAttemptIndex < 0)
        throw std::invalid_argument("Invalid argument (processAttemptIndex): " + std::to_string(processAttemptIndex));
    // Chain "abcd1234" with attempt 0 gives ".youtube-identity-abcd1234-0.ndjson".
    // directoryDeclaresHls finds sidecars by this prefix and suffix, so the two must change
    // together.
    return QStringLiteral(".youtube-identity-%1-%2.ndjson").arg(recoveryChainId).arg(processAttemptIndex);
}

namespace {

// Builds the identity for both JSON forms; sidecarForm chooses the parser for the entries. It is
// all or nothing: one invalid format, a repeated format id, an empty list or one longer than
// maxFormats gives none.
std::optional<YouTubeDownloadIdentity> identityOf(const QString& videoId, const Json& formats, bool sidecarForm)
{
    if (!formats.is_array() || formats.empty() || formats.size() > size_t(YouTubeDownloadIdentity::maxFormats))
        return std::nullopt;
    YouTubeDownloadIdentity identity;
    identity.videoId = videoId;
    QSet<QString> seen;
    for (const auto& entry : formats) {
        const auto format = sidecarForm ? YouTubeSelectedFormatIdentity::tryParse(entry)
                                        : YouTubeSelectedFormatIdentity::tryFromJson(entry);
        if (!format || seen.contains(format->formatId))
            return std::nullopt;
        seen.insert(format->formatId);
        identity.formats << *format;
    }
    return identity;
}

} // namespace

std::optional<YouTubeDownloadIdentity> YouTubeDownloadIdentity::tryParseRecord(const QString& line)
{
    if (line.isEmpty() || line.size() > maxRecordChars)
        return std::nullopt;
    const Json record = parseJsonLenient(line.toUtf8());
    if (!record.is_object())
        return std::nullopt;
    const auto selected = record.find("selected");
    const auto requested = record.find("requested");
    if (selected == record.end() || !selected->is_object() || requested == record.end() || !requested->is_array())
        return std::nullopt;
    return validOrNone([&]() -> std::optional<YouTubeDownloadIdentity> {
        const QString videoId = bounded(JsonFields::requiredText(*selected, "id"));
        // An empty "requested" list means that the selected entry is itself the only format. The
        // video id comes from "selected" in either case.
        const Json formats = requested->empty() ? Json::array({*selected}) : *requested;
        return identityOf(videoId, formats, true);
    });
}

std::optional<YouTubeDownloadIdentity> YouTubeDownloadIdentity::tryFromJson(const Json& object)
{
    if (!object.is_object() || !object.contains("formats"))
        return std::nullopt;
    return validOrNone([&]() -> std::optional<YouTubeDownloadIdentity> {
        return identityOf(bounded(JsonFields::requiredText(object, "videoId")), object["formats"], false);
    });
}

Json YouTubeDownloadIdentity::toJson() const
{
    Json json = Json::object();
    json["videoId"] = videoId.toStdString();
    json["formats"] = Json::array();
    for (const auto& format : formats)
        json["formats"].push_back(format.toJson());
    return json;
}

std::optional<QString> YouTubeDownloadIdentity::exactFormatSelector() const
{
    // Narrower than the check at parsing: an id containing "+", "/" or brackets could be read as
    // selector syntax, so it gives no selector at all. Ids "137" and "140" give "137+140".
    static const QRegularExpression safeId(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    if (formats.isEmpty())
        return std::nullopt;
    QStringList ids;
    for (const auto& format : formats) {
        if (!safeId.match(format.formatId).hasMatch())
            return std::nullopt;
        ids << format.formatId;
    }
    return ids.join(QLatin1Char('+'));
}

std::optional<qint64> YouTubeDownloadIdentity::expectedTotalBytes() const
{
    qint64 total = 0;
    for (const auto& format : formats) {
        // The exact size wins over the estimate for each format. An exact 1000 and an estimated
        // 500 make 1500, but one format with neither leaves the total unknown, as a partial sum
        // would be too low.
        const auto bytes = format.exactBytes ? format.exactBytes : format.estimatedBytes;
        if (!bytes)
            return std::nullopt;
        total += *bytes;
    }
    return total < 1 ? std::nullopt : std::optional<qint64>(total);
}

// Order does not matter, as formats are paired by id. Because identityOf refuses repeated ids,
// equal counts and a match for every format here mean that both sides hold the same set.
bool YouTubeDownloadIdentity::isAppendCompatibleWith(const YouTubeDownloadIdentity& other) const
{
    if (videoId != other.videoId || formats.size() != other.formats.size())
        return false;
    for (const auto& format : formats) {
        const auto match = std::find_if(other.formats.begin(), other.formats.end(),
                                        [&](const auto& o) { return o.formatId == format.formatId; });
        if (match == other.formats.end() || !format.isAppendCompatibleWith(*match))
            return false;
    }
    return true;
}

// Searches from the end, so the newest valid record wins. The path is copied into the work, which
// therefore does not depend on the caller's string.
QCoro::Task<std::optional<YouTubeDownloadIdentity>> YouTubeDownloadIdentity::readLastValid(QString sidecarPath)
{
    auto reading = [sidecarPath]() -> std::optional<YouTubeDownloadIdentity> {
        const auto bytes = readCapped(sidecarPath);
        if (!bytes)
            return std::nullopt;
        const QStringList lines = linesOf(QString::fromUtf8(*bytes));
        // yt-dlp may still be appending: a cut-off last line is passed over.
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (auto identity = tryParseRecord(*it))
                return identity;
        // No single line was a record, so the whole text is tried as one, which covers a JSON
        // object spread over several lines.
        return tryParseRecord(lines.join(QLatin1Char('\n')));
    };
    auto task = runOnWorker(std::move(reading));
    co_return co_await std::move(task);
}

// True as soon as one sidecar in the folder declares HLS. A missing folder answers false, and
// links or unreadable files are skipped without stopping the scan.
QCoro::Task<bool> YouTubeDownloadIdentity::directoryDeclaresHls(QString directory)
{
    auto scanning = [directory]() -> bool {
        const QDir dir(directory);
        if (!dir.exists())
            return false;
        // The names begin with a dot, so without QDir::Hidden the listing would leave them out.
        const auto entries =
            dir.entryInfoList({QStringLiteral(".youtube-identity-*.ndjson")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink() || !entry.isFile())
                continue;
            const auto bytes = readCapped(entry.filePath());
            if (!bytes)
                continue;
            const QString text = QString::fromUtf8(*bytes);
            QStringList candidates;
            for (const auto& line : linesOf(text))
                if (!candidates.contains(line))
                    candidates << line;
            // The whole text is a candidate too, for a record spread over lines. A one-line file
            // without a final break is already in the list and is not parsed twice.
            if (!candidates.contains(text))
                candidates << text;
            for (const auto& candidate : candidates)
                if (candidateDeclaresHls(candidate))
                    return true;
        }
        return false;
    };
    auto task = runOnWorker(std::move(scanning));
    co_return co_await std::move(task);
}

} // namespace korvel
