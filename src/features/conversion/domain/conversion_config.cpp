/*
 * Turns a conversion configuration into JSON and back by walking a single list of fields with
 * small visitor objects. The writer visitor hands each value to a jsonOf overload, the reader
 * visitor hands each member it finds to a readInto overload, and a third visitor looks for
 * infinities and NaNs. Overload resolution on the field's type picks the conversion, so a new kind
 * of field needs both a jsonOf and a readInto. Type errors from the shared JSON readers are
 * restated as ConversionConfigTypeError on the way out. Equality and hashing rest on the written
 * text, so what the writer emits also decides which configurations count as the same.
 */
#include "features/conversion/domain/conversion_config.h"

#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"

#include <cmath>

namespace korvel {

namespace {

// Every field with its JSON key, in declaration order: the one list that
// both the writer and the reader walk.
template <class Config, class Visitor> void visitConversionFields(Config& c, Visitor&& v) {
    // Config is deduced as const for writing and searching and as non-const for reading. A field
    // missing from this list would be neither stored nor loaded, and two configurations differing
    // only in it would compare equal. The key is the stored name, so changing one makes the reader
    // pass over values saved under the old one.
    v("outputFormat", c.outputFormat);
    v("videoCodec", c.videoCodec);
    v("videoBitrate", c.videoBitrate);
    v("crf", c.crf);
    v("encoderPreset", c.encoderPreset);
    v("resolution", c.resolution);
    v("customWidth", c.customWidth);
    v("customHeight", c.customHeight);
    v("fps", c.fps);
    v("audioCodec", c.audioCodec);
    v("audioBitrate", c.audioBitrate);
    v("audioSampleRate", c.audioSampleRate);
    v("audioChannels", c.audioChannels);
    v("hwAccel", c.hwAccel);
    v("twoPass", c.twoPass);
    v("normalize", c.normalize);
    v("trim", c.trim);
    v("speed", c.speed);
    v("subtitlePath", c.subtitlePath);
    v("watermarkPath", c.watermarkPath);
    v("watermarkPosition", c.watermarkPosition);
    v("watermarkX", c.watermarkX);
    v("watermarkY", c.watermarkY);
    v("watermarkScale", c.watermarkScale);
    v("metadata", c.metadata);
    v("extraArgs", c.extraArgs);
    v("crop", c.crop);
    v("rotate", c.rotate);
    v("removeAudio", c.removeAudio);
    v("removeVideo", c.removeVideo);
    v("textOverlay", c.textOverlay);
    v("textOverlayConfig", c.textOverlayConfig);
    v("lutPath", c.lutPath);
    v("colorEffect", c.colorEffect);
    v("denoise", c.denoise);
    v("denoiseStrength", c.denoiseStrength);
    v("stabilize", c.stabilize);
    v("fadeIn", c.fadeIn);
    v("fadeOut", c.fadeOut);
    v("fadeDuration", c.fadeDuration);
    v("vignette", c.vignette);
    v("vignetteAngle", c.vignetteAngle);
    v("filmGrain", c.filmGrain);
    v("grainIntensity", c.grainIntensity);
    v("interpolate", c.interpolate);
    v("targetFps", c.targetFps);
    v("concatFiles", c.concatFiles);
    v("blurRegion", c.blurRegion);
    v("pipConfig", c.pipConfig);
    v("splitScreen", c.splitScreen);
    v("hdrToSdr", c.hdrToSdr);
    v("deinterlace", c.deinterlace);
    v("reverse", c.reverse);
    v("volumeDb", c.volumeDb);
    v("audioEqPreset", c.audioEqPreset);
    v("channelLayout", c.channelLayout);
    v("letterbox", c.letterbox);
    v("loopCount", c.loopCount);
    v("sharpen", c.sharpen);
    v("sharpenStrength", c.sharpenStrength);
    v("brightness", c.brightness);
    v("contrast", c.contrast);
    v("saturation", c.saturation);
    v("gamma", c.gamma);
    v("negate", c.negate);
    v("audioCompressor", c.audioCompressor);
    v("extractThumbnail", c.extractThumbnail);
    v("thumbnailTimestamp", c.thumbnailTimestamp);
    v("extractSubtitles", c.extractSubtitles);
    v("subtitleTrackIndex", c.subtitleTrackIndex);
    v("splitInterval", c.splitInterval);
    v("splitAsFrames", c.splitAsFrames);
    v("framesImageExt", c.framesImageExt);
    v("coverImagePath", c.coverImagePath);
    v("musicPath", c.musicPath);
    v("musicVolume", c.musicVolume);
    v("musicReplace", c.musicReplace);
    v("fadeSeconds", c.fadeSeconds);
    v("fadeVideo", c.fadeVideo);
    v("deepFilterPath", c.deepFilterPath);
    v("deepFilterMix", c.deepFilterMix);
    v("subtitleTracks", c.subtitleTracks);
    v("concatWithTransition", c.concatWithTransition);
    v("transitionDuration", c.transitionDuration);
}

// Marked noreturn so that a caller such as fromJson cannot carry on with a half-read configuration
// after it.
[[noreturn]] void typeError(const QString& key) {
    throw ConversionConfigTypeError(key);
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Writing.

Json jsonOf(bool value) {
    // Overloads are chosen by exact type. A plain int would be ambiguous between bool, qint64 and
    // double, and a string literal would land here, because pointer to bool is preferred over
    // building a QString.
    return value;
}
Json jsonOf(qint64 value) {
    return value;
}
Json jsonOf(double value) {
    return value;
}
Json jsonOf(const QString& value) {
    return utf8(value);
}
// Enumerations are stored as text rather than as numbers; the reader reverses this with the
// matching FromString function.
Json jsonOf(OutputFormat value) {
    return utf8(toString(value));
}
Json jsonOf(VideoCodecOption value) {
    return utf8(toString(value));
}
Json jsonOf(AudioCodecOption value) {
    return utf8(toString(value));
}
Json jsonOf(ResolutionOption value) {
    return utf8(toString(value));
}
Json jsonOf(RotateOption value) {
    return utf8(toString(value));
}
Json jsonOf(WatermarkPosition value) {
    return utf8(toString(value));
}

Json jsonOf(const QStringList& values) {
    // Starting from an explicit array makes an empty list come out as [] and not as null, so it
    // reads back as a list that is set but empty.
    Json array = Json::array();
    for (const QString& value : values)
        array.push_back(utf8(value));
    return array;
}

// A JSON object holds one value per key, so with repeated entries the later one wins: title=A
// followed by title=B is written as {"title":"B"}. Configurations that differ only in such a
// shadowed entry are therefore equal.
Json jsonOf(const ConversionMetadata& entries) {
    Json object = Json::object();
    for (const auto& [key, value] : entries)
        object[utf8(key)] = utf8(value);
    return object;
}

Json jsonOf(const TrimRange& trim) {
    // A brace list of pairs that each start with a string becomes a JSON object, not an array.
    return Json{{"startMs", trim.startMs}, {"endMs", trim.endMs}};
}

Json jsonOf(const CropConfig& crop) {
    return Json{{"x", crop.x}, {"y", crop.y}, {"width", crop.width}, {"height", crop.height}};
}

Json jsonOf(const TextOverlayConfig& style) {
    Json object{{"position", utf8(style.position)},
                {"fontSize", style.fontSize},
                {"fontColor", utf8(style.fontColor)}};
    // The key is left out when there is no colour, because the reader takes an absent key as none.
    if (style.borderColor)
        object["borderColor"] = utf8(*style.borderColor);
    object["borderWidth"] = style.borderWidth;
    return object;
}

Json jsonOf(const BlurRegion& blur) {
    return Json{{"x", blur.x},
                {"y", blur.y},
                {"width", blur.width},
                {"height", blur.height},
                {"type", utf8(blur.type)},
                {"strength", blur.strength}};
}

Json jsonOf(const PipConfig& pip) {
    return Json{
        {"overlayPath", utf8(pip.overlayPath)}, {"position", utf8(pip.position)}, {"scale", pip.scale}};
}

Json jsonOf(const SplitScreenConfig& split) {
    return Json{{"filePaths", jsonOf(split.filePaths)}, {"layout", utf8(split.layout)}};
}

// Optional members are written only when set, so a default track becomes {"language":"und"}.
Json jsonOf(const QList<SubtitleTrackSpec>& tracks) {
    Json array = Json::array();
    for (const SubtitleTrackSpec& track : tracks) {
        Json object = Json::object();
        if (track.sourceIndex)
            object["sourceIndex"] = *track.sourceIndex;
        if (track.filePath)
            object["filePath"] = utf8(*track.filePath);
        object["language"] = utf8(track.language);
        if (track.title)
            object["title"] = utf8(*track.title);
        array.push_back(std::move(object));
    }
    return array;
}

// For an optional field the second overload is the more specialised and wins; an empty one leaves
// no key. Plain fields, including booleans that are false, are always written. All jsonOf
// overloads must be declared above this type, since argument-dependent lookup does not search the
// unnamed namespace.
struct ConversionJsonWriter {
    Json& out;
    template <class T> void operator()(const char* key, const T& value) { out[key] = jsonOf(value); }
    template <class T> void operator()(const char* key, const std::optional<T>& value) {
        if (value)
            out[key] = jsonOf(*value);
    }
};

// Reading. `where` names the value in the error; the shared strict readers
// throw with it, and fromJson restates that as this format's own error.

QString nested(const char* record, const char* key) {
    return QString::fromLatin1(record) + QLatin1Char('.') + QLatin1String(key);
}

// A member of a nested record that must be present; its fault is named by
// the dotted path.
qint64 recordInteger(const Json& object, const char* record, const char* key) {
    return JsonFields::integer(JsonLenient::memberOrNull(object, key), nested(record, key));
}

// Only an absent member yields the fallback; one that is present goes to the reader, which may
// throw. Callers pass the field's current value, which is the record's own default, so a pipConfig
// without scale keeps 0.25.
template <class T, class Read>
T optionalOr(const Json& object, const char* record, const char* key, T fallback, Read read) {
    const Json* value = JsonLenient::member(object, key);
    return value ? read(*value, nested(record, key)) : fallback;
}

void readInto(const Json& v, const QString& where, bool& out) {
    out = JsonFields::boolean(v, where);
}
void readInto(const Json& v, const QString& where, qint64& out) {
    out = JsonFields::integer(v, where);
}
void readInto(const Json& v, const QString& where, double& out) {
    out = JsonFields::number(v, where);
}
void readInto(const Json& v, const QString& where, QString& out) {
    out = JsonFields::text(v, where);
}
void readInto(const Json& v, const QString& where, QStringList& out) {
    out = JsonFields::textList(v, where);
}

// The parser returns a format and not an optional, so the choice for an unknown name is its own;
// only values that are not strings get mp4 here.
void readInto(const Json& v, const QString&, OutputFormat& out) {
    out = v.is_string() ? outputFormatFromString(QString::fromStdString(v.get<std::string>()))
                        : OutputFormat::mp4;
}

// Neither a value that is not a string nor an unknown name raises an error, which is why the
// callers ignore the error name. The field still ends up set: a videoCodec of 5 reads as h264,
// whereas an absent videoCodec stays none.
template <class E> E enumOr(const Json& v, std::optional<E> (*parse)(const QString&), E fallback) {
    if (!v.is_string())
        return fallback;
    return parse(QString::fromStdString(v.get<std::string>())).value_or(fallback);
}

void readInto(const Json& v, const QString&, VideoCodecOption& out) {
    out = enumOr(v, videoCodecFromString, VideoCodecOption::h264);
}
void readInto(const Json& v, const QString&, AudioCodecOption& out) {
    out = enumOr(v, audioCodecFromString, AudioCodecOption::aac);
}
void readInto(const Json& v, const QString&, ResolutionOption& out) {
    out = enumOr(v, resolutionFromString, ResolutionOption::original);
}
void readInto(const Json& v, const QString&, RotateOption& out) {
    out = enumOr(v, rotateFromString, RotateOption::cw90);
}
void readInto(const Json& v, const QString&, WatermarkPosition& out) {
    out = enumOr(v, watermarkPositionFromString, WatermarkPosition::bottomRight);
}

// Appends, so it relies on the reader passing a fresh list. A bad value is reported under the
// field's key, not under the entry's.
void readInto(const Json& v, const QString& where, ConversionMetadata& out) {
    for (const auto& [key, value] : JsonFields::requireObject(v, where).items())
        out.append({QString::fromStdString(key), JsonFields::text(value, where)});
}

void readInto(const Json& v, const QString& where, TrimRange& out) {
    const Json& o = JsonFields::requireObject(v, where);
    // Braced initialisers run left to right, so when both members are faulty the error names
    // trim.startMs.
    out = {recordInteger(o, "trim", "startMs"), recordInteger(o, "trim", "endMs")};
}

void readInto(const Json& v, const QString& where, CropConfig& out) {
    const Json& o = JsonFields::requireObject(v, where);
    out = {recordInteger(o, "crop", "x"), recordInteger(o, "crop", "y"), recordInteger(o, "crop", "width"),
           recordInteger(o, "crop", "height")};
}

// An empty object gives bottom, 24, white and a width of 2, but no border colour; the black border
// comes only from standard().
void readInto(const Json& v, const QString& where, TextOverlayConfig& out) {
    const Json& o = JsonFields::requireObject(v, where);
    const char* r = "textOverlayConfig";
    out.position = optionalOr(o, r, "position", out.position, JsonFields::text);
    out.fontSize = optionalOr(o, r, "fontSize", out.fontSize, JsonFields::integer);
    out.fontColor = optionalOr(o, r, "fontColor", out.fontColor, JsonFields::text);
    if (const Json* border = JsonLenient::member(o, "borderColor"))
        out.borderColor = JsonFields::text(*border, nested(r, "borderColor"));
    out.borderWidth = optionalOr(o, r, "borderWidth", out.borderWidth, JsonFields::integer);
}

void readInto(const Json& v, const QString& where, BlurRegion& out) {
    const Json& o = JsonFields::requireObject(v, where);
    const char* r = "blurRegion";
    out.x = recordInteger(o, r, "x");
    out.y = recordInteger(o, r, "y");
    out.width = recordInteger(o, r, "width");
    out.height = recordInteger(o, r, "height");
    out.type = optionalOr(o, r, "type", out.type, JsonFields::text);
    out.strength = optionalOr(o, r, "strength", out.strength, JsonFields::integer);
}

void readInto(const Json& v, const QString& where, PipConfig& out) {
    const Json& o = JsonFields::requireObject(v, where);
    const char* r = "pipConfig";
    // The path is the one required member here; position and scale keep their defaults when
    // absent.
    out.overlayPath = JsonFields::text(JsonLenient::memberOrNull(o, "overlayPath"), nested(r, "overlayPath"));
    out.position = optionalOr(o, r, "position", out.position, JsonFields::text);
    out.scale = optionalOr(o, r, "scale", out.scale, JsonFields::number);
}

void readInto(const Json& v, const QString& where, SplitScreenConfig& out) {
    const Json& o = JsonFields::requireObject(v, where);
    out.filePaths =
        JsonFields::textList(JsonLenient::memberOrNull(o, "filePaths"), nested("splitScreen", "filePaths"));
    out.layout = optionalOr(o, "splitScreen", "layout", out.layout, JsonFields::text);
}

// Neither a source index nor a file path is demanded. Errors carry no position in the list: a bad
// language in any track is reported as subtitleTracks.language.
void readInto(const Json& v, const QString& where, QList<SubtitleTrackSpec>& out) {
    const char* r = "subtitleTracks";
    for (const Json& item : JsonFields::requireArray(v, where)) {
        const Json& o = JsonFields::requireObject(item, where);
        SubtitleTrackSpec track;
        if (const Json* index = JsonLenient::member(o, "sourceIndex"))
            track.sourceIndex = JsonFields::integer(*index, nested(r, "sourceIndex"));
        if (const Json* path = JsonLenient::member(o, "filePath"))
            track.filePath = JsonFields::text(*path, nested(r, "filePath"));
        track.language = optionalOr(o, r, "language", track.language, JsonFields::text);
        if (const Json* title = JsonLenient::member(o, "title"))
            track.title = JsonFields::text(*title, nested(r, "title"));
        out.append(std::move(track));
    }
}

// Looks up only the listed keys, which is how unknown ones get ignored, and leaves a field at its
// default when its key is absent.
struct ConversionJsonReader {
    const Json& in;
    template <class T> void operator()(const char* key, T& field) {
        if (const Json* value = JsonLenient::member(in, key))
            readInto(*value, QString::fromLatin1(key), field);
    }
    template <class T> void operator()(const char* key, std::optional<T>& field) {
        if (const Json* value = JsonLenient::member(in, key)) {
            // Reading into a fresh value gives the nested readers their defaults and empty lists
            // to start from, and leaves the field none if the read throws.
            T read{};
            readInto(*value, QString::fromLatin1(key), read);
            field = std::move(read);
        }
    }
};

// The template swallows every type that holds no real number, while the exact overloads win for
// the others. A new record with a double inside, or a plain double field, needs its own overload
// or it goes unnoticed. The first hit is kept, so with both speed and brightness NaN the answer is
// speed.
struct NonFiniteFinder {
    std::optional<QString>& found;
    template <class T> void operator()(const char*, const T&) {}
    void operator()(const char* key, const std::optional<double>& value) {
        if (!found && value && !std::isfinite(*value))
            found = QString::fromLatin1(key);
    }
    // Reports the field's key, pipConfig, without naming the scale inside it.
    void operator()(const char* key, const std::optional<PipConfig>& pip) {
        if (!found && pip && !std::isfinite(pip->scale))
            found = QString::fromLatin1(key);
    }
};

} // namespace

ConversionConfigTypeError::ConversionConfigTypeError(const QString& key)
    : std::runtime_error(
          QStringLiteral("Conversion option has the wrong type or is missing: %1").arg(key).toStdString()) {}

TextOverlayConfig TextOverlayConfig::standard() {
    TextOverlayConfig style;
    style.borderColor = QStringLiteral("black");
    return style;
}

// Any one of the three conditions is enough, so mp4 with removeVideo counts as audio only. An
// unset videoCodec does not match the codec option none, since an empty optional never equals a
// value.
bool ConversionConfig::isAudioOnly() const {
    return outputFormatCategory(outputFormat) == OutputFormatCategory::audio ||
           videoCodec == VideoCodecOption::none || removeVideo;
}

// Worth asking before writing: dump() turns an infinity or NaN into null, so the value is lost in
// the text, and a NaN and an infinity in the same field compare equal.
std::optional<QString> ConversionConfig::nonFiniteReal() const {
    std::optional<QString> found;
    visitConversionFields(*this, NonFiniteFinder{found});
    return found;
}

Json ConversionConfig::toJson() const {
    Json out = Json::object();
    visitConversionFields(*this, ConversionJsonWriter{out});
    return out;
}

QString ConversionConfig::toJsonString() const {
    return QString::fromStdString(toJson().dump());
}

ConversionConfig ConversionConfig::fromJson(const Json& object) {
    // Checked first because the visitor looks up members by key; an array, for instance, is
    // reported under the name (configuration).
    if (!object.is_object())
        typeError(QStringLiteral("(configuration)"));
    ConversionConfig config;
    try {
        visitConversionFields(config, ConversionJsonReader{object});
    } catch (const JsonFieldTypeError& error) {
        // The key already holds the dotted path for nested members, such as crop.width, and is
        // passed on unchanged. Other exception types are not translated.
        typeError(error.key());
    }
    return config;
}

// Parsing happens before fromJson is entered, so whatever the bounded reader throws reaches the
// caller as it is.
ConversionConfig ConversionConfig::fromJsonString(const QString& text) {
    return fromJson(parseBoundedJson(text.toUtf8()));
}

// Hashes the same text that operator== compares, so equal configurations get equal hashes for the
// same seed; the two must change together. Each call writes out the whole configuration.
size_t qHash(const ConversionConfig& config, size_t seed) {
    return ::qHash(config.toJsonString(), seed);
}

} // namespace korvel
