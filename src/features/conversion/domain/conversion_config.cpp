#include "features/conversion/domain/conversion_config.h"
#include "core/utils/bounded_json.h"

#include <array>

namespace korvel {

namespace {

struct OutputFormatFacts {
    OutputFormat format;
    const char* name;
    OutputFormatCategory category;
};

constexpr std::array<OutputFormatFacts, 17> kOutputFormats{{
    {OutputFormat::mp4, "mp4", OutputFormatCategory::video},
    {OutputFormat::mkv, "mkv", OutputFormatCategory::video},
    {OutputFormat::webm, "webm", OutputFormatCategory::video},
    {OutputFormat::avi, "avi", OutputFormatCategory::video},
    {OutputFormat::mov, "mov", OutputFormatCategory::video},
    {OutputFormat::ts, "ts", OutputFormatCategory::video},
    {OutputFormat::flv, "flv", OutputFormatCategory::video},
    {OutputFormat::mp3, "mp3", OutputFormatCategory::audio},
    {OutputFormat::aac, "aac", OutputFormatCategory::audio},
    {OutputFormat::flac, "flac", OutputFormatCategory::audio},
    {OutputFormat::wav, "wav", OutputFormatCategory::audio},
    {OutputFormat::ogg, "ogg", OutputFormatCategory::audio},
    {OutputFormat::opus, "opus", OutputFormatCategory::audio},
    {OutputFormat::m4a, "m4a", OutputFormatCategory::audio},
    {OutputFormat::wma, "wma", OutputFormatCategory::audio},
    {OutputFormat::gif, "gif", OutputFormatCategory::animatedImage},
    {OutputFormat::webp, "webp", OutputFormatCategory::animatedImage},
}};

const OutputFormatFacts& conversionFormatFacts(OutputFormat format) {
    return kOutputFormats[static_cast<size_t>(format)];
}

// The keys read here with the JSON type each must have when present.
enum class ConversionKeyType { integer, real, text, boolean, object, textList };

struct ConversionKey {
    const char* key;
    ConversionKeyType type;
};

constexpr std::array<ConversionKey, 27> kCheckedKeys{{
    {"crf", ConversionKeyType::integer},
    {"videoBitrate", ConversionKeyType::integer},
    {"audioBitrate", ConversionKeyType::integer},
    {"loopCount", ConversionKeyType::integer},
    {"subtitleTrackIndex", ConversionKeyType::integer},
    {"splitInterval", ConversionKeyType::integer},
    {"thumbnailTimestamp", ConversionKeyType::real},
    {"volumeDb", ConversionKeyType::real},
    {"brightness", ConversionKeyType::real},
    {"contrast", ConversionKeyType::real},
    {"transitionDuration", ConversionKeyType::real},
    {"framesImageExt", ConversionKeyType::text},
    {"channelLayout", ConversionKeyType::text},
    {"deepFilterPath", ConversionKeyType::text},
    {"removeAudio", ConversionKeyType::boolean},
    {"removeVideo", ConversionKeyType::boolean},
    {"stabilize", ConversionKeyType::boolean},
    {"extractThumbnail", ConversionKeyType::boolean},
    {"extractSubtitles", ConversionKeyType::boolean},
    {"splitAsFrames", ConversionKeyType::boolean},
    {"concatWithTransition", ConversionKeyType::boolean},
    {"trim", ConversionKeyType::object},
    {"crop", ConversionKeyType::object},
    {"concatFiles", ConversionKeyType::textList},
    {"extraArgs", ConversionKeyType::textList},
    {"subtitlePath", ConversionKeyType::text},
    {"watermarkPath", ConversionKeyType::text},
}};

bool conversionValueHasType(const Json& value, ConversionKeyType type) {
    switch (type) {
    case ConversionKeyType::integer:
        return value.is_number_integer();
    case ConversionKeyType::real:
        return value.is_number();
    case ConversionKeyType::text:
        return value.is_string();
    case ConversionKeyType::boolean:
        return value.is_boolean();
    case ConversionKeyType::object:
        return value.is_object();
    case ConversionKeyType::textList:
        if (!value.is_array())
            return false;
        for (const Json& item : value) {
            if (!item.is_string())
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

ConversionConfigTypeError::ConversionConfigTypeError(const QString& key)
    : std::runtime_error(QStringLiteral("Conversion option has the wrong type: %1").arg(key).toStdString()) {}

QString toString(OutputFormat format) { return QString::fromLatin1(conversionFormatFacts(format).name); }

OutputFormat outputFormatFromString(const QString& name) {
    for (const OutputFormatFacts& facts : kOutputFormats) {
        if (name == QLatin1String(facts.name))
            return facts.format;
    }
    return OutputFormat::mp4;
}

std::optional<OutputFormat> outputFormatFromExtension(const QString& extension) {
    const QString wanted = extension.toLower().remove(QLatin1Char('.'));
    for (const OutputFormatFacts& facts : kOutputFormats) {
        if (wanted == QLatin1String(facts.name))
            return facts.format;
    }
    return std::nullopt;
}

// Every extension is the format's own name.
QString outputFormatExtension(OutputFormat format) { return toString(format); }

OutputFormatCategory outputFormatCategory(OutputFormat format) { return conversionFormatFacts(format).category; }

ConversionConfig::ConversionConfig(OutputFormat format) : m_json(Json::object()) {
    m_json["outputFormat"] = toString(format).toStdString();
}

ConversionConfig ConversionConfig::fromJson(const Json& object) {
    if (!object.is_object())
        throw ConversionConfigTypeError(QStringLiteral("(configuration)"));
    for (const ConversionKey& checked : kCheckedKeys) {
        const auto found = object.find(checked.key);
        if (found != object.end() && !found->is_null() && !conversionValueHasType(*found, checked.type))
            throw ConversionConfigTypeError(QString::fromLatin1(checked.key));
    }
    if (const auto trim = object.find("trim"); trim != object.end() && trim->is_object()) {
        for (const char* key : {"startMs", "endMs"}) {
            const auto value = trim->find(key);
            if (value == trim->end() || !value->is_number_integer())
                throw ConversionConfigTypeError(QStringLiteral("trim.") + QLatin1String(key));
        }
    }
    ConversionConfig config;
    config.m_json = object;
    config.m_json["outputFormat"] = toString(config.outputFormat()).toStdString();
    return config;
}

ConversionConfig ConversionConfig::fromJsonString(const QString& text) {
    return fromJson(parseBoundedJson(text.toUtf8()));
}

QString ConversionConfig::toJsonString() const { return QString::fromStdString(m_json.dump()); }

ConversionConfig ConversionConfig::with(const char* key, Json value) const {
    ConversionConfig next = *this;
    if (value.is_null())
        next.m_json.erase(key);
    else
        next.m_json[key] = std::move(value);
    return fromJson(next.m_json);
}

OutputFormat ConversionConfig::outputFormat() const {
    const auto found = m_json.find("outputFormat");
    return found == m_json.end() ? OutputFormat::mp4 : outputFormatFromString(jsonString(*found));
}

bool ConversionConfig::flag(const char* key) const {
    const auto found = m_json.find(key);
    return found != m_json.end() && found->is_boolean() && found->get<bool>();
}

std::optional<qint64> ConversionConfig::integer(const char* key) const {
    const auto found = m_json.find(key);
    if (found == m_json.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

std::optional<double> ConversionConfig::real(const char* key) const {
    const auto found = m_json.find(key);
    if (found == m_json.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

std::optional<QString> ConversionConfig::text(const char* key) const {
    const auto found = m_json.find(key);
    if (found == m_json.end() || !found->is_string())
        return std::nullopt;
    return jsonString(*found);
}

bool ConversionConfig::isSet(const char* key) const {
    const auto found = m_json.find(key);
    return found != m_json.end() && !found->is_null();
}

std::optional<TrimRange> ConversionConfig::trim() const {
    const auto found = m_json.find("trim");
    if (found == m_json.end() || !found->is_object())
        return std::nullopt;
    return TrimRange{(*found)["startMs"].get<qint64>(), (*found)["endMs"].get<qint64>()};
}

QStringList ConversionConfig::concatFiles() const {
    QStringList files;
    const auto found = m_json.find("concatFiles");
    if (found != m_json.end() && found->is_array()) {
        for (const Json& item : *found)
            files.append(jsonString(item));
    }
    return files;
}

bool ConversionConfig::isAudioOnly() const {
    return outputFormatCategory(outputFormat()) == OutputFormatCategory::audio
        || text("videoCodec") == QStringLiteral("none") || flag("removeVideo");
}

} // namespace korvel
