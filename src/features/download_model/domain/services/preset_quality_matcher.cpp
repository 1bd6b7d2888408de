/*
 * Narrows the offered qualities by platform scope, media type and container, then picks one by
 * height for video or by bitrate for audio. The pickers read the first element without checking,
 * so the emptiness tests in match must come before them. Equal candidates are resolved in favour
 * of the one offered first, because the sort is stable.
 */
#include "features/download_model/domain/services/preset_quality_matcher.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {
using Kind = PresetMatchOutcome::Kind;

PresetMatchOutcome outcome(Kind kind) {
    return {kind, std::nullopt};
}
PresetMatchOutcome matched(const Quality& q) {
    return {Kind::matched, q};
}

int heightOrZero(const Quality& q) {
    return QualityResolutionParser::heightForQuality(q).value_or(0);
}

// A preference, not a requirement: if no label mentions the container, the list comes back
// unchanged, so a non-empty list never becomes empty here.
QList<Quality> preferContainer(const QList<Quality>& candidates, const QString& container) {
    if (container.isEmpty() || container == QLatin1String("auto"))
        return candidates;
    const QString wanted = container.toLower();
    QList<Quality> kept;
    for (const Quality& q : candidates)
        if (q.qualityText.toLower().contains(wanted))
            kept.append(q);
    return kept.isEmpty() ? candidates : kept;
}

// The smallest key wins, so callers negate the value to get the largest. The list must not be
// empty.
template <class Key> Quality firstBy(QList<Quality> candidates, Key key) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Quality& a, const Quality& b) { return key(a) < key(b); });
    return candidates.first();
}

// A limit of 0 means no limit and takes the tallest. Otherwise an exact height wins before the
// fallback is looked at.
PresetMatchOutcome pickVideo(const QList<Quality>& candidates, int limit, FormatPresetFallback fallback) {
    if (limit == 0)
        return matched(firstBy(candidates, [](const Quality& q) { return -heightOrZero(q); }));
    for (const Quality& q : candidates)
        if (QualityResolutionParser::heightForQuality(q) == limit)
            return matched(q);
    switch (fallback) {
    case FormatPresetFallback::block:
        return outcome(Kind::blocked);
    // Takes the lowest height above the limit: for 720 with 480, 1080 and 1440 on offer, 1080.
    case FormatPresetFallback::higher: {
        QList<Quality> above;
        for (const Quality& q : candidates)
            if (heightOrZero(q) >= limit)
                above.append(q);
        if (above.isEmpty())
            return outcome(Kind::noCandidate);
        return matched(firstBy(above, heightOrZero));
    }
    case FormatPresetFallback::nearest:
        break;
    }
    QList<Quality> below;
    for (const Quality& q : candidates)
        if (const auto h = QualityResolutionParser::heightForQuality(q); h && *h <= limit)
            below.append(q);
    // Heights at or below the limit come first even if a taller one is closer: for 1080 with 480
    // and 1440, the choice is 480. Only when none qualifies are all candidates compared, with an
    // unreadable height counted as 0.
    const QList<Quality>& pool = below.isEmpty() ? candidates : below;
    return matched(firstBy(pool, [limit](const Quality& q) { return std::abs(heightOrZero(q) - limit); }));
}

Quality pickAudio(const QList<Quality>& candidates, AudioQualityIntent intent, std::optional<int> bitrate) {
    if (intent == AudioQualityIntent::bestAvailable)
        return firstBy(candidates, [](const Quality& q) { return -q.tbr.value_or(0); });
    std::optional<int> target =
        intent == AudioQualityIntent::boundedAutomatic ? std::optional<int>(128) : bitrate;
    if (!target)
        return candidates.first();
    // A missing bitrate counts as 0. For a target of 128, 96 and 160 are equally far away, so the
    // one offered earlier is taken.
    return firstBy(candidates, [t = *target](const Quality& q) {
        return std::abs(static_cast<long long>(std::llround(q.tbr.value_or(0))) - t);
    });
}
} // namespace

PresetMatchOutcome PresetQualityMatcher::match(const QList<Quality>& offered,
                                               const FormatPresetExtended& preset, VideoPlatform platform) {
    // An absent or empty scope fits every platform.
    if (preset.platformScope && !preset.platformScope->isEmpty() &&
        *preset.platformScope != name(platform))
        return outcome(Kind::scopeMismatch);
    if (offered.isEmpty())
        return outcome(Kind::noCandidate);
    const MediaType wanted = preset.audioOnly ? MediaType::audio : MediaType::video;
    QList<Quality> candidates;
    for (const Quality& q : offered)
        if (q.mediaType == wanted)
            candidates.append(q);
    if (candidates.isEmpty())
        return outcome(Kind::noCandidate);
    candidates = preferContainer(candidates, preset.containerFormat);
    if (!preset.audioOnly)
        return pickVideo(candidates, preset.maxResolution, preset.fallbackBehavior);
    return matched(pickAudio(candidates, preset.audioQualityIntent, preset.audioBitrate));
}

} // namespace korvel
