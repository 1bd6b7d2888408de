/*
 * Decides whether a studio tool can run on an input and hands its options to the builder that
 * makes the conversion configuration. failedPrecondition should come before buildConfig, with the
 * same options and context: it returns the first refusal it meets, whereas buildConfig makes none
 * of these checks and throws for a tool it has no case for. inputMismatch is a separate, coarser
 * test of the kind of input. The functions keep no state between calls, and adding a tool means
 * adding a case to each switch whose default does not suit it.
 */
#include "features/studio/domain/studio_checks.h"

#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_text.h"

#include <QFileInfo>
#include <stdexcept>

namespace korvel {

namespace {

// Returns an optional so that a check can return it directly or pair it with std::nullopt in a
// conditional.
std::optional<StudioRefusal> refusal(const char* key, AppLocalizations::NamedArgs named = {}) {
    return StudioRefusal{QString::fromLatin1(key), std::move(named)};
}

std::optional<StudioRefusal> reverseRefusal(const StudioInput& input, const StudioRunContext& context) {
    const std::optional<qint64> longest = StudioTempo::reverseLongestSeconds(input, context.reverseBudgetBytes);
    // An empty result means the reversal is not refused; otherwise it is the longest length
    // allowed, in seconds, so 90 becomes 90000 ms for the clock text.
    if (!longest)
        return std::nullopt;
    return refusal("studio.error.reverseTooLong",
                   {{QStringLiteral("duration"), StudioText::msToClock(*longest * 1000)}});
}

std::optional<StudioRefusal> trimRefusal(const StudioInput& input, const TrimOptions& trim) {
    if (trim.mode == TrimToolMode::cut) {
        if (trim.cuts.isEmpty())
            return refusal("studio.error.needCut");
        // Cuts that leave no interval would make an empty output.
        if (StudioTrim::keptIntervals(trim.cuts, StudioTrim::cutTotalMs(trim, input)).isEmpty())
            return refusal("studio.error.cutsCoverAll");
        return std::nullopt;
    }
    // A range whose end lies before its start has a negative length and is caught too: 1000 - 3000
    // is -2000.
    if (trim.endMs - trim.startMs < StudioTrim::kMinRangeMs)
        return refusal("studio.error.needRange");
    return std::nullopt;
}

} // namespace

bool StudioChecks::isBuilt(StudioToolId tool) {
    switch (tool) {
    case StudioToolId::compress:
    case StudioToolId::convert:
    case StudioToolId::denoise:
    case StudioToolId::volume:
    case StudioToolId::vocals:
    case StudioToolId::music:
    case StudioToolId::speed:
    case StudioToolId::transform:
    case StudioToolId::resize:
    case StudioToolId::loop:
    case StudioToolId::frames:
    case StudioToolId::tovideo:
    case StudioToolId::trim:
    case StudioToolId::merge:
    case StudioToolId::desilence:
    case StudioToolId::overlay:
    case StudioToolId::blur:
    case StudioToolId::subtitles: return true;
    // A tool id without a case above counts as not built.
    default: return false;
    }
}

bool StudioChecks::supportsBatch(StudioToolId tool) {
    return tool == StudioToolId::compress || tool == StudioToolId::convert;
}

QString StudioChecks::inputMismatch(StudioToolId tool, const StudioInput& input) {
    switch (tool) {
    case StudioToolId::transform:
    case StudioToolId::resize:
    case StudioToolId::music:
    case StudioToolId::overlay:
    case StudioToolId::blur:
    case StudioToolId::frames:
    case StudioToolId::subtitles: return input.isAudioOnly() ? QStringLiteral("audio") : QString();
    // The reverse of the tools above: here sound alone is what the panel needs.
    case StudioToolId::tovideo: return input.isAudioOnly() ? QString() : QStringLiteral("video");
    default: return {};
    }
}

std::optional<StudioRefusal> StudioChecks::failedPrecondition(StudioToolId tool, const StudioInput& input,
                                                              const StudioOptions& options,
                                                              const StudioRunContext& context) {
    // Both stay false when the probe gave no media info, so an unprobed file is not refused for a
    // missing stream; tovideo below is the exception.
    const bool noAudio = input.mediaInfo && !input.mediaInfo->hasAudio;
    const bool noVideo = input.mediaInfo && !input.mediaInfo->hasVideo;
    switch (tool) {
    case StudioToolId::compress: return std::nullopt;
    case StudioToolId::convert:
        // buildConfig calls effectiveFormat with the same arguments, so the format judged here is
        // the one used. A video format passes even without sound.
        if (outputFormatCategory(StudioConvert::effectiveFormat(options.convert, input)) ==
                OutputFormatCategory::audio &&
            noAudio)
            return refusal("studio.error.noAudioToExtract");
        return std::nullopt;
    case StudioToolId::denoise:
        if (noAudio)
            return refusal("studio.error.noAudioToClean");
        // Only the max method is tied to an engine; a missing voice model is not refused here, and
        // buildConfig passes it on as none.
        if (options.denoise.method == NoiseMethod::max && !options.denoise.enginePath)
            return refusal("studio.error.needMaxEngine");
        return std::nullopt;
    case StudioToolId::volume:
        // Muting needs a picture but no sound, so a silent video passes with mute and is refused
        // in the other modes.
        if (noVideo && options.volume.mode == VolumeMode::mute)
            return refusal("studio.error.muteVideoOnly");
        if (options.volume.mode != VolumeMode::mute && noAudio)
            return refusal("studio.error.noAudioToAdjust");
        return std::nullopt;
    case StudioToolId::vocals:
        if (noAudio)
            return refusal("studio.error.noAudioToProcess");
        // Only a known single channel is refused; without media info the check is passed over.
        if (input.mediaInfo && input.mediaInfo->channels == 1)
            return refusal("studio.error.needStereo");
        return std::nullopt;
    case StudioToolId::speed:
        // An exact comparison: 1.0 changes nothing, while 1.01 counts as a change.
        if (options.speed.factor == 1.0)
            return refusal("studio.error.needSpeedChange");
        return std::nullopt;
    case StudioToolId::loop:
        // Only a reversal depends on the context's memory budget; other loop modes run unchecked.
        return options.loop.mode == LoopMode::reverse ? reverseRefusal(input, context) : std::nullopt;
    case StudioToolId::frames:
        return noVideo ? refusal("studio.error.framesVideoOnly") : std::nullopt;
    case StudioToolId::transform:
        if (noVideo)
            return refusal("studio.error.transformVideoOnly");
        if (!StudioPicture::hasCropRotate(options.transform))
            return refusal("studio.error.needTransform");
        return std::nullopt;
    case StudioToolId::resize:
        return noVideo ? refusal("studio.error.resizeVideoOnly") : std::nullopt;
    case StudioToolId::music:
        if (noVideo)
            return refusal("studio.error.musicVideoOnly");
        if (!options.music.path)
            return refusal("studio.error.needMusic");
        return std::nullopt;
    case StudioToolId::tovideo:
        // Stricter than noVideo: missing media info is refused too, since the tool needs an input
        // known to have no picture.
        if (!input.mediaInfo || input.mediaInfo->hasVideo)
            return refusal("studio.error.toVideoAudioOnly");
        // The order matters: the path is read only once it is known to be set. isFile also turns
        // away a folder or a file since deleted.
        if (options.tovideo.mode == AudioVidMode::cover &&
            (!options.tovideo.cover || !QFileInfo(*options.tovideo.cover).isFile()))
            return refusal("studio.error.needCover");
        return std::nullopt;
    case StudioToolId::trim: return trimRefusal(input, options.trim);
    case StudioToolId::overlay:
        if (noVideo)
            return refusal("studio.error.overlayVideoOnly");
        if (options.overlay.mode == OverlayMode::text && !StudioOverlay::hasCaptionText(options.overlay))
            return refusal("studio.error.needCaption");
        if (options.overlay.mode == OverlayMode::logo && !options.overlay.logoPath)
            return refusal("studio.error.needLogo");
        return std::nullopt;
    case StudioToolId::blur:
        if (noVideo)
            return refusal("studio.error.blurVideoOnly");
        // Without a pin StudioBlur::buildConfig would fall back to a fixed region.
        if (options.blur.tracking && options.blur.keys.isEmpty())
            return refusal("studio.error.needTrackingPoint");
        return std::nullopt;
    // merge, desilence and subtitles have no case above, so they end here; a caller that heeds the
    // refusal never meets the throw in buildConfig.
    default: return refusal("studio.toolComingSoon");
    }
}

ConversionConfig StudioChecks::buildConfig(StudioToolId tool, const StudioInput& input, const StudioOptions& options,
                                           const StudioRunContext& context) {
    switch (tool) {
    case StudioToolId::compress: return StudioCompress::buildConfig(options.compress, input);
    case StudioToolId::convert:
        return StudioConvert::buildConfig(options.convert, StudioConvert::effectiveFormat(options.convert, input),
                                          input);
    case StudioToolId::denoise:
        // The model goes along for the voice method alone, so an installed model has no effect on
        // the others.
        return StudioSound::buildDenoiseConfig(options.denoise, input,
                                               options.denoise.method == NoiseMethod::voice ? context.voiceModel
                                                                                            : std::nullopt);
    case StudioToolId::volume: return StudioSound::buildVolumeConfig(options.volume, input);
    case StudioToolId::vocals: return StudioSound::buildVocalsConfig(options.vocals, input);
    case StudioToolId::speed: return StudioTempo::buildSpeedConfig(options.speed, input);
    case StudioToolId::loop: return StudioTempo::buildLoopConfig(options.loop, input);
    case StudioToolId::frames: return StudioTempo::buildFramesConfig(options.frames);
    case StudioToolId::transform: return StudioPicture::buildTransformConfig(options.transform, input);
    case StudioToolId::resize: return StudioPicture::buildResizeConfig(options.resize, input);
    case StudioToolId::music: return StudioMusic::buildMusicConfig(options.music, input);
    case StudioToolId::tovideo: return StudioMusic::buildToVideoConfig(options.tovideo);
    case StudioToolId::trim: return StudioTrim::buildConfig(options.trim, input);
    case StudioToolId::overlay: return StudioOverlay::buildConfig(options.overlay, input);
    case StudioToolId::blur: return StudioBlur::buildConfig(options.blur, input);
    default: throw std::logic_error("the studio has no builder for " + toString(tool).toStdString());
    }
}

std::optional<QString> StudioChecks::suffixFor(StudioToolId tool, const StudioOptions& options) {
    switch (tool) {
    case StudioToolId::volume: {
        static const QString words[] = {QStringLiteral("normalized"), QStringLiteral("volume"), QStringLiteral("muted")};
        // The mode's number is the index, so the words must stay in the order of VolumeMode, and a
        // new mode needs a word here or the index runs past the end.
        return words[int(options.volume.mode)];
    }
    case StudioToolId::resize: return StudioPicture::targetSuffix(options.resize.target);
    case StudioToolId::loop:
        return options.loop.mode == LoopMode::reverse ? QStringLiteral("reversed") : QStringLiteral("looped");
    case StudioToolId::tovideo: return toString(options.tovideo.mode);
    case StudioToolId::trim:
        return StudioTrim::cutsSomething(options.trim) ? QStringLiteral("cut") : QStringLiteral("trimmed");
    case StudioToolId::overlay:
        return options.overlay.mode == OverlayMode::logo ? QStringLiteral("watermarked") : QStringLiteral("captioned");
    // For the other tools the options make no difference to the word.
    default: return StudioOutputs::suffixFor(tool);
    }
}

} // namespace korvel
