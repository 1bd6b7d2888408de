/*
 * Turns ffprobe's JSON into plain source, stream and chapter values, then answers questions about
 * them such as playing time and audio bitrate. Parsing starts at the source, which hands each
 * stream and chapter to its own reader. The helpers in the unnamed namespace turn a missing or
 * unusable value into "no value". Streams are read strictly, so one malformed stream fails the
 * whole probe, while a chapter with unreadable times is kept and left for the validity filter. The
 * queries at the end work from the stored fields alone.
 */
#include "features/media_output/domain/media_probe.h"

#include "features/download_model/domain/entities/domain_errors.h"
#include "core/utils/enum_names.h"
#include "core/utils/json_fields.h"
#include "features/media_output/domain/media_output_errors.h"

#include <cmath>
#include <limits>

namespace korvel {
namespace {
constexpr EnumNameTable<MediaSourceFallbackReason, 4> kReasons{"unknownCodec", "unsupportedStreams",
                                                               "unknownCompatibility", "noCompatibleOutput"};

[[noreturn]] void typeError(const char* key)
{
    throw JsonFieldTypeError(QStringLiteral("Unexpected JSON type for \"%1\" in a probed stream").arg(QLatin1String(key)));
}

// Absent members arrive as a null pointer, here and in the helpers below. Placeholders are matched
// in lower case but the result keeps its own case: "N/A" gives nothing, " High " gives "High".
std::optional<QString> knownText(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    const QString lower = text.toLower();
    // ffprobe prints an empty codec tag as bracketed zeros, which would otherwise pass for a real
    // tag.
    if (lower.isEmpty() || lower == QStringLiteral("unknown") || lower == QStringLiteral("n/a")
        || lower == QStringLiteral("[0][0][0][0]"))
        return std::nullopt;
    return text;
}

// Accepts a JSON number or a decimal string, since ffprobe writes fields such as bit_rate as text.
// A value under the minimum counts as unknown: "0" with a minimum of 1 gives nothing, so a zero
// bitrate is not taken as measured.
std::optional<qint64> integerAtLeast(const Json* value, qint64 minimum)
{
    if (!value)
        return std::nullopt;
    std::optional<qint64> result = JsonFields::integerValue(*value);
    if (!result && value->is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value->get<std::string>()).toLongLong(&ok);
        if (ok)
            result = parsed;
    }
    if (result && *result < minimum)
        return std::nullopt;
    return result;
}

// Rates come as fractions: "30000/1001" gives about 29.97. ffprobe's "0/0" for an unknown rate is
// refused by the sign check, which also keeps the division below from dividing by zero.
std::optional<double> frameRate(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const QStringList parts = QString::fromStdString(value->get<std::string>()).split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    bool ok1 = false;
    bool ok2 = false;
    const qint64 num = parts[0].toLongLong(&ok1);
    const qint64 den = parts[1].toLongLong(&ok2);
    if (!ok1 || !ok2 || num <= 0 || den <= 0)
        return std::nullopt;
    const double rate = double(num) / double(den);
    return std::isfinite(rate) && rate > 0 ? std::optional<double>(rate) : std::nullopt;
}

std::optional<qint64> sampleRateOf(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // Whole numbers only: 48000.0 becomes 48000 and 44100.5 gives nothing. The bound lies just
        // under 2^53, where a double still holds each integer exactly, and it keeps the cast
        // within range.
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return integerAtLeast(value, std::numeric_limits<qint64>::min());
}

// Text such as "nan" or "inf" parses successfully in Qt, so the result may not be finite. Code
// that calculates with it has to test for that first, as the duration queries do.
std::optional<double> seconds(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(value->get<std::string>()).toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}
} // namespace

QString toString(MediaSourceFallbackReason reason) { return enumName(kReasons, reason); }
std::optional<MediaSourceFallbackReason> mediaSourceFallbackReasonFromString(const QString& name)
{
    return enumFromName(kReasons, name);
}

const QStringList& mediaTagKeys()
{
    static const QStringList keys{QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album"),
                                  QStringLiteral("album_artist"), QStringLiteral("date"), QStringLiteral("genre"),
                                  QStringLiteral("track"), QStringLiteral("disc"), QStringLiteral("comment")};
    return keys;
}

MediaOutputStream MediaOutputStream::fromJson(const Json& json)
{
    if (!json.is_object())
        throw JsonFieldTypeError(QStringLiteral("A probed stream is not an object"));
    MediaOutputStream s;
    const qint64 index = JsonFields::requiredInteger(json, "index");
    // The index is read as 64 bits and stored as int, so a value outside the int range is refused
    // before the cast could change it.
    if (index < std::numeric_limits<int>::min() || index > std::numeric_limits<int>::max())
        typeError("index");
    s.index = static_cast<int>(index);
    s.codecType = JsonFields::optionalText(json, "codec_type").value_or(QString());
    s.codecName = JsonFields::optionalText(json, "codec_name").value_or(QString());
    s.pixelFormat = JsonFields::optionalText(json, "pix_fmt");
    s.channelLayout = JsonFields::optionalText(json, "channel_layout");
    s.width = JsonFields::optionalInteger(json, "width");
    s.height = JsonFields::optionalInteger(json, "height");
    s.channels = JsonFields::optionalInteger(json, "channels");
    const Json* disposition = JsonFields::optionalObject(json, "disposition");
    const Json* tags = JsonFields::optionalObject(json, "tags");
    const Json* sideData = JsonFields::optionalArray(json, "side_data_list");
    s.language = tags ? JsonFields::optionalText(*tags, "language") : std::nullopt;
    s.profile = knownText(JsonLenient::member(json, "profile"));
    s.level = integerAtLeast(JsonLenient::member(json, "level"), 0);
    s.codecTag = knownText(JsonLenient::member(json, "codec_tag_string"));
    s.averageFrameRate = frameRate(JsonLenient::member(json, "avg_frame_rate"));
    s.realFrameRate = frameRate(JsonLenient::member(json, "r_frame_rate"));
    s.frameCount = integerAtLeast(JsonLenient::member(json, "nb_frames"), 0);
    // No disposition object leaves the set without a value, while an object with no flag at 1
    // gives an empty set. Callers can thus tell "not reported" from "none set".
    if (disposition) {
        std::set<QString> set;
        for (auto it = disposition->begin(); it != disposition->end(); ++it) {
            if (JsonFields::integerValue(it.value()) == 1)
                set.insert(QString::fromStdString(it.key()));
        }
        s.attachedPicture = set.count(QStringLiteral("attached_pic")) > 0;
        s.dispositions = std::move(set);
    }
    if (sideData) {
        for (const Json& entry : *sideData) {
            const Json* rotation = JsonLenient::member(entry, "rotation");
            // The first entry with a numeric rotation decides, even if its value is not finite;
            // later entries are not looked at.
            if (rotation && rotation->is_number()) {
                const double r = rotation->get<double>();
                if (std::isfinite(r)) {
                    const auto whole = static_cast<qint64>(std::fmod(std::round(r), 360.0));
                    // C++ keeps the sign of the dividend in %, so 360 is added and the remainder
                    // taken again to land in 0 to 359: -90 becomes 270 and -360 becomes 0.
                    s.rotation = static_cast<int>((whole % 360 + 360) % 360);
                }
                break;
            }
        }
    }
    if (tags) {
        const Json* title = JsonLenient::member(*tags, "title");
        const Json* handler = JsonLenient::member(*tags, "handler_name");
        // A non-empty title tag wins. The handler name is the fallback, except for the generic
        // names that muxers write by default, which would otherwise show up as track titles.
        if (title && title->is_string() && !title->get<std::string>().empty()) {
            s.title = QString::fromStdString(title->get<std::string>());
        } else if (handler && handler->is_string()) {
            const QString name = QString::fromStdString(handler->get<std::string>());
            const QStringList defaults{QString(), QStringLiteral("VideoHandler"), QStringLiteral("SoundHandler"),
                                       QStringLiteral("SubtitleHandler")};
            if (!defaults.contains(name))
                s.title = name;
        }
    }
    s.sampleRate = sampleRateOf(JsonLenient::member(json, "sample_rate"));
    s.bitRate = integerAtLeast(JsonLenient::member(json, "bit_rate"), 1);
    // Matroska files often carry the stream bitrate in a BPS statistics tag instead of the stream
    // entry.
    if (!s.bitRate && tags)
        s.bitRate = integerAtLeast(JsonLenient::member(*tags, "BPS"), 1);
    return s;
}

// An attached picture is reported as a video stream, so the flag is needed to keep cover art from
// counting as the film itself.
bool MediaOutputStream::isPrimaryMedia() const
{
    return codecType == QStringLiteral("audio") || (codecType == QStringLiteral("video") && !attachedPicture);
}

bool MediaOutputStream::isOptionalContent() const
{
    return attachedPicture || codecType == QStringLiteral("attachment") || codecType == QStringLiteral("subtitle")
        || codecType == QStringLiteral("data");
}

bool MediaOutputStream::hasUnknownCodec() const
{
    const QString name = codecName.trimmed();
    return name.isEmpty() || name.toLower() == QStringLiteral("unknown");
}

MediaOutputChapter MediaOutputChapter::fromJson(const Json& json)
{
    const auto number = [&](const char* key) {
        // A missing or unreadable time becomes NaN instead of an error. valid() then refuses it,
        // because NaN is not finite.
        return seconds(JsonLenient::member(json, key)).value_or(std::numeric_limits<double>::quiet_NaN());
    };
    const Json* tags = JsonLenient::member(json, "tags");
    return {number("start_time"), number("end_time"),
            tags ? knownText(JsonLenient::member(*tags, "title")) : std::nullopt};
}

// A chapter of zero length, with start equal to end, is accepted.
bool MediaOutputChapter::valid() const { return std::isfinite(start) && std::isfinite(end) && start >= 0 && start <= end; }

QList<MediaOutputChapter> MediaOutputChapter::validOnly(const QList<MediaOutputChapter>& chapters)
{
    QList<MediaOutputChapter> kept;
    for (const MediaOutputChapter& chapter : chapters) {
        if (chapter.valid())
            kept << chapter;
    }
    return kept;
}

MediaOutputSource MediaOutputSource::fromFfprobeJson(const QString& path, const Json& json,
                                                     const QStringList& decoderMessages)
{
    if (!json.is_object())
        throw JsonFieldTypeError(QStringLiteral("A probe result is not an object"));
    MediaOutputSource source;
    source.path = path;
    source.decoderMessages = decoderMessages;
    if (const Json* format = JsonLenient::optionalObject(json, "format")) {
        source.formatName = knownText(JsonLenient::member(*format, "format_name")).value_or(QString());
        source.duration = seconds(JsonLenient::member(*format, "duration"));
        source.startTime = seconds(JsonLenient::member(*format, "start_time"));
        source.bitRate = integerAtLeast(JsonLenient::member(*format, "bit_rate"), 1);
        if (const Json* tags = JsonLenient::optionalObject(*format, "tags")) {
            source.majorBrand = knownText(JsonLenient::member(*tags, "major_brand"));
            for (auto it = tags->begin(); it != tags->end(); ++it) {
                // Tag keys are compared in lower case, so "TITLE" is stored as "title". If two
                // keys differ only by case, the one met later replaces the other.
                const QString key = QString::fromStdString(it.key()).toLower();
                if (mediaTagKeys().contains(key) && it.value().is_string())
                    source.tags.insert(key, QString::fromStdString(it.value().get<std::string>()));
            }
        }
    }
    if (const Json* streams = JsonFields::optionalArray(json, "streams")) {
        for (const Json& stream : *streams)
            source.streams.append(MediaOutputStream::fromJson(stream));
    }
    if (const Json* chapters = JsonLenient::optionalArray(json, "chapters")) {
        // Counts the chapters as reported, including those validOnly() would drop, so it can
        // exceed the number of usable ones.
        source.chapterCount = static_cast<int>(chapters->size());
        for (const Json& chapter : *chapters)
            source.chapters.append(MediaOutputChapter::fromJson(chapter));
    }
    return source;
}

// For Matroska the start time is taken off the reported duration: 70 s with a start of 10 s gives
// 60 s. A zero or negative start changes nothing, and a start at or past the end gives no
// duration.
std::optional<double> MediaOutputSource::presentationDuration() const
{
    if (!duration || !std::isfinite(*duration) || *duration <= 0)
        return std::nullopt;
    if (formats().contains(QStringLiteral("matroska")) && startTime) {
        if (!std::isfinite(*startTime))
            return std::nullopt;
        if (*startTime <= 0)
            return duration;
        return *duration > *startTime ? std::optional<double>(*duration - *startTime) : std::nullopt;
    }
    return duration;
}

// Matroska lead-ins are already removed by presentationDuration(), so only MOV and MP4 are
// shortened here and nothing is subtracted twice. An MP4 of 70 s starting at 10 s plays for 60 s.
std::optional<double> MediaOutputSource::playedDuration() const
{
    const std::optional<double> length = presentationDuration();
    const bool mov = formats().contains(QStringLiteral("mov")) || formats().contains(QStringLiteral("mp4"));
    if (!length || !mov || !startTime || !std::isfinite(*startTime) || *startTime <= 0)
        return length;
    if (*length <= *startTime)
        return std::nullopt;
    return *length - *startTime;
}

bool MediaOutputSource::isMp4() const
{
    // ffprobe lists MOV and MP4 under the same format names, so the major brand has to separate
    // them. A file without a brand counts as MP4.
    return formats().contains(QStringLiteral("mp4")) && majorBrand.value_or(QString()).trimmed() != QStringLiteral("qt");
}

std::optional<qint64> MediaOutputSource::audioBitrateKbps() const
{
    const MediaOutputStream* audio = nullptr;
    int audioCount = 0;
    for (const MediaOutputStream& s : streams) {
        if (s.codecType == QStringLiteral("video") && !s.attachedPicture)
            return std::nullopt;
        if (s.codecType == QStringLiteral("audio")) {
            audio = &s;
            ++audioCount;
        }
    }
    if (audioCount != 1)
        return std::nullopt;
    std::optional<qint64> rate = audio->bitRate;
    // The container's rate covers all its streams, so it stands in for the audio rate only when
    // audio is the sole stream. Even a cover picture rules it out.
    if (!rate && streams.size() == 1)
        rate = bitRate;
    if (!rate || *rate <= 0)
        return std::nullopt;
    // Rounds to the nearest kilobit with halves going up: 128500 bit/s gives 129.
    return static_cast<qint64>(std::llround(double(*rate) / 1000.0));
}

// Picks out the case audioBitrateKbps() cannot answer: a single audio stream without its own rate,
// accompanied by nothing but attached pictures. A lone stream is left out because the container's
// rate can serve there.
std::optional<MediaOutputStream> MediaOutputSource::audioMeasurableByPackets() const
{
    if (streams.size() < 2)
        return std::nullopt;
    const MediaOutputStream* audio = nullptr;
    for (const MediaOutputStream& s : streams) {
        if (s.codecType == QStringLiteral("audio")) {
            if (audio)
                return std::nullopt;
            audio = &s;
        } else if (!s.attachedPicture) {
            return std::nullopt;
        }
    }
    if (!audio || audio->bitRate)
        return std::nullopt;
    return *audio;
}

} // namespace korvel
