#include "features/browser/domain/browser_download_envelope.h"

#include "core/utils/json_fields.h"
#include "features/browser/domain/browser_format_error.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace korvel::browser {

namespace {

constexpr qsizetype kMaxEnvelopeBytes = 32'768;
constexpr qsizetype kMaxSourceUrl = 16'384;
constexpr qsizetype kMaxPageUrl = 8'192;
constexpr qsizetype kMaxHeaderBytes = 16'384;
constexpr int kMaxHeaders = 32;
constexpr qint64 kMaxTrimMs = 604'800'000;

[[noreturn]] void invalid(const char* code) {
    throw BrowserFormatError(QString::fromLatin1(code));
}

void require(bool condition, const char* code) {
    if (!condition)
        invalid(code);
}

// Every required key present, nothing outside the two sets.
bool hasExactKeys(const Json& object, const QStringList& required, const QStringList& optional = {}) {
    if (!object.is_object())
        return false;
    for (const QString& key : required) {
        if (!object.contains(toStdString(key)))
            return false;
    }
    for (const auto& [key, value] : object.items()) {
        const QString name = toQString(key);
        if (!required.contains(name) && !optional.contains(name))
            return false;
    }
    return true;
}

bool matches(const QString& text, const QRegularExpression& pattern) {
    return pattern.match(text).hasMatch();
}

bool isToken(const Json& value, qsizetype maxLength) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*\\z"));
    if (!value.is_string())
        return false;
    const QString text = jsonString(value);
    return !text.isEmpty() && text.size() <= maxLength && matches(text, pattern);
}

bool isOptionalToken(const Json& object, const char* key, qsizetype maxLength) {
    const Json* value = JsonLenient::member(object, key);
    return !value || isToken(*value, maxLength);
}

bool isOpaqueId(const Json& value, const QString& prefix) {
    if (!value.is_string())
        return false;
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                     QStringLiteral("_[0-9a-f]{24}\\z"));
    return matches(jsonString(value), pattern);
}

bool isIntegerIn(const Json& value, qint64 low, qint64 high) {
    const std::optional<qint64> number = JsonFields::integerValue(value);
    return number && *number >= low && *number <= high;
}

// A list of distinct items, each passing `accept`.
template <class Accept>
bool isDistinctList(const Json& value, int maxItems, Accept accept) {
    if (!value.is_array() || int(value.size()) > maxItems)
        return false;
    QSet<QString> seen;
    for (const Json& item : value) {
        if (!accept(item))
            return false;
        const QString text = jsonString(item);
        if (seen.contains(text))
            return false;
        seen.insert(text);
    }
    return true;
}

bool isWebUri(const Json& value, qsizetype maxLength) {
    if (!value.is_string())
        return false;
    const QString text = jsonString(value);
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasFragment();
}

bool isMimeType(const Json& value) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,62}/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,62}\\z"));
    if (!value.is_string())
        return false;
    const QString text = jsonString(value);
    return text.isEmpty() || (text.size() <= 128 && matches(text, pattern));
}

bool hasLineBreakOrNul(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// Absent, or text whose trimmed form is 1 to `maxLength` units on one line.
bool isOptionalLine(const Json& object, const char* key, qsizetype maxLength) {
    const Json* value = JsonLenient::member(object, key);
    if (!value)
        return true;
    if (!value->is_string())
        return false;
    const QString trimmed = jsonString(*value).trimmed();
    return !trimmed.isEmpty() && trimmed.size() <= maxLength && !hasLineBreakOrNul(trimmed);
}

std::optional<QString> trimmed(const std::optional<QString>& text) {
    return text ? std::optional<QString>(text->trimmed()) : std::nullopt;
}

std::optional<QMap<QString, QString>> safeHeaders(const Json* headers) {
    if (!headers)
        return QMap<QString, QString>{};
    if (!headers->is_object() || int(headers->size()) > kMaxHeaders)
        return std::nullopt;
    static const QSet<QString> allowed = {
        QStringLiteral("accept"),          QStringLiteral("accept-language"),
        QStringLiteral("cache-control"),   QStringLiteral("content-type"),
        QStringLiteral("dnt"),             QStringLiteral("origin"),
        QStringLiteral("pragma"),          QStringLiteral("priority"),
        QStringLiteral("referer"),         QStringLiteral("sec-ch-ua"),
        QStringLiteral("sec-ch-ua-mobile"), QStringLiteral("sec-ch-ua-platform"),
        QStringLiteral("sec-fetch-dest"),  QStringLiteral("sec-fetch-mode"),
        QStringLiteral("sec-fetch-site"),  QStringLiteral("sec-fetch-user"),
        QStringLiteral("upgrade-insecure-requests"), QStringLiteral("user-agent"),
        QStringLiteral("x-requested-with")};
    QMap<QString, QString> result;
    qsizetype total = 0;
    for (const auto& [rawName, rawValue] : headers->items()) {
        const QString name = toQString(rawName).toLower();
        if (!allowed.contains(name) || result.contains(name) || !rawValue.is_string())
            return std::nullopt;
        const QString value = jsonString(rawValue);
        const qsizetype bytes = value.toUtf8().size();
        if (value.isEmpty() || bytes > kMaxHeaderBytes || hasLineBreakOrNul(value))
            return std::nullopt;
        total += bytes + name.toUtf8().size();
        if (total > kMaxHeaderBytes)
            return std::nullopt;
        result.insert(name, value);
    }
    return result;
}

bool hostEndsWithDomain(const QString& host, const QString& domain) {
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

QString hostOf(const QString& url) {
    return QUrl(url).host().toLower();
}

bool isBrowserYtDlpHost(const QString& host) {
    return isYoutubeHost(host) || hostEndsWithDomain(host, QStringLiteral("instagram.com")) ||
           hostEndsWithDomain(host, QStringLiteral("facebook.com"));
}

template <class Enum>
std::optional<Enum> enumValue(const Json& value, const QStringList& names) {
    const qsizetype index = value.is_string() ? names.indexOf(jsonString(value)) : -1;
    if (index < 0)
        return std::nullopt;
    return Enum(index);
}

BrowserDownloadSelection readSelection(const Json& intent) {
    const Json& selection = intent["selection"];
    static const QStringList required = {QStringLiteral("mode"), QStringLiteral("audioOptionIds"),
                                         QStringLiteral("container"), QStringLiteral("operation"),
                                         QStringLiteral("trim")};
    static const QStringList optional = {QStringLiteral("videoOptionId"), QStringLiteral("targetVideoCodec"),
                                         QStringLiteral("targetAudioCodec")};
    require(hasExactKeys(selection, required, optional), "selection_shape_invalid");

    BrowserDownloadSelection result;
    const auto mode = enumValue<BrowserSelectionMode>(selection["mode"], {QStringLiteral("video"), QStringLiteral("audio")});
    require(mode.has_value(), "selection_policy_invalid");
    result.mode = *mode;
    if (result.mode == BrowserSelectionMode::video)
        require(selection.contains("videoOptionId") && isOpaqueId(selection["videoOptionId"], QStringLiteral("opt")),
                "selection_policy_invalid");
    else
        require(!JsonLenient::member(selection, "videoOptionId"), "selection_policy_invalid");
    static const QStringList containers = {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm"),
                                           QStringLiteral("mp3"), QStringLiteral("m4a")};
    require(isToken(selection["container"], 16) && containers.contains(jsonString(selection["container"])),
            "selection_policy_invalid");
    result.container = jsonString(selection["container"]);
    const auto operation = enumValue<BrowserDownloadOperation>(
        selection["operation"], {QStringLiteral("remux"), QStringLiteral("transcode")});
    require(operation.has_value() && isOptionalToken(selection, "targetVideoCodec", 80) &&
                isOptionalToken(selection, "targetAudioCodec", 80),
            "selection_policy_invalid");
    result.operation = *operation;
    result.targetVideoCodec = JsonLenient::optionalText(selection, "targetVideoCodec");
    result.targetAudioCodec = JsonLenient::optionalText(selection, "targetAudioCodec");
    require(isDistinctList(selection["audioOptionIds"], 16, [](const Json& item) { return isToken(item, 80); }),
            "audio_options_invalid");

    const Json& trim = selection["trim"];
    if (!trim.is_null()) {
        static const QStringList trimKeys = {QStringLiteral("startMs"), QStringLiteral("endMs"),
                                             QStringLiteral("accuracy")};
        require(hasExactKeys(trim, trimKeys) && isIntegerIn(trim["startMs"], 0, kMaxTrimMs) &&
                    isIntegerIn(trim["endMs"], 1, kMaxTrimMs),
                "trim_invalid");
        BrowserDownloadTrim cut;
        cut.startMs = trim["startMs"].get<qint64>();
        cut.endMs = trim["endMs"].get<qint64>();
        const auto accuracy =
            enumValue<BrowserTrimAccuracy>(trim["accuracy"], {QStringLiteral("fast"), QStringLiteral("exact")});
        require(cut.startMs < cut.endMs && accuracy.has_value(), "trim_invalid");
        cut.accuracy = *accuracy;
        result.trim = cut;
    }
    return result;
}

// The rules each kind adds to the generic ones.
void checkKind(const BrowserDownloadRecipe& recipe, BrowserSelectionMode mode, bool selectionHasAudioOptions,
               qint64 recipeSchema) {
    const BrowserRecipeKind kind = recipe.kind;
    const bool pageOrSourceAware = kind == BrowserRecipeKind::ytdlp || kind == BrowserRecipeKind::resolved;
    require(!recipe.pageUrl || !isYoutubeHost(hostOf(*recipe.pageUrl)) || pageOrSourceAware, "recipe_invalid");
    const bool hasAudioIds = !recipe.audioFormatIds.isEmpty();
    if (kind == BrowserRecipeKind::ytdlp || kind == BrowserRecipeKind::dash || kind == BrowserRecipeKind::resolved) {
        require(recipeSchema == 2, "recipe_compatibility_invalid");
        if (kind == BrowserRecipeKind::ytdlp) {
            require(recipe.headers.isEmpty(), "recipe_headers_invalid");
            const QUrl source(recipe.sourceUrl);
            require(source.scheme().toLower() == QLatin1String("https") && isBrowserYtDlpHost(hostOf(recipe.sourceUrl)),
                    "recipe_invalid");
        }
        if (mode == BrowserSelectionMode::audio)
            require(!recipe.videoFormatId && hasAudioIds, "recipe_format_invalid");
        else
            require(recipe.videoFormatId && (!selectionHasAudioOptions || hasAudioIds || recipe.audioLanguage),
                    "recipe_format_invalid");
        if (kind != BrowserRecipeKind::resolved) {
            require(recipe.audioSourceUrls.isEmpty() && !recipe.videoCodec && !recipe.audioCodec &&
                        !recipe.audioMimeType,
                    "recipe_format_invalid");
        } else {
            const qsizetype audioUrls = recipe.audioSourceUrls.size();
            require(audioUrls <= 1 && (audioUrls == 0 || recipe.audioFormatIds.size() == 1) &&
                        recipe.audioMimeType.has_value() == (audioUrls == 1),
                    "recipe_format_invalid");
        }
        return;
    }
    require(recipeSchema == 1, "recipe_compatibility_invalid");
    require(!recipe.videoFormatId && !recipe.audioLanguage && !recipe.videoCodec && !recipe.audioCodec &&
                !recipe.audioMimeType && !hasAudioIds && recipe.audioSourceUrls.isEmpty(),
            "recipe_format_invalid");
}

BrowserDownloadRecipe readRecipe(const Json& envelope, BrowserSelectionMode mode, bool selectionHasAudioOptions,
                                 qint64 recipeSchema) {
    const Json& recipe = envelope["recipe"];
    static const QStringList required = {QStringLiteral("kind"), QStringLiteral("sourceUrl"),
                                         QStringLiteral("mimeType")};
    static const QStringList optional = {
        QStringLiteral("pageUrl"),       QStringLiteral("headers"),        QStringLiteral("videoFormatId"),
        QStringLiteral("audioFormatIds"), QStringLiteral("audioSourceUrls"), QStringLiteral("audioLanguage"),
        QStringLiteral("videoCodec"),    QStringLiteral("audioCodec"),     QStringLiteral("audioMimeType"),
        QStringLiteral("title"),         QStringLiteral("qualityLabel")};
    require(hasExactKeys(recipe, required, optional), "recipe_shape_invalid");

    BrowserDownloadRecipe result;
    const auto headers = safeHeaders(JsonLenient::member(recipe, "headers"));
    require(headers.has_value(), "recipe_headers_invalid");
    result.headers = *headers;
    const auto kind = enumValue<BrowserRecipeKind>(
        recipe["kind"], {QStringLiteral("direct"), QStringLiteral("hls"), QStringLiteral("dash"), QStringLiteral("f4m"),
                         QStringLiteral("ytdlp"), QStringLiteral("resolved")});
    require(kind.has_value(), "recipe_invalid");
    result.kind = *kind;

    const auto token80 = [](const Json& item) { return isToken(item, 80); };
    const auto sourceUri = [](const Json& item) { return isWebUri(item, kMaxSourceUrl); };
    require(isOptionalToken(recipe, "videoFormatId", 80) &&
                (!JsonLenient::member(recipe, "audioFormatIds") ||
                 isDistinctList(recipe["audioFormatIds"], 4, token80)) &&
                isOptionalToken(recipe, "audioLanguage", 80) &&
                (!JsonLenient::member(recipe, "audioSourceUrls") ||
                 isDistinctList(recipe["audioSourceUrls"], 4, sourceUri)) &&
                isOptionalToken(recipe, "videoCodec", 80) && isOptionalToken(recipe, "audioCodec", 80),
            "recipe_format_invalid");
    result.videoFormatId = JsonLenient::optionalText(recipe, "videoFormatId");
    result.audioFormatIds = JsonLenient::optionalTextList(recipe, "audioFormatIds").value_or(QStringList());
    result.audioLanguage = JsonLenient::optionalText(recipe, "audioLanguage");
    result.audioSourceUrls = JsonLenient::optionalTextList(recipe, "audioSourceUrls").value_or(QStringList());
    result.videoCodec = JsonLenient::optionalText(recipe, "videoCodec");
    result.audioCodec = JsonLenient::optionalText(recipe, "audioCodec");

    require((!JsonLenient::member(recipe, "audioMimeType") || isMimeType(recipe["audioMimeType"])) &&
                isOptionalLine(recipe, "title", 512) && isOptionalLine(recipe, "qualityLabel", 80) &&
                isWebUri(recipe["sourceUrl"], kMaxSourceUrl),
            "recipe_invalid");
    result.audioMimeType = JsonLenient::optionalText(recipe, "audioMimeType");
    result.title = trimmed(JsonLenient::optionalText(recipe, "title"));
    result.qualityLabel = trimmed(JsonLenient::optionalText(recipe, "qualityLabel"));
    result.sourceUrl = jsonString(recipe["sourceUrl"]);

    const auto page = JsonLenient::optionalText(recipe, "pageUrl");
    if (page && !page->isEmpty()) {
        require(isWebUri(recipe["pageUrl"], kMaxPageUrl), "recipe_page_invalid");
        result.pageUrl = page;
    } else {
        require(!JsonLenient::member(recipe, "pageUrl") || recipe["pageUrl"].is_string(),
                "recipe_page_invalid");
    }

    checkKind(result, mode, selectionHasAudioOptions, recipeSchema);

    const Json& mime = recipe["mimeType"];
    require(mime.is_null() || isMimeType(mime), "recipe_invalid");
    result.mimeType = jsonString(mime);
    return result;
}

} // namespace

bool isYoutubeHost(const QString& host) {
    const QString lower = host.toLower();
    return hostEndsWithDomain(lower, QStringLiteral("youtube.com")) || lower == QLatin1String("youtu.be");
}

BrowserDownloadEnvelope BrowserDownloadEnvelope::fromInboxJson(const Json& inbox, const QString& handoffId) {
    static const QStringList required = {QStringLiteral("v"), QStringLiteral("id"), QStringLiteral("intent"),
                                         QStringLiteral("recipe")};
    static const QStringList optional = {QStringLiteral("cookies"), QStringLiteral("sensitiveHeaders"),
                                         QStringLiteral("requestHeaderScopes"), QStringLiteral("_ack"),
                                         QStringLiteral("_acceptBeforeEpochMs")};
    require(hasExactKeys(inbox, required, optional), "handoff_shape_invalid");
    require(isIntegerIn(inbox["v"], 2, 3), "handoff_version_invalid");
    require(inbox["id"].is_string() && jsonString(inbox["id"]) == handoffId, "handoff_identity_invalid");
    Json envelope = Json::object();
    envelope["intent"] = inbox["intent"];
    envelope["recipe"] = inbox["recipe"];
    return fromJson(envelope, std::nullopt, int(inbox["v"].get<qint64>()));
}

BrowserDownloadEnvelope BrowserDownloadEnvelope::fromBytes(const QByteArray& encoded, int handoffVersion) {
    require(encoded.size() >= 1 && encoded.size() <= kMaxEnvelopeBytes, "envelope_size_invalid");
    const Json envelope = parseJsonLenient(encoded);
    require(envelope.is_object(), "envelope_not_object");
    return fromJson(envelope, encoded.size(), handoffVersion);
}

BrowserDownloadEnvelope BrowserDownloadEnvelope::fromJson(const Json& envelope, std::optional<qsizetype> encodedBytes,
                                                          int handoffVersion) {
    const qsizetype bytes = encodedBytes ? *encodedBytes : qsizetype(envelope.dump().size());
    require(bytes >= 1 && bytes <= kMaxEnvelopeBytes, "envelope_size_invalid");
    static const QStringList envelopeKeys = {QStringLiteral("intent"), QStringLiteral("recipe")};
    require(hasExactKeys(envelope, envelopeKeys), "envelope_shape_invalid");

    const Json& intent = envelope["intent"];
    static const QStringList intentKeys = {
        QStringLiteral("schemaVersion"), QStringLiteral("type"),        QStringLiteral("intentId"),
        QStringLiteral("analysisId"),    QStringLiteral("candidateId"), QStringLiteral("userGestureId"),
        QStringLiteral("catalogRevision"), QStringLiteral("selection"), QStringLiteral("recipeCompatibility")};
    require(hasExactKeys(intent, intentKeys), "intent_shape_invalid");
    require(isIntegerIn(intent["schemaVersion"], 1, 1) && jsonString(intent["type"]) == QLatin1String("DownloadIntent"),
            "intent_identity_invalid");
    require(isOpaqueId(intent["intentId"], QStringLiteral("intent")) &&
                isOpaqueId(intent["analysisId"], QStringLiteral("analysis")) &&
                isOpaqueId(intent["candidateId"], QStringLiteral("candidate")) &&
                isOpaqueId(intent["userGestureId"], QStringLiteral("gesture")) &&
                isIntegerIn(intent["catalogRevision"], 1, 1'000'000),
            "intent_identity_invalid");

    BrowserDownloadEnvelope result;
    result.intentId = jsonString(intent["intentId"]);
    result.analysisId = jsonString(intent["analysisId"]);
    result.handoffVersion = handoffVersion;
    result.selection = readSelection(intent);

    const Json& compatibility = intent["recipeCompatibility"];
    static const QStringList compatibilityKeys = {QStringLiteral("recipeSchema"), QStringLiteral("analyzerId"),
                                                  QStringLiteral("analyzerVersion"),
                                                  QStringLiteral("requiredDownloaderCapabilities")};
    static const QRegularExpression versionPattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.+-]*\\z"));
    const auto token128 = [](const Json& item) { return isToken(item, 128); };
    require(hasExactKeys(compatibility, compatibilityKeys) && isIntegerIn(compatibility["recipeSchema"], 1, 2) &&
                isToken(compatibility["analyzerId"], 128) && compatibility["analyzerVersion"].is_string() &&
                jsonString(compatibility["analyzerVersion"]).size() <= 64 &&
                matches(jsonString(compatibility["analyzerVersion"]), versionPattern) &&
                isDistinctList(compatibility["requiredDownloaderCapabilities"], 32, token128),
            "recipe_compatibility_invalid");
    result.requiredDownloaderCapabilities =
        JsonLenient::optionalTextList(compatibility, "requiredDownloaderCapabilities")
            .value_or(QStringList());

    result.recipe = readRecipe(envelope, result.selection.mode, !intent["selection"]["audioOptionIds"].empty(),
                               compatibility["recipeSchema"].get<qint64>());
    return result;
}

} // namespace korvel::browser
