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

const Json* field(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> knownText(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    const QString lower = text.toLower();
    if (lower.isEmpty() || lower == QStringLiteral("unknown") || lower == QStringLiteral("n/a")
        || lower == QStringLiteral("[0][0][0][0]"))
        return std::nullopt;
    return text;
}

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

std::optional<QString> strictText(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        typeError(key);
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> strictInteger(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    const auto result = JsonFields::integerValue(*value);
    if (!result)
        typeError(key);
    return result;
}

const Json* strictObject(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (value && !value->is_object())
        typeError(key);
    return value;
}

std::optional<qint64> sampleRateOf(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return integerAtLeast(value, std::numeric_limits<qint64>::min());
}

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
    const auto index = JsonFields::integerValue(json.value("index", Json()));
    if (!index || *index < std::numeric_limits<int>::min() || *index > std::numeric_limits<int>::max())
        typeError("index");
    s.index = static_cast<int>(*index);
    s.codecType = strictText(json, "codec_type").value_or(QString());
    s.codecName = strictText(json, "codec_name").value_or(QString());
    s.pixelFormat = strictText(json, "pix_fmt");
    s.channelLayout = strictText(json, "channel_layout");
    s.width = strictInteger(json, "width");
    s.height = strictInteger(json, "height");
    s.channels = strictInteger(json, "channels");
    const Json* disposition = strictObject(json, "disposition");
    const Json* tags = strictObject(json, "tags");
    const Json* sideData = field(json, "side_data_list");
    if (sideData && !sideData->is_array())
        typeError("side_data_list");
    s.language = tags ? strictText(*tags, "language") : std::nullopt;
    s.profile = knownText(field(json, "profile"));
    s.level = integerAtLeast(field(json, "level"), 0);
    s.codecTag = knownText(field(json, "codec_tag_string"));
    s.averageFrameRate = frameRate(field(json, "avg_frame_rate"));
    s.realFrameRate = frameRate(field(json, "r_frame_rate"));
    s.frameCount = integerAtLeast(field(json, "nb_frames"), 0);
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
            const Json* rotation = field(entry, "rotation");
            if (rotation && rotation->is_number()) {
                const double r = rotation->get<double>();
                if (std::isfinite(r)) {
                    const auto whole = static_cast<qint64>(std::fmod(std::round(r), 360.0));
                    s.rotation = static_cast<int>((whole % 360 + 360) % 360);
                }
                break;
            }
        }
    }
    if (tags) {
        const Json* title = field(*tags, "title");
        const Json* handler = field(*tags, "handler_name");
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
    s.sampleRate = sampleRateOf(field(json, "sample_rate"));
    s.bitRate = integerAtLeast(field(json, "bit_rate"), 1);
    if (!s.bitRate && tags)
        s.bitRate = integerAtLeast(field(*tags, "BPS"), 1);
    return s;
}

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
        return seconds(field(json, key)).value_or(std::numeric_limits<double>::quiet_NaN());
    };
    const Json* tags = field(json, "tags");
    return {number("start_time"), number("end_time"), tags ? knownText(field(*tags, "title")) : std::nullopt};
}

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
    const Json* format = field(json, "format");
    if (format && format->is_object()) {
        source.formatName = knownText(field(*format, "format_name")).value_or(QString());
        source.duration = seconds(field(*format, "duration"));
        source.startTime = seconds(field(*format, "start_time"));
        source.bitRate = integerAtLeast(field(*format, "bit_rate"), 1);
        if (const Json* tags = field(*format, "tags"); tags && tags->is_object()) {
            source.majorBrand = knownText(field(*tags, "major_brand"));
            for (auto it = tags->begin(); it != tags->end(); ++it) {
                const QString key = QString::fromStdString(it.key()).toLower();
                if (mediaTagKeys().contains(key) && it.value().is_string())
                    source.tags.insert(key, QString::fromStdString(it.value().get<std::string>()));
            }
        }
    }
    if (const Json* streams = field(json, "streams")) {
        if (!streams->is_array())
            typeError("streams");
        for (const Json& stream : *streams)
            source.streams.append(MediaOutputStream::fromJson(stream));
    }
    if (const Json* chapters = field(json, "chapters"); chapters && chapters->is_array()) {
        source.chapterCount = static_cast<int>(chapters->size());
        for (const Json& chapter : *chapters)
            source.chapters.append(MediaOutputChapter::fromJson(chapter));
    }
    return source;
}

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
    if (!rate && streams.size() == 1)
        rate = bitRate;
    if (!rate || *rate <= 0)
        return std::nullopt;
    return static_cast<qint64>(std::llround(double(*rate) / 1000.0));
}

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
