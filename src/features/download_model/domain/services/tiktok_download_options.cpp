/*
 * Translates the stored choice of TikTok outputs to and from JSON, and turns that choice into the
 * list of qualities to download. Both readers first pass the "kind" test; a document that fails it
 * gives none. Selection works in two stages: exact locator matches come first, then one fallback
 * after another, each running only if the list built so far lacks what it would supply. The
 * fallbacks share that list and a set of taken locators, so their order decides the result.
 */
#include "features/download_model/domain/services/tiktok_download_options.h"

#include "core/utils/json_fields.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <tuple>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kHd = u"gallerydl:tiktok:video:hd"_s;
const QString kSd = u"gallerydl:tiktok:video:sd"_s;
const QString kWatermark = u"gallerydl:tiktok:video:watermark"_s;
const QString kAudio = u"gallerydl:tiktok:audio"_s;
// A prefix that a number completes, unlike the four whole locators above, so it is tested with
// startsWith.
const QString kPhotoPrefix = u"gallerydl:tiktok:photo:"_s;

bool isOutputsMap(const Json& value) {
    if (!value.is_object()) {
        return false;
    }
    const auto kind = value.find("kind");
    return kind != value.end() && jsonString(*kind) == "tiktok_outputs"_L1;
}

// True for "gallerydl:3" but not for "gallerydl:tiktok:photo:3" or "gallerydl:all:" locators,
// because only digits may follow the first colon.
bool isNumberedGalleryItem(const QString& locator) {
    static const QRegularExpression numbered(u"^gallerydl:\\d+$"_s);
    return numbered.match(locator).hasMatch();
}

bool isWatermarked(const Quality& quality) {
    if (quality.encryptedUrl == kWatermark || quality.encryptedUrl == "ytdlp:raw:download"_L1) {
        return true;
    }
    // The label decides only when the locator did not. "No watermark" also contains "watermark",
    // so the second test is needed to keep such a label clean.
    const QString label = quality.qualityText.toLower();
    return label.contains("watermark"_L1) && !label.contains("no watermark"_L1);
}

// Higher is better. The known locators are tested before the label, so a quality with the HD
// locator ranks 4 whatever its text says; a watermarked one ranks 0, below an unknown clean one at
// 1.
int videoRank(const Quality& quality) {
    if (quality.encryptedUrl == kHd) {
        return 4;
    }
    if (quality.encryptedUrl == kSd) {
        return 3;
    }
    if (quality.encryptedUrl == "ytdlp:best:mp4"_L1) {
        return 2;
    }
    return isWatermarked(quality) ? 0 : 1;
}

// Returns none when no quality passes the filter. Chapter splits and numbered gallery items are
// left out even if they are typed as video.
std::optional<Quality> bestVideo(const QList<Quality>& qualities, bool unwatermarkedOnly) {
    std::optional<Quality> best;
    const auto key = [](const Quality& q) {
        // Tuples compare from left to right, so size counts only when rank and height are equal:
        // of two rank 1 videos, a 1080 one beats a larger 720 one. An unknown height or size
        // counts as 0.
        return std::make_tuple(videoRank(q), QualityResolutionParser::heightForQuality(q).value_or(0), q.filesizeBytes.value_or(0));
    };
    for (const Quality& quality : qualities) {
        const bool candidate = quality.mediaType == MediaType::video
                               && !quality.encryptedUrl.contains(":split_chapters"_L1)
                               && !isNumberedGalleryItem(quality.encryptedUrl)
                               && !(unwatermarkedOnly && isWatermarked(quality));
        // Strictly better only, so ties keep list order.
        if (candidate && (!best || key(quality) > key(*best))) {
            best = quality;
        }
    }
    return best;
}

// The mp3 locator wins outright, whatever the bit rates. Without it the highest bit rate wins and
// file size breaks a tie; a missing rate or size counts as 0.
std::optional<Quality> bestAudio(const QList<Quality>& qualities) {
    for (const Quality& quality : qualities) {
        if (quality.encryptedUrl == "ytdlp:audio:mp3"_L1) {
            return quality;
        }
    }
    std::optional<Quality> best;
    for (const Quality& quality : qualities) {
        if (quality.mediaType != MediaType::audio) {
            continue;
        }
        const double rate = quality.tbr.value_or(0);
        const double bestRate = best ? best->tbr.value_or(0) : 0;
        if (!best || rate > bestRate
            || (rate == bestRate && quality.filesizeBytes.value_or(0) > best->filesizeBytes.value_or(0))) {
            best = quality;
        }
    }
    // Only the returned copy gets the fixed audio locator; the entry in the caller's list keeps
    // its number.
    if (best && isNumberedGalleryItem(best->encryptedUrl)) {
        best->encryptedUrl = kAudio;
    }
    return best;
}

} // namespace

std::optional<TikTokDownloadOptions> TikTokDownloadOptions::tryFromJson(const Json& value) {
    if (!isOutputsMap(value)) {
        return std::nullopt;
    }
    // Every output flag but the two video variants must be given; a flag of
    // another type refuses the document.
    TikTokDownloadOptions options;
    try {
        const auto hd = JsonFields::optionalBool(value, "hdVideo");
        const auto mp3 = JsonFields::optionalBool(value, "mp3Audio");
        const auto photos = JsonFields::optionalBool(value, "photos");
        if (!hd || !mp3 || !photos) {
            return std::nullopt;
        }
        options.hdVideo = *hd;
        // The two variants may be absent and then read as off, but a value of the wrong type still
        // ends in the catch below.
        options.sdVideo = JsonFields::optionalBool(value, "sdVideo").value_or(false);
        options.watermarkedVideo = JsonFields::optionalBool(value, "watermarkedVideo").value_or(false);
        options.mp3Audio = *mp3;
        options.photos = *photos;
    } catch (const JsonFieldTypeError&) {
        return std::nullopt;
    }
    if (!options.hasAnyOutput()) {
        return std::nullopt;
    }
    // A folder of blanks only becomes none, the same as an empty one.
    const QString folder = JsonLenient::textOr(value, "saveLocation").trimmed();
    options.saveLocation = folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    // An absent or null entry means true. This read stands outside the try block, so a wrong type
    // reaches the caller as an exception instead of ending as none.
    const auto library = value.find("createLibraryFolder");
    // A malformed document is unreadable, not a default: get<bool> throws.
    options.createLibraryFolder = library == value.end() || library->is_null() || library->get<bool>();
    return options;
}

Json TikTokDownloadOptions::toJson() const {
    Json json = Json::object();
    // Has to stay the exact text isOutputsMap compares with, or the written document could not be
    // read back.
    json["kind"] = "tiktok_outputs";
    json["version"] = 2;
    json["hdVideo"] = hdVideo;
    json["sdVideo"] = sdVideo;
    json["watermarkedVideo"] = watermarkedVideo;
    json["mp3Audio"] = mp3Audio;
    json["photos"] = photos;
    json["saveLocation"] = saveLocation ? Json(toStdString(*saveLocation)) : Json(nullptr);
    json["createLibraryFolder"] = createLibraryFolder;
    return json;
}

// Reads the preset without checking the output flags, so a map that tryFromJson refuses can still
// yield one. Only std::invalid_argument becomes none; other exceptions pass through.
std::optional<FormatPresetExtended> TikTokDownloadOptions::advancedPresetFromJson(const Json& value) {
    if (!isOutputsMap(value)) {
        return std::nullopt;
    }
    const auto preset = value.find("advancedPreset");
    if (preset == value.end() || !preset->is_object()) {
        return std::nullopt;
    }
    try {
        return FormatPresetExtended::fromJson(*preset);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

QList<Quality> selectTikTokProfileQualities(const VideoInfo& info, const TikTokDownloadOptions& options) {
    const QList<Quality>& qualities = info.availableQualities;
    QList<Quality> chosen;
    QSet<QString> taken;
    // The locator is the identity here: a quality found by two steps, or listed twice, is added
    // once.
    const auto add = [&](const Quality& quality) {
        if (!taken.contains(quality.encryptedUrl)) {
            taken.insert(quality.encryptedUrl);
            chosen.append(quality);
        }
    };
    // Looks at the list as it stands at the moment of the call, so each fallback sees what the
    // earlier steps added.
    const auto anyTaken = [&chosen](const auto& test) { return std::any_of(chosen.cbegin(), chosen.cend(), test); };
    for (const Quality& quality : qualities) {
        const QString& locator = quality.encryptedUrl;
        if ((options.hdVideo && locator == kHd) || (options.sdVideo && locator == kSd)
            || (options.watermarkedVideo && locator == kWatermark) || (options.mp3Audio && locator == kAudio)
            || (options.photos && locator.startsWith(kPhotoPrefix))) {
            add(quality);
        }
    }
    const auto isVideo = [](const Quality& q) { return q.mediaType == MediaType::video; };
    // One clean video satisfies both flags: with HD and SD wanted and only SD listed, SD is
    // already chosen and nothing is added here.
    if ((options.hdVideo || options.sdVideo)
        && !anyTaken([&](const Quality& q) { return isVideo(q) && !isWatermarked(q); })) {
        if (const auto video = bestVideo(qualities, true)) {
            add(*video);
        }
    }
    // Has to follow the clean search. If HD is wanted and the post lists only a watermarked video,
    // the step above finds nothing and this one adds that video.
    if ((options.hdVideo || options.sdVideo || options.watermarkedVideo) && !anyTaken(isVideo)) {
        if (const auto video = bestVideo(qualities, false)) {
            add(*video);
        }
    }
    if (options.mp3Audio && !anyTaken([](const Quality& q) { return q.mediaType == MediaType::audio; })) {
        if (const auto audio = bestAudio(qualities)) {
            add(*audio);
        }
    }
    if (options.photos
        && !anyTaken([](const Quality& q) { return q.encryptedUrl.startsWith(kPhotoPrefix); })) {
        int number = 0;
        for (const Quality& quality : qualities) {
            if (quality.mediaType != MediaType::image || quality.encryptedUrl.startsWith("gallerydl:all:"_L1)) {
                continue;
            }
            // Counts images by their place among the images, not by their gallery number:
            // "gallerydl:5" and "gallerydl:7" become photos 1 and 2. An image with another locator
            // keeps it but still uses up a number.
            ++number;
            Quality photo = quality;
            if (isNumberedGalleryItem(photo.encryptedUrl)) {
                photo.encryptedUrl = kPhotoPrefix + QString::number(number);
            }
            add(photo);
        }
    }
    return chosen;
}

} // namespace korvel
