// The one-pass tools' options as their panels change them.
#include "core/errors/result.h"
#include "core/ui/app_file_picker.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/studio/domain/studio_ports.h"
#include "features/studio/domain/studio_stage.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_screen_controller.h"

#include <cmath>

namespace korvel {

void StudioScreenController::setSpeed(const QString& factor) {
    bool ok = false;
    const double f = factor.toDouble(&ok);
    if (ok && f > 0) {
        m_options.speed.factor = f;
        update();
    }
}

void StudioScreenController::setLoopMode(const QString& mode) {
    if (const std::optional<LoopMode> m = loopModeFromString(mode)) {
        m_options.loop.mode = *m;
        update();
    }
}

void StudioScreenController::setLoopTimes(const QString& times) {
    // toLongLong answers 0 for text it can't read, so the one test n >= 1 refuses bad text, zero
    // and negative counts alike.
    if (const qint64 n = times.toLongLong(); n >= 1) {
        m_options.loop.times = n;
        update();
    }
}

void StudioScreenController::setFramesMode(const QString& mode) {
    // Every word but "interval" switches interval mode off; no name is refused here.
    m_options.frames.intervalMode = mode == u"interval";
    update();
}

// Non-finite times are caught before the cast, because converting NaN or infinity to an integer is
// undefined; they become 0. Fractions are cut and negatives raised to 0: 1234.9 is kept as 1234,
// -5 as 0.
void StudioScreenController::setFramesAt(double ms) {
    // The playhead moves many times a second: it is kept, not shown.
    m_options.frames.atMs = std::isfinite(ms) ? std::max<qint64>(0, qint64(ms)) : 0;
}

void StudioScreenController::setFramesEvery(const QString& seconds) {
    if (const qint64 n = seconds.toLongLong(); n >= 1) {
        m_options.frames.everySeconds = n;
        update();
    }
}

void StudioScreenController::setFramesImageExt(const QString& ext) {
    if (ext == u"jpg" || ext == u"png") {
        m_options.frames.imageExt = ext;
        update();
    }
}

void StudioScreenController::setDenoiseMethod(const QString& method) {
    if (const std::optional<NoiseMethod> m = noiseMethodFromString(method)) {
        m_options.denoise.method = *m;
        update();
    }
}

void StudioScreenController::setDenoiseStrength(const QString& strength) {
    if (const std::optional<NoiseStrength> s = noiseStrengthFromString(strength)) {
        m_options.denoise.strength = *s;
        update();
    }
}

void StudioScreenController::setVolumeMode(const QString& mode) {
    if (const std::optional<VolumeMode> m = volumeModeFromString(mode)) {
        m_options.volume.mode = *m;
        update();
    }
}

void StudioScreenController::setVolumeTarget(const QString& lufs) {
    const qint64 target = lufs.toLongLong();
    // Only a listed target is stored. Text that can't be read arrives here as 0 and is looked up
    // like any other number.
    if (StudioSound::kLoudnessTargets.contains(target)) {
        m_options.volume.normTarget = target;
        update();
    }
}

void StudioScreenController::setVolumeDb(double db) {
    // Values beyond the range are pulled to its edge instead of refused: 25 dB is stored as 20.
    m_options.volume.db = std::clamp(db, -20.0, 20.0);
    update();
}

void StudioScreenController::analyzeLoudness() { detach(analyzeLoudnessTask(), this); }

QCoro::Task<> StudioScreenController::analyzeLoudnessTask() {
    // One measurement at a time: the flag is set below before the first suspension, so a second
    // call made meanwhile returns here.
    if (!hasInput() || m_volumeAnalyzing)
        co_return;
    const Lifetime life(m_scope);
    // The path is copied because m_input may change while the measurement runs; the copy is what
    // the result is matched against afterwards.
    const QString path = m_input.path;
    m_volumeAnalyzing = true;
    update();
    // This local shared pointer sits in the coroutine's frame and keeps the service alive across
    // the await, even if the screen goes away.
    const std::shared_ptr<StudioLoudness> loudness = m_services.loudness;
    auto measuring = loudness->measure(path);
    Result<std::optional<double>> measured = co_await caught(std::move(measuring));
    // Nothing of this object may be touched after the await until life is tested; the screen may
    // have been destroyed meanwhile.
    if (!life)
        co_return;
    // Cleared before the paths are compared, so a measurement of a file since replaced still ends
    // the busy state and lets a new one start.
    m_volumeAnalyzing = false;
    // A measurement belongs to the file it was started for.
    if (m_input.path == path) {
        // A failed call and a successful one without a value both end as nullopt, and both show
        // the toast. An earlier value is overwritten in either case.
        m_volumeMeasuredLufs = measured.isSuccess() ? *measured.dataOrNull() : std::nullopt;
        if (!m_volumeMeasuredLufs)
            Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.loudness.readFailed")));
    }
    update();
}

// Looks up the engine's path and stores it in the denoise options. A failed lookup is kept as no
// path, the same as an engine that isn't installed, and shows no message.
QCoro::Task<> StudioScreenController::refreshDenoiseEngine() {
    const Lifetime life(m_scope);
    const std::shared_ptr<StudioDenoiseEngine> engine = m_services.denoiseEngine;
    auto looking = engine->installedPath();
    Result<std::optional<QString>> found = co_await caught(std::move(looking));
    if (!life)
        co_return;
    m_options.denoise.enginePath = found.isSuccess() ? *found.dataOrNull() : std::nullopt;
    update();
}

void StudioScreenController::setVocalsPreserveBass(bool on) {
    m_options.vocals.preserveBass = on;
    update();
}

void StudioScreenController::rotate(int quarterTurns) {
    m_options.transform = StudioPicture::turned(m_options.transform, quarterTurns);
    update();
}

void StudioScreenController::toggleFlipH() {
    m_options.transform.flipH = !m_options.transform.flipH;
    update();
}

void StudioScreenController::toggleFlipV() {
    m_options.transform.flipV = !m_options.transform.flipV;
    update();
}

void StudioScreenController::chooseCropRatio(const QString& label) {
    std::optional<double> ratio;
    // A label that matches no entry leaves the ratio empty, and the crop is still recomputed from
    // that. The rectangle is worked out from the current transform and replaces whatever box was
    // dragged before.
    for (const auto& [name, value] : StudioPicture::kCropRatios)
        if (name == label)
            ratio = value;
    m_options.transform.crop = StudioPicture::centeredCropRect(ratio, m_options.transform, m_input);
    update();
}

void StudioScreenController::dragCropBox(const QString& handle, double dx, double dy, double stageWidth,
                                         double stageHeight) {
    const std::optional<BoxHandle> part = StudioStage::boxHandleFromString(handle);
    if (!part)
        return;
    // Each drag starts from the crop stored by the one before, so dx and dy are steps since the
    // last call, not totals since the press. Passing totals would add the earlier movement again.
    const FrameRect next =
        StudioStage::dragBox(m_options.transform.crop, *part, dx, dy, stageWidth, stageHeight);
    // A step that leaves the box as it was, for instance one held at a limit, doesn't refresh the
    // view.
    if (next == m_options.transform.crop)
        return;
    m_options.transform.crop = next;
    update();
}

void StudioScreenController::resetTransform() {
    // Assigning a fresh value drops rotation, flips and crop together, so a field added to
    // TransformOptions is reset too.
    m_options.transform = TransformOptions{};
    update();
}

void StudioScreenController::setResizeTarget(const QString& target) {
    if (const std::optional<SocialTarget> t = socialTargetFromString(target)) {
        m_options.resize.target = *t;
        update();
    }
}

void StudioScreenController::setResizeFill(const QString& fill) {
    if (const std::optional<ResizeFill> f = resizeFillFromString(fill)) {
        m_options.resize.fill = *f;
        update();
    }
}

void StudioScreenController::pickMusic() { detach(pickMusicTask(), this); }

QCoro::Task<> StudioScreenController::pickMusicTask() {
    const Lifetime life(m_scope);
    auto picking = pickMedia(QStringLiteral("studio.picker.chooseMusic"), false, FilePickType::custom,
                             StudioMusic::kMusicExtensions);
    const std::optional<std::vector<PickedFile>> files = co_await std::move(picking);
    // life comes first because m_options belongs to the screen. A picker that gave no list and one
    // that gave an empty list both keep the current music; of several files only the first is
    // used.
    if (life && files && !files->empty()) {
        m_options.music.path = files->front().path;
        update();
    }
}

void StudioScreenController::clearMusic() {
    // Only the path goes; volume, replace and fade settings stay for the next music file.
    m_options.music.path.reset();
    update();
}

void StudioScreenController::setMusicVolume(double volume) {
    m_options.music.volume = volume;
    update();
}

void StudioScreenController::setMusicReplace(bool on) {
    m_options.music.replace = on;
    update();
}

void StudioScreenController::setMusicFade(double seconds) {
    m_options.music.fadeSeconds = seconds;
    update();
}

void StudioScreenController::setMusicFadeVideo(bool on) {
    m_options.music.fadeVideo = on;
    update();
}

void StudioScreenController::setToVideoMode(const QString& mode) {
    if (const std::optional<AudioVidMode> m = audioVidModeFromString(mode)) {
        m_options.tovideo.mode = *m;
        update();
    }
}

void StudioScreenController::setToVideoColor(const QString& color) {
    // A colour outside the list is ignored and the previous one stays.
    if (StudioMusic::kWaveColors.contains(color)) {
        m_options.tovideo.color = color;
        update();
    }
}

void StudioScreenController::pickCover() { detach(pickCoverTask(), this); }

QCoro::Task<> StudioScreenController::pickCoverTask() {
    const Lifetime life(m_scope);
    auto picking = pickImagePath(QStringLiteral("studio.picker.chooseCover"));
    std::optional<QString> path = co_await std::move(picking);
    // pickImagePath also answers nullopt when the screen has gone, but this coroutine tests its
    // own life before it writes to m_options. Without a path the old cover stays.
    if (!life || !path)
        co_return;
    m_options.tovideo.cover = std::move(path);
    update();
}

// A dialog that fails stays silent: the previous picture stays.
QCoro::Task<std::optional<QString>> StudioScreenController::pickImagePath(QString titleKey) {
    const Lifetime life(m_scope);
    const std::shared_ptr<AppFilePicker> picker = m_services.picker;
    auto picking = picker->pickFiles(StudioText::tr(titleKey), FilePickType::image);
    auto picked = co_await caught(std::move(picking));
    // The caller sees one nullopt for three cases: the screen is gone, the dialog failed, or no
    // file was chosen.
    if (!life || !picked.isSuccess())
        co_return std::nullopt;
    // A copy: the answer's value is a temporary, which a reference would outlive.
    const std::optional<std::vector<PickedFile>> files = *picked.dataOrNull();
    // A successful answer can still hold no list or an empty one, and front() on an empty vector
    // is undefined.
    if (!files || files->empty())
        co_return std::nullopt;
    co_return files->front().path;
}

} // namespace korvel
