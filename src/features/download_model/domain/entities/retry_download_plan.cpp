/*
 * Turns a download plan into versioned JSON text and back, and makes copies with its run-time
 * fields set or cleared. Both directions walk the same key table: std::visit hands each row's
 * member pointer to Writer or Reader, where the field's type picks the overload. A persisted field
 * of a type already handled therefore needs only its row and the array size, while a new type
 * needs a variant alternative and an overload in both visitors. Reading is all or nothing: one
 * refused value discards the plan.
 */
#include "features/download_model/domain/entities/retry_download_plan.h"

#include "core/utils/json.h"
#include "features/download_model/domain/entities/text_parse_memo.h"
#include "core/utils/json_fields.h"

#include <array>
#include <variant>

namespace korvel {

namespace {

using Plan = RetryDownloadPlan;
using Member = std::variant<std::optional<QString> Plan::*, std::optional<qint64> Plan::*, bool Plan::*,
                            QStringList Plan::*, QString Plan::*,
                            std::optional<PlaybackPlatformTarget> Plan::*,
                            std::optional<std::vector<ChapterRange>> Plan::*, DownloadOptionPart>;

// Ties a JSON key to the field it stores. In a row that holds a DownloadOptionPart the name is not
// used, since the visitors pass only the part on.
struct Key {
    const char* name;
    Member member;
};

// The persisted fields in their stored order; each part of the download
// options stands for its own run of keys; the run-time fields are absent on
// purpose.
const std::array<Key, 38> kKeys = {{
    {"format", &Plan::format},
    {"sortOptions", &Plan::sortOptions},
    {"videoFormat", &Plan::videoFormat},
    {"audioFormat", &Plan::audioFormat},
    {"audioBitrateKbps", &Plan::audioBitrateKbps},
    {"mergeFormatPriority", &Plan::mergeFormatPriority},
    {"remuxVideo", &Plan::remuxVideo},
    {"recodeVideo", &Plan::recodeVideo},
    {"extractAudio", &Plan::extractAudio},
    {"enforceUniversalPlaybackProfile", &Plan::enforceUniversalPlaybackProfile},
    {"playbackTarget", &Plan::playbackTarget},
    {"outputVideoCodec", &Plan::outputVideoCodec},
    {"outputAudioCodec", &Plan::outputAudioCodec},
    {"maxVideoHeight", &Plan::maxVideoHeight},
    {"targetVideoHeight", &Plan::targetVideoHeight},
    {"forceKeyframesAtCuts", &Plan::forceKeyframesAtCuts},
    {"skipDownload", &Plan::skipDownload},
    {"youtubeAvailability", &Plan::youtubeAvailability},
    {"subtitlesEnabled", &Plan::subtitlesEnabled},
    {"subtitlesLanguages", &Plan::subtitlesLanguages},
    {"subtitlesFormat", &Plan::subtitlesFormat},
    {"embedSubtitles", &Plan::embedSubtitles},
    {"includeAutoSubs", &Plan::includeAutoSubs},
    {"autoSubsOnly", &Plan::autoSubsOnly},
    {"requireSubtitles", &Plan::requireSubtitles},
    {"downloadOptions", DownloadOptionPart::file},
    {"sponsorBlockEnabled", &Plan::sponsorBlockEnabled},
    {"sponsorBlockAction", &Plan::sponsorBlockAction},
    {"sponsorBlockCategories", &Plan::sponsorBlockCategories},
    {"splitChapters", &Plan::splitChapters},
    {"liveFromStart", &Plan::liveFromStart},
    {"isLiveStream", &Plan::isLiveStream},
    {"filenameTemplate", &Plan::filenameTemplate},
    {"requireProcessTreeContainment", &Plan::requireProcessTreeContainment},
    {"tiktokRemoveWatermark", &Plan::tiktokRemoveWatermark},
    {"fetch", DownloadOptionPart::fetch},
    {"customPostprocessorArgs", &Plan::customPostprocessorArgs},
    {"selectedChapterRanges", &Plan::selectedChapterRanges},
}};

// An absent value is written as null instead of being left out; Reader skips null, so the field
// comes back absent.
Json textJson(const std::optional<QString>& text) {
    return text ? Json(toStdString(*text)) : Json(nullptr);
}

Json listJson(const QStringList& values) {
    Json out = Json::array();
    for (const auto& value : values)
        out.push_back(toStdString(value));
    return out;
}

Json rangesJson(const std::optional<std::vector<ChapterRange>>& ranges) {
    if (!ranges)
        return nullptr;
    // No selection is null and an empty selection is [], so the two stay distinct when read back.
    // A range from 1.5 s to 4 s becomes [1500,4000].
    Json out = Json::array();
    for (const auto& range : *ranges)
        out.push_back(Json::array({qint64(range.start.count()), qint64(range.end.count())}));
    return out;
}

// Visitor for one row of kKeys. It only borrows the plan and the output object, so it must not
// outlive the call that builds it.
struct Writer {
    const Plan& plan;
    Json& out;
    const char* name;

    // The pointer's type selects the value() overload at compile time; a field type without one
    // does not compile.
    template <class Field> void operator()(Field Plan::*m) const { out[name] = value(plan, m); }
    // A part of the download options writes its own keys.
    void operator()(DownloadOptionPart part) const { writeDownloadOptions(plan.downloadOptions, out, part); }

    static Json value(const Plan& plan, std::optional<QString> Plan::*m) { return textJson(plan.*m); }
    static Json value(const Plan& plan, std::optional<qint64> Plan::*m) {
        return plan.*m ? Json(*(plan.*m)) : Json(nullptr);
    }
    static Json value(const Plan& plan, bool Plan::*m) { return plan.*m; }
    static Json value(const Plan& plan, QStringList Plan::*m) { return listJson(plan.*m); }
    static Json value(const Plan& plan, QString Plan::*m) { return toStdString(plan.*m); }
    static Json value(const Plan& plan, std::optional<PlaybackPlatformTarget> Plan::*m) {
        return plan.*m ? Json(toStdString(toString(*(plan.*m)))) : Json(nullptr);
    }
    static Json value(const Plan& plan, std::optional<std::vector<ChapterRange>> Plan::*m) {
        return rangesJson(plan.*m);
    }
};

// Reads the key, when present and not null, into the plan; false for a value of the wrong type.
struct Reader {
    Plan& plan;
    const Json& object;
    const char* name;

    template <class Field> bool operator()(Field Plan::*m) const {
        const auto found = object.find(name);
        // The end test must come first, as the iterator cannot be dereferenced there. A missing or
        // null key succeeds and keeps the field's default: a null "subtitlesFormat" leaves "srt".
        return found == object.end() || found->is_null() || read(plan, *found, m);
    }
    // A part of the download options reads its own keys.
    bool operator()(DownloadOptionPart part) const {
        return readDownloadOptions(object, plan.downloadOptions, part);
    }

    static bool read(Plan& plan, const Json& value, std::optional<QString> Plan::*m) {
        if (!value.is_string())
            return false;
        plan.*m = jsonString(value);
        return true;
    }
    static bool read(Plan& plan, const Json& value, QString Plan::*m) {
        if (!value.is_string())
            return false;
        plan.*m = jsonString(value);
        return true;
    }
    static bool read(Plan& plan, const Json& value, std::optional<qint64> Plan::*m) {
        // A value that yields no integer leaves the field alone and fails the read, which drops
        // the plan.
        const auto number = JsonFields::integerValue(value);
        if (number)
            plan.*m = *number;
        return number.has_value();
    }
    static bool read(Plan& plan, const Json& value, bool Plan::*m) {
        if (!value.is_boolean())
            return false;
        plan.*m = value.get<bool>();
        return true;
    }
    // Only the string elements count: a list written by a looser writer keeps its usable part.
    static bool read(Plan& plan, const Json& value, QStringList Plan::*m) {
        if (!value.is_array())
            return false;
        QStringList out;
        for (const auto& element : value)
            if (element.is_string())
                out << jsonString(element);
        // Replaces the default list instead of adding to it: [] gives no languages rather than
        // "en", and ["de", 5] gives just "de".
        plan.*m = out;
        return true;
    }
    static bool read(Plan& plan, const Json& value, std::optional<PlaybackPlatformTarget> Plan::*m) {
        if (!value.is_string())
            return false;
        // A target name that is not recognised counts as a wrong value, so the whole plan is
        // refused rather than run without its target.
        const auto target = playbackPlatformTargetFromString(jsonString(value));
        plan.*m = target;
        return target.has_value();
    }
    static bool read(Plan& plan, const Json& value, std::optional<std::vector<ChapterRange>> Plan::*m) {
        if (!value.is_array())
            return false;
        std::vector<ChapterRange> ranges;
        for (const auto& element : value) {
            // An element that is not a pair is skipped, so [[0,1000],[5]] gives one range. The
            // size test also has to precede the indexing below, which is undefined past the end of
            // a const array.
            if (!element.is_array() || element.size() != 2)
                continue;
            const auto start = JsonFields::integerValue(element[0]);
            const auto end = JsonFields::integerValue(element[1]);
            // Unlike a wrong shape, a pair with a bound that is no integer fails the whole plan.
            if (!start || !end)
                return false;
            ranges.push_back({std::chrono::milliseconds(*start), std::chrono::milliseconds(*end)});
        }
        plan.*m = std::move(ranges);
        return true;
    }
};

// Checks that the text is a plan of this version before any field is read, then fills a default
// plan row by row.
std::optional<RetryDownloadPlan> readPlan(const QString& text) {
    const Json json = parseJsonLenient(text.toUtf8());
    if (!json.is_object())
        return std::nullopt;
    const auto version = json.find("version");
    // integerValue() gives an optional, and an empty one compares unequal to kVersion, so a
    // version that is no integer is refused just like version 2.
    if (version == json.end() || JsonFields::integerValue(*version) != Plan::kVersion)
        return std::nullopt;
    // Only the gallery plan writes "kind": such a text is never a retry plan.
    if (json.contains("kind"))
        return std::nullopt;
    // Starts from the member defaults, which is what absent keys end up with.
    RetryDownloadPlan plan;
    for (const auto& key : kKeys) {
        if (!std::visit(Reader{plan, json, key.name}, key.member))
            return std::nullopt;
    }
    return plan;
}

} // namespace

// Run-time fields have no row in kKeys and so cannot reach the text; a plan read back from it has
// them empty.
QString RetryDownloadPlan::toJsonString() const {
    Json out = Json::object();
    out["version"] = kVersion;
    for (const auto& key : kKeys)
        std::visit(Writer{*this, out, key.name}, key.member);
    return toQString(out.dump());
}

std::optional<RetryDownloadPlan> RetryDownloadPlan::tryFromJsonString(const std::optional<QString>& text) {
    // Answers a row without a plan before the memo is touched.
    if (!text || text->isEmpty())
        return std::nullopt;
    // Rows read their plan at every look they build.
    thread_local TextParseMemo<std::optional<RetryDownloadPlan>> kept;
    // readPlan() depends on the text alone, so a kept result does not go stale. The memo is per
    // thread and needs no lock.
    return kept.get(*text, [](const QString& plan) { return readPlan(plan); });
}

RetryDownloadPlan
RetryDownloadPlan::withAuthentication(const std::optional<QString>& cookiesFileValue,
                                      const std::optional<QString>& cookiesFromBrowserValue,
                                      std::shared_ptr<const void> lease) const {
    // Clearing first keeps earlier credentials from mixing with the new ones: a plan that held
    // Netscape cookie text and now gets a cookie file carries the file only. The media info and
    // URL override of the earlier run go too.
    RetryDownloadPlan copy = withoutCookies();
    copy.cookiesFile = cookiesFileValue;
    copy.cookiesFileLease = std::move(lease);
    copy.cookiesFromBrowser = cookiesFromBrowserValue;
    return copy;
}

// Clears more than cookies: the resolved media info and the source URL override as well. A new
// run-time field must be reset here too, and withAuthentication() then follows. Resetting the
// lease gives up only the copy's share; this plan still holds its own.
RetryDownloadPlan RetryDownloadPlan::withoutCookies() const {
    RetryDownloadPlan copy = *this;
    copy.cookiesFile.reset();
    copy.cookiesFileLease.reset();
    copy.cookiesNetscapeContent.reset();
    copy.cookiesFromBrowser.reset();
    copy.resolvedMediaInfoJson.reset();
    copy.sourceUrlOverride.reset();
    return copy;
}

RetryDownloadPlan RetryDownloadPlan::copyWithBrowserOverrides(const BrowserOverrides& overrides) const {
    RetryDownloadPlan copy = *this;
    // The outer optional says whether to override, the inner one is the new value: an outer value
    // holding nullopt clears the field, an empty outer one leaves it.
    const auto apply = [](std::optional<QString>& field, const Override<std::optional<QString>>& value) {
        if (value)
            field = *value;
    };
    // The format and the two flags below are persisted fields, so overriding them also changes
    // what toJsonString() writes for the copy.
    apply(copy.format, overrides.format);
    apply(copy.cookiesFile, overrides.cookiesFile);
    apply(copy.cookiesNetscapeContent, overrides.cookiesNetscapeContent);
    apply(copy.cookiesFromBrowser, overrides.cookiesFromBrowser);
    apply(copy.resolvedMediaInfoJson, overrides.resolvedMediaInfoJson);
    apply(copy.sourceUrlOverride, overrides.sourceUrlOverride);
    // Tests whether an override is present, not its value, so an explicit false does switch the
    // flag off.
    if (overrides.extractAudio)
        copy.extractAudio = *overrides.extractAudio;
    if (overrides.forceKeyframesAtCuts)
        copy.forceKeyframesAtCuts = *overrides.forceKeyframesAtCuts;
    return copy;
}

} // namespace korvel
