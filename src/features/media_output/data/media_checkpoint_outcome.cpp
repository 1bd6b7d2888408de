/*
 * Checks the record of a finished output and turns it into journal JSON and back. toJson runs
 * check before writing and fromJson runs it after reading, so the same rules hold both ways.
 * matchesIntent then tells whether such a record still answers a given request.
 */
#include "features/media_output/data/media_checkpoint_outcome.h"

#include "features/media_output/domain/media_source_bundle.h"
#include "features/media_output/domain/playback_output_tuple.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace korvel {
namespace {

void check(const MediaCheckpointOutcome& outcome) {
    // Built for what its constructor does with the name and then dropped: nothing reads the asset.
    [[maybe_unused]] const MediaSourceAsset asset(1, outcome.primaryOutput, MediaAssetRole::media);
    static const QRegularExpression container(QStringLiteral("^[a-z0-9]+$"));
    const QString suffix = QFileInfo(outcome.primaryOutput).suffix().toLower();
    const QString fileName = QFileInfo(outcome.primaryOutput).fileName();
    // A bare ".mp4" has the suffix "mp4" but four characters in all, not more than 3 + 1, so it
    // counts as having no extension; "a.mp4" has five and passes.
    const bool hasExtension = !suffix.isEmpty() && fileName.size() > suffix.size() + 1;
    // The suffix is already in lower case, so "Film.MP4" goes with the container "mp4". A record
    // may hold a fallback reason or a playback target, not both.
    bool valid = container.match(outcome.container).hasMatch() &&
                 outcome.container != QStringLiteral("auto") && hasExtension && suffix == outcome.container &&
                 !(outcome.sourceFallbackReason && outcome.verifiedPlaybackTarget);
    if (valid && outcome.verifiedPlaybackTarget) {
        const auto& tuples = PlaybackOutputTuple::all();
        valid = std::any_of(tuples.begin(), tuples.end(), [&](const PlaybackOutputTuple& t) {
            return t.target == *outcome.verifiedPlaybackTarget && t.container == outcome.container;
        });
    }
    if (!valid)
        throw FormatError(QStringLiteral("Invalid media output outcome"));
}

} // namespace

Json MediaCheckpointOutcome::toJson() const {
    check(*this);
    Json json = Json::object();
    json["primaryOutput"] = primaryOutput.toStdString();
    json["container"] = container.toStdString();
    // A missing value is written as null, not left out: fromJson insists on exactly four keys.
    json["sourceFallbackReason"] =
        sourceFallbackReason ? Json(toString(*sourceFallbackReason).toStdString()) : Json();
    json["verifiedPlaybackTarget"] =
        verifiedPlaybackTarget ? Json(toString(*verifiedPlaybackTarget).toStdString()) : Json();
    return json;
}

MediaCheckpointOutcome MediaCheckpointOutcome::fromJson(const Json& json) {
    if (!json.is_object() || json.size() != 4 || !json.contains("primaryOutput") ||
        !json.contains("container") || !json.contains("sourceFallbackReason") ||
        !json.contains("verifiedPlaybackTarget") || !json["primaryOutput"].is_string() ||
        !json["container"].is_string())
        throw FormatError(QStringLiteral("Invalid media outcome fields"));
    MediaCheckpointOutcome outcome;
    outcome.primaryOutput = jsonString(json["primaryOutput"]);
    outcome.container = jsonString(json["container"]);
    if (const Json& reason = json["sourceFallbackReason"]; !reason.is_null()) {
        const auto value = mediaSourceFallbackReasonFromString(jsonString(reason));
        if (!reason.is_string() || !value)
            throw ArgumentError(QStringLiteral("Unknown media source fallback reason"));
        outcome.sourceFallbackReason = value;
    }
    if (const Json& target = json["verifiedPlaybackTarget"]; !target.is_null()) {
        const auto value = playbackPlatformTargetFromString(jsonString(target));
        if (!target.is_string() || !value)
            throw ArgumentError(QStringLiteral("Unknown playback target"));
        outcome.verifiedPlaybackTarget = value;
    }
    check(outcome);
    return outcome;
}

// With equal targets, or none on both sides, the container matters only when there is no target
// and the request names one. With different targets, an outcome without a target still matches by
// container: a request for some target in mp4 accepts a plain mp4. An outcome with a target the
// request does not name is refused.
bool MediaCheckpointOutcome::matchesIntent(const MediaOutputRequest& request) const {
    if (verifiedPlaybackTarget == request.playbackTarget) {
        if (!verifiedPlaybackTarget && request.container != QStringLiteral("auto"))
            return container == request.container;
        return true;
    }
    return !verifiedPlaybackTarget && container == request.container;
}

} // namespace korvel
