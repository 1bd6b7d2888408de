/*
 * Turns the options of each studio tool, and facts about the input, into a finished value that a
 * panel can bind to. Every builder has the same shape: it starts from an empty view, derives the
 * choice rows with their selected flags, then adds captions and numbers, and keeps nothing between
 * calls. Rows come from domain tables, so the chips offered and the values accepted share one
 * source. Numbers meant for sliders are clamped on the way, while the options are left as they
 * are. The builders do not depend on each other and may be called in any order.
 */
#include "features/studio/presentation/studio_tool_views.h"

#include "features/studio/domain/studio_stage.h"
#include "features/studio/domain/studio_text.h"

#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace korvel {

namespace {

using StudioValues::keyed;

// The third field is set to true, so the label is shown as given. A translation key passed here
// would appear raw; use keyed for those, which sets the same field to false.
StudioChoice plain(QString value, QString label, bool selected) {
    return StudioChoice{std::move(value), std::move(label), true, selected};
}

// Domain helpers return a key with its named values rather than text. The text is fixed at this
// moment, so after a language change the view has to be built again.
QString translated(const StudioKeyText& text) { return StudioText::tr(text.key, text.named); }

// Fixed notation with a point in every locale: 4.26 gives "4.3" and 5 gives "5.0".
QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

} // namespace

StudioSpeedView StudioToolViews::speed(const SpeedOptions& options) {
    StudioSpeedView view;
    // The chip is matched by exact equality of doubles, so a factor that lies between two chips
    // leaves the whole row unselected. The caption below is made from the factor itself and still
    // describes it.
    for (double f : StudioTempo::kSpeedChips)
        view.factors.append(plain(QString::number(f), StudioTempo::factorText(f) + QStringLiteral("×"), f == options.factor));
    view.caption = translated(StudioTempo::speedCaption(options.factor));
    return view;
}

StudioLoopView StudioToolViews::loop(const LoopOptions& options, const StudioInput& input) {
    StudioLoopView view;
    // One flag drives the mode row, the caption and the action key, which keeps them in step.
    // Anything but reverse is treated as looping.
    view.reverse = options.mode == LoopMode::reverse;
    view.modes = {keyed("loop", "studio.loop.modeLoop", !view.reverse),
                  keyed("reverse", "studio.loop.modeReverse", view.reverse)};
    // The repeat chips are filled in reverse mode too, so switching modes does not lose the chosen
    // count.
    for (qint64 n : StudioTempo::kLoopChips)
        view.times.append(plain(QString::number(n), QString::number(n) + QStringLiteral("×"), n == options.times));
    // Only the loop caption depends on the input's duration; the reverse one is a fixed text
    // without values.
    view.caption = view.reverse ? StudioText::tr(QStringLiteral("studio.loop.reverseCaption"))
                                : translated(StudioTempo::loopCaption(options, input.durationMs()));
    view.actionKey = view.reverse ? QStringLiteral("studio.loop.actionReverse") : QStringLiteral("studio.loop.actionLoop");
    return view;
}

StudioFramesView StudioToolViews::frames(const FramesOptions& options) {
    StudioFramesView view;
    view.interval = options.intervalMode;
    view.modes = {keyed("single", "studio.frames.modeSingle", !view.interval),
                  keyed("interval", "studio.frames.modeInterval", view.interval)};
    // The value is the bare number and the label adds the unit, so 5 gives the value "5" and the
    // label "5s". Code that reads the choice back can parse the value directly.
    for (qint64 s : StudioTempo::kFramesChips)
        view.every.append(plain(QString::number(s), QString::number(s) + u's', s == options.everySeconds));
    // The comparison is exact and in lower case: an extension stored as "JPG" or "jpeg" would
    // select neither chip.
    view.formats = {plain("jpg", "JPG", options.imageExt == u"jpg"), plain("png", "PNG", options.imageExt == u"png")};
    view.captionKey = view.interval ? QStringLiteral("studio.frames.captionInterval")
                                    : QStringLiteral("studio.frames.captionSingle");
    view.actionKey = view.interval ? QStringLiteral("studio.frames.actionExport") : QStringLiteral("studio.frames.actionSave");
    return view;
}

StudioDenoiseView StudioToolViews::denoise(const DenoiseOptions& options) {
    StudioDenoiseView view;
    // The order of this table is the order of the chips. A new method needs a row here and also a
    // caption key of the form built further down.
    const std::pair<NoiseMethod, const char*> methods[] = {{NoiseMethod::balanced, "studio.denoise.methodBalanced"},
                                                           {NoiseMethod::voice, "studio.denoise.methodVoice"},
                                                           {NoiseMethod::max, "studio.denoise.methodMax"}};
    for (const auto& [m, key] : methods)
        view.methods.append(keyed(toString(m), QString::fromLatin1(key), m == options.method));
    const std::pair<NoiseStrength, const char*> strengths[] = {{NoiseStrength::light, "studio.level.light"},
                                                               {NoiseStrength::medium, "studio.size.medium"},
                                                               {NoiseStrength::strong, "studio.level.strong"}};
    for (const auto& [s, key] : strengths)
        view.strengths.append(keyed(toString(s), QString::fromLatin1(key), s == options.strength));
    // The caption key is assembled from the method's own text: if that is "voice", the key becomes
    // "studio.denoise.captionVoice". Changing what toString returns therefore changes which
    // translations are looked up, and the text must not be empty because its first character is
    // read. The strength is translated first, then placed into the caption as a named value.
    const QString method = toString(options.method);
    view.caption = StudioText::tr(QStringLiteral("studio.denoise.caption") + method[0].toUpper() + method.mid(1),
                                  {{QStringLiteral("strength"),
                                    StudioText::tr(QStringLiteral("studio.strength.") + toString(options.strength))}});
    view.max = options.method == NoiseMethod::max;
    // Ready means only that a path is set; the file behind it is not looked at here.
    view.engineReady = options.enginePath.has_value();
    return view;
}

StudioVolumeView StudioToolViews::volume(const VolumeOptions& options, const StudioInput& input,
                                         std::optional<double> measuredLufs, bool analyzing) {
    // The values for every mode are filled each time, whichever mode is chosen, so the panel can
    // switch without waiting for missing parts.
    StudioVolumeView view;
    view.mode = toString(options.mode);
    view.modes = {keyed("normalize", "studio.volume.modeNormalize", options.mode == VolumeMode::normalize),
                  keyed("adjust", "studio.volume.modeAdjust", options.mode == VolumeMode::adjust)};
    // An input with only sound gets two modes; any other gets mute as a third.
    if (!input.isAudioOnly())
        view.modes.append(keyed("mute", "studio.volume.modeMute", options.mode == VolumeMode::mute));
    for (qint64 t : StudioSound::kLoudnessTargets)
        view.targets.append(keyed(QString::number(t), StudioSound::targetLabelKey(t), t == options.normTarget));
    view.targetCaptionKey = StudioSound::captionKey(options.normTarget);
    view.analyzing = analyzing;
    view.measured = measuredLufs.has_value();
    // Until a measurement exists, both loudness texts stay empty and measured is false.
    if (measuredLufs) {
        const double m = *measuredLufs;
        view.currentText = StudioText::tr(QStringLiteral("studio.loudness.current"),
                                          {{QStringLiteral("lufs"), oneDecimal(m)},
                                           {QStringLiteral("target"), QString::number(options.normTarget)}});
        // The difference is positive when the sound must become louder. With a target of -14, a
        // measured -18.3 gives 4.3, shown as "4.3" louder; -9 gives -5, shown as "5.0" quieter,
        // the sign being carried by the word; -14.3 gives 0.3, which is under half a unit and
        // counts as already right. Exactly 0.5 is still reported as a change.
        const double d = double(options.normTarget) - m;
        const QString change =
            std::abs(d) < 0.5 ? StudioText::tr(QStringLiteral("studio.loudness.alreadyRight"))
            : d > 0 ? StudioText::tr(QStringLiteral("studio.loudness.louder"), {{QStringLiteral("db"), oneDecimal(d)}})
                    : StudioText::tr(QStringLiteral("studio.loudness.quieter"),
                                     {{QStringLiteral("db"), oneDecimal(std::abs(d))}});
        view.effectText = StudioText::tr(QStringLiteral("studio.loudness.effect"), {{QStringLiteral("change"), change}});
    }
    // Only the slider's number is held to this range. The gain text and its caption are made from
    // the option as stored.
    view.db = std::clamp(options.db, -20.0, 20.0);
    view.gainText = StudioSound::gainText(options.db);
    // A gain of exactly 0 takes the boost caption.
    view.gainCaptionKey = options.db >= 0 ? QStringLiteral("studio.volume.captionBoost")
                                          : QStringLiteral("studio.volume.captionLower");
    // Indexed by the enum's number, so the entries must stay in the order of VolumeMode, starting
    // from 0. A mode added to the enum without an entry here would read past the end of the array.
    const char* actions[] = {"studio.volume.actionNormalize", "studio.volume.actionAdjust", "studio.volume.actionMute"};
    view.actionKey = QString::fromLatin1(actions[int(options.mode)]);
    return view;
}

StudioTransformView StudioToolViews::transform(const TransformOptions& options, const StudioInput& input) {
    StudioTransformView view;
    // Turns count quarter turns: 1 gives "90°" and 3 gives "270°". Without a turn the text stays
    // empty.
    if (options.turns != 0)
        view.angleText = QString::number(options.turns * 90) + QStringLiteral("°");
    view.flipH = options.flipH;
    view.flipV = options.flipV;
    view.changed = StudioPicture::hasCropRotate(options);
    view.turns = int(options.turns);
    view.stageAspect = StudioStage::stageAspect(input.frameAspect(), options.turns);
    // Built from two corner points because the options store edges, while the four-number
    // constructor expects a width and a height. Edges 0.1 and 0.9 become a left of 0.1 and a width
    // of 0.8.
    view.crop = QRectF(QPointF(options.crop.left, options.crop.top), QPointF(options.crop.right, options.crop.bottom));
    // The full picture is the chip for having no active crop. An active crop that fits none of the
    // ratios leaves every chip unselected.
    view.ratios.append(keyed("full", "studio.transform.cropFull", !StudioPicture::cropActive(options)));
    // The ratio's label serves as its value too, so renaming one changes what the panel sends
    // back.
    for (const auto& [label, ratio] : StudioPicture::kCropRatios)
        view.ratios.append(plain(label, label, StudioPicture::cropIsRatio(options, input, ratio)));
    return view;
}

StudioResizeView StudioToolViews::resize(const ResizeOptions& options, const StudioInput& input) {
    StudioResizeView view;
    // Listed by hand, so this order, not that of the enum, decides the order of the chips. A new
    // target must be added here to be offered.
    for (SocialTarget t : {SocialTarget::vertical, SocialTarget::square, SocialTarget::portrait, SocialTarget::wide})
        view.targets.append(plain(toString(t), StudioPicture::targetLabel(t), t == options.target));
    const std::pair<ResizeFill, const char*> fills[] = {{ResizeFill::blur, "studio.resize.fillBlur"},
                                                        {ResizeFill::bars, "studio.resize.fillBars"},
                                                        {ResizeFill::crop, "studio.resize.fillCrop"}};
    for (const auto& [f, key] : fills)
        view.fills.append(keyed(toString(f), QString::fromLatin1(key), f == options.fill));
    // A missing media info and a missing dimension both end as 0, which the check below treats as
    // unknown.
    const qint64 w = input.mediaInfo ? input.mediaInfo->width.value_or(0) : 0;
    const qint64 h = input.mediaInfo ? input.mediaInfo->height.value_or(0) : 0;
    const FrameSize t = StudioPicture::targetSize(options.target);
    // The source size is shown only when both sides are known. A 1920 by 1080 input with a 1080 by
    // 1080 target reads "1920 × 1080  →  1080 × 1080"; without a known source the text starts at
    // the arrow.
    if (w >= 1 && h >= 1)
        view.sizes = QStringLiteral("%1 × %2  ").arg(w).arg(h);
    view.sizes += QStringLiteral("→  %1 × %2").arg(t.width).arg(t.height);
    view.targetCaptionKey = QStringLiteral("studio.resize.target.") + toString(options.target);
    // As with denoise, the key is the enum's text with a capital first letter: "blur" would lead
    // to "studio.resize.fillCaptionBlur".
    const QString fill = toString(options.fill);
    view.fillCaptionKey = QStringLiteral("studio.resize.fillCaption") + fill[0].toUpper() + fill.mid(1);
    return view;
}

StudioMusicView StudioToolViews::music(const MusicOptions& options, const StudioInput& input) {
    StudioMusicView view;
    view.hasTrack = options.path.has_value();
    if (options.path) {
        // The details are read from the disk on each call. A missing or empty file still shows its
        // name and its extension in capitals, and only the size is left out.
        const QFileInfo file(*options.path);
        view.trackName = file.fileName();
        view.trackMeta = file.suffix().toUpper();
        if (file.isFile() && file.size() >= 1)
            view.trackMeta += QStringLiteral("  ·  ") + StudioText::fmtBytes(file.size());
    }
    view.hasSound = StudioMusic::inputHasSound(input);
    // Whether the track replaces the sound depends on the input as well as on the option, so this
    // result picks the wording, while view.replace carries the stored choice for the switch.
    const bool replacing = StudioMusic::replacing(options, input);
    view.replace = options.replace;
    view.volumeLabelKey = replacing ? QStringLiteral("studio.music.volume") : QStringLiteral("studio.music.level");
    // Rounded to whole percent from the stored volume, so 0.8 gives "80%". The slider's value
    // below is held to its own range.
    view.volumePercent = QString::number(std::llround(options.volume * 100)) + u'%';
    view.volume = std::clamp(options.volume, 0.05, 1.5);
    view.volumeCaptionKey = replacing ? QStringLiteral("studio.music.volumeCaption") : QStringLiteral("studio.music.levelCaption");
    view.fade = std::clamp(options.fadeSeconds, 0.0, 6.0);
    // No fade text means no fade, and the translated word for off takes its place.
    view.fadeText = StudioMusic::fadeText(options.fadeSeconds).value_or(StudioText::tr(QStringLiteral("studio.music.fadeOff")));
    view.fadeVideo = options.fadeVideo;
    // Both conditions count: fading the video with a length of 0 seconds changes nothing, so it
    // keeps the copy note.
    view.noteKey = options.fadeVideo && options.fadeSeconds > 0 ? QStringLiteral("studio.music.reencodeNote")
                                                                 : QStringLiteral("studio.music.copyNote");
    return view;
}

StudioToVideoView StudioToolViews::tovideo(const ToVideoOptions& options) {
    StudioToVideoView view;
    view.cover = options.mode == AudioVidMode::cover;
    view.modes = {keyed("waveform", "studio.tovideo.waveform", !view.cover),
                  keyed("cover", "studio.tovideo.coverImage", view.cover)};
    view.captionKey = view.cover ? QStringLiteral("studio.tovideo.captionCover") : QStringLiteral("studio.tovideo.captionWaveform");
    // The colour text is both value and label, and is matched exactly, letter case included.
    for (const QString& c : StudioMusic::kWaveColors)
        view.colors.append(plain(c, c, c == options.color));
    if (options.cover) {
        view.coverName = QFileInfo(*options.cover).fileName();
        // QML image sources are URLs. A bare path such as C:/a.png would be read as having the
        // scheme "C".
        view.coverUrl = QUrl::fromLocalFile(*options.cover).toString();
    }
    // Only cover mode can block the run, and only while no picture is chosen.
    view.runEnabled = !view.cover || options.cover.has_value();
    return view;
}

StudioTrimView StudioToolViews::trim(const TrimOptions& options, const StudioInput& input) {
    StudioTrimView view;
    const qint64 d = input.durationMs();
    view.cut = options.mode == TrimToolMode::cut;
    view.modes = {keyed("keep", "studio.trim.modeKeep", !view.cut), keyed("cut", "studio.trim.modeCut", view.cut)};
    // The marks are clamped to the duration, which must not be negative for the clamp to be valid.
    // For a 60000 ms input, marks at 5000 and 70000 are shown as 5000 and 60000, with a length of
    // 55000. An end before the start gives a length of 0 instead of a negative time.
    const qint64 start = std::clamp<qint64>(options.startMs, 0, d);
    const qint64 end = std::clamp<qint64>(options.endMs, 0, d);
    view.durationMs = double(d);
    view.startMs = double(start);
    view.endMs = double(end);
    view.startText = StudioText::msToClock(start);
    view.lengthText = StudioText::msToClock(std::clamp<qint64>(end - start, 0, d));
    view.endText = StudioText::msToClock(end);
    // Cuts keep their stored limits, unlike the two marks. The label joins both clock times with
    // an en dash.
    for (const MsRange& c : options.cuts)
        view.cuts.append({double(c.start), double(c.end),
                          StudioText::msToClock(c.start) + QChar(0x2013) + StudioText::msToClock(c.end)});
    // The count chooses the plural form and is passed again as text for the sentence. The duration
    // is what is left after the cuts, not what they remove. Without cuts the summary stays empty.
    if (!options.cuts.isEmpty())
        view.summary = AppLocalizations::cldrPlural(
            QStringLiteral("studio.trim.cutSummary"), options.cuts.size(),
            {{QStringLiteral("count"), QString::number(options.cuts.size())},
             {QStringLiteral("duration"), StudioText::msToClock(StudioTrim::remainingMs(options.cuts, d))}});
    view.actionKey = view.cut ? QStringLiteral("studio.trim.actionCut") : QStringLiteral("studio.trim.actionTrim");
    view.seekToken = double(options.seekToken);
    view.seekMs = double(options.seekMs);
    return view;
}

StudioMergeView StudioToolViews::merge(const MergeOptions& options, bool probing) {
    StudioMergeView view;
    view.count = int(options.files.size());
    for (qsizetype i = 0; i < options.files.size(); ++i) {
        const QFileInfo file(options.files[i]);
        // Numbers start at 1 for display while the loop counts from 0. A list with one file marks
        // that row as both first and last.
        view.rows.append({int(i + 1), file.fileName(), file.suffix().toUpper(), StudioMerge::kindIcon(options.files[i]),
                          i == 0, i == options.files.size() - 1});
    }
    view.audio = StudioMerge::isAudio(options.files);
    view.probing = probing;
    view.crossfade = options.crossfade;
    view.crossfadeSeconds = std::clamp(options.crossfadeSeconds, StudioMerge::kShortestFade, StudioMerge::kLongestFade);
    // Made from the clamped seconds, so the text and the slider agree.
    view.crossfadeText = oneDecimal(view.crossfadeSeconds) + u's';
    view.action = AppLocalizations::cldrPlural(QStringLiteral("studio.merge.action"), view.count,
                                               {{QStringLiteral("count"), QString::number(view.count)}});
    return view;
}

StudioDesilenceView StudioToolViews::desilence(const DesilenceOptions& options, const StudioInput& input, bool scanning,
                                               const std::optional<QList<MsRange>>& silences) {
    StudioDesilenceView view;
    view.levels = {keyed("gentle", "studio.desilence.levelGentle", options.level == SilenceLevel::gentle),
                   keyed("balanced", "studio.level.balanced", options.level == SilenceLevel::balanced),
                   keyed("aggressive", "studio.desilence.levelAggressive", options.level == SilenceLevel::aggressive)};
    // Indexed by the level's number, so the order must follow SilenceLevel from 0: gentle,
    // balanced, aggressive.
    static const QString captions[] = {QStringLiteral("studio.desilence.captionGentle"),
                                       QStringLiteral("studio.desilence.captionBalanced"),
                                       QStringLiteral("studio.desilence.captionAggressive")};
    view.captionKey = captions[int(options.level)];
    view.scanning = scanning;
    view.held = silences.has_value();
    view.durationMs = double(input.durationMs());
    // No value means that no scan result is held; an empty list means that a scan found nothing.
    // The bands get no label, since only their position is filled in.
    if (silences) {
        for (const MsRange& r : *silences)
            view.silences.append({double(r.start), double(r.end), QString()});
        if (!silences->isEmpty())
            view.summary = AppLocalizations::cldrPlural(
                QStringLiteral("studio.desilence.cutSummary"), silences->size(),
                {{QStringLiteral("count"), QString::number(silences->size())},
                 {QStringLiteral("duration"), StudioText::msToClock(StudioSilence::totalMs(*silences))}});
    }
    // Running is allowed before any scan. It is blocked only when a held result shows that there
    // is nothing to cut.
    view.runEnabled = !silences || !silences->isEmpty();
    return view;
}

} // namespace korvel
