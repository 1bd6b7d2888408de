/*
 * Declares the values that carry a panel's complete state to QML, and the functions that build
 * them from a tool's options. Each struct is a QML value type whose properties read its public
 * members directly, and it holds no logic. They have no change signals, so the owner must build a
 * new view after a change and hand it over whole. The defaulted comparison covers all members,
 * which lets the owner tell whether a rebuilt view really differs.
 */
#pragma once

#include "features/studio/presentation/studio_view_values.h"

#include <QRectF>

namespace korvel {

// What each one-pass tool's panel shows, read afresh on every change.
// Texts named *Key are translation keys; the others are shown as they stand.

struct StudioSpeedView {
    // A member needs its own Q_PROPERTY line to be visible in QML. Element types are written with
    // their namespace because moc records type names as spelled. Q_GADGET ends in a private
    // section, so the public: that follows the properties is required.
    Q_GADGET
    QML_VALUE_TYPE(studioSpeedView)
    Q_PROPERTY(QList<korvel::StudioChoice> factors MEMBER factors)
    Q_PROPERTY(QString caption MEMBER caption)
public:
    QList<StudioChoice> factors;
    QString caption;
    // Lists are compared element by element, so a chip that only changes its selected flag already
    // makes two views unequal.
    bool operator==(const StudioSpeedView&) const = default;
};

// Mixes both kinds of text: the caption is already translated because it can hold computed values,
// while the action is a key for the panel to translate.
struct StudioLoopView {
    Q_GADGET
    QML_VALUE_TYPE(studioLoopView)
    Q_PROPERTY(QList<korvel::StudioChoice> modes MEMBER modes)
    Q_PROPERTY(bool reverse MEMBER reverse)
    Q_PROPERTY(QList<korvel::StudioChoice> times MEMBER times)
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QString actionKey MEMBER actionKey)
public:
    QList<StudioChoice> modes;
    bool reverse = false;
    // Filled in reverse mode as well, so the panel decides whether to show it.
    QList<StudioChoice> times;
    QString caption;
    QString actionKey;
    bool operator==(const StudioLoopView&) const = default;
};

// The interval flag chooses between saving one picture and exporting a series; the captions follow
// it. The rows for interval and format are present in both modes.
struct StudioFramesView {
    Q_GADGET
    QML_VALUE_TYPE(studioFramesView)
    Q_PROPERTY(QList<korvel::StudioChoice> modes MEMBER modes)
    Q_PROPERTY(bool interval MEMBER interval)
    Q_PROPERTY(QList<korvel::StudioChoice> every MEMBER every)
    Q_PROPERTY(QList<korvel::StudioChoice> formats MEMBER formats)
    Q_PROPERTY(QString captionKey MEMBER captionKey)
    Q_PROPERTY(QString actionKey MEMBER actionKey)
public:
    QList<StudioChoice> modes;
    bool interval = false;
    QList<StudioChoice> every;
    QList<StudioChoice> formats;
    QString captionKey;
    QString actionKey;
    bool operator==(const StudioFramesView&) const = default;
};

// The caption is finished text, as the strength's name is already placed in it.
struct StudioDenoiseView {
    Q_GADGET
    QML_VALUE_TYPE(studioDenoiseView)
    Q_PROPERTY(QList<korvel::StudioChoice> methods MEMBER methods)
    Q_PROPERTY(QList<korvel::StudioChoice> strengths MEMBER strengths)
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(bool max MEMBER max)
    Q_PROPERTY(bool engineReady MEMBER engineReady)
public:
    QList<StudioChoice> methods;
    QList<StudioChoice> strengths;
    QString caption;
    // Set from the chosen method alone, with no regard to engineReady. A panel that needs to know
    // whether this method can run must look at both.
    bool max = false;
    bool engineReady = false;
    bool operator==(const StudioDenoiseView&) const = default;
};

// Holds the normalize, adjust and mute parts side by side. The mode text equals the value of the
// selected choice and tells the panel which part applies.
struct StudioVolumeView {
    Q_GADGET
    QML_VALUE_TYPE(studioVolumeView)
    Q_PROPERTY(QList<korvel::StudioChoice> modes MEMBER modes)
    Q_PROPERTY(QString mode MEMBER mode)
    Q_PROPERTY(QList<korvel::StudioChoice> targets MEMBER targets)
    Q_PROPERTY(QString targetCaptionKey MEMBER targetCaptionKey)
    Q_PROPERTY(bool measured MEMBER measured)
    Q_PROPERTY(bool analyzing MEMBER analyzing)
    Q_PROPERTY(QString currentText MEMBER currentText)
    Q_PROPERTY(QString effectText MEMBER effectText)
    Q_PROPERTY(double db MEMBER db)
    Q_PROPERTY(QString gainText MEMBER gainText)
    Q_PROPERTY(QString gainCaptionKey MEMBER gainCaptionKey)
    Q_PROPERTY(QString actionKey MEMBER actionKey)
public:
    QList<StudioChoice> modes;
    QString mode;
    QList<StudioChoice> targets;
    QString targetCaptionKey;
    // Independent of analyzing: the two flags come from separate arguments, so neither implies
    // anything about the other.
    bool measured = false;
    bool analyzing = false;
    // This text and the next are already translated, and both are empty while measured is false.
    QString currentText;
    QString effectText;
    // In decibels, held to -20 to 20 for the slider.
    double db = 0;
    QString gainText;
    QString gainCaptionKey;
    QString actionKey;
    bool operator==(const StudioVolumeView&) const = default;
};

struct StudioTransformView {
    Q_GADGET
    QML_VALUE_TYPE(studioTransformView)
    Q_PROPERTY(QString angleText MEMBER angleText)
    Q_PROPERTY(bool flipH MEMBER flipH)
    Q_PROPERTY(bool flipV MEMBER flipV)
    Q_PROPERTY(bool changed MEMBER changed)
    Q_PROPERTY(QList<korvel::StudioChoice> ratios MEMBER ratios)
    // The stage: quarter turns, its width over height, and the crop box in
    // fractions of the turned picture.
    Q_PROPERTY(int turns MEMBER turns)
    Q_PROPERTY(double stageAspect MEMBER stageAspect)
    Q_PROPERTY(QRectF crop MEMBER crop)
public:
    // Empty when the picture is not turned, so the panel can use it as a test as well.
    QString angleText;
    int turns = 0;
    // A starting shape for a view that has not been built yet; transform replaces it.
    double stageAspect = 16.0 / 9.0;
    // Left, top, width and height. The default covers the whole picture; cutting a quarter off the
    // left side would be 0.25, 0, 0.75, 1.
    QRectF crop{0, 0, 1, 1};
    bool flipH = false;
    bool flipV = false;
    bool changed = false;
    QList<StudioChoice> ratios;
    bool operator==(const StudioTransformView&) const = default;
};

struct StudioResizeView {
    Q_GADGET
    QML_VALUE_TYPE(studioResizeView)
    Q_PROPERTY(QList<korvel::StudioChoice> targets MEMBER targets)
    Q_PROPERTY(QList<korvel::StudioChoice> fills MEMBER fills)
    Q_PROPERTY(QString sizes MEMBER sizes)
    Q_PROPERTY(QString targetCaptionKey MEMBER targetCaptionKey)
    Q_PROPERTY(QString fillCaptionKey MEMBER fillCaptionKey)
public:
    QList<StudioChoice> targets;
    QList<StudioChoice> fills;
    // Finished text with the source size, an arrow and the target size. It begins with the arrow
    // when the source size is unknown.
    QString sizes;
    QString targetCaptionKey;
    QString fillCaptionKey;
    bool operator==(const StudioResizeView&) const = default;
};

// The label and caption keys follow what will really happen to the input's sound, which can differ
// from the stored replace choice.
struct StudioMusicView {
    Q_GADGET
    QML_VALUE_TYPE(studioMusicView)
    Q_PROPERTY(bool hasTrack MEMBER hasTrack)
    Q_PROPERTY(QString trackName MEMBER trackName)
    Q_PROPERTY(QString trackMeta MEMBER trackMeta)
    Q_PROPERTY(bool hasSound MEMBER hasSound)
    Q_PROPERTY(QString volumeLabelKey MEMBER volumeLabelKey)
    Q_PROPERTY(QString volumePercent MEMBER volumePercent)
    Q_PROPERTY(double volume MEMBER volume)
    Q_PROPERTY(QString volumeCaptionKey MEMBER volumeCaptionKey)
    Q_PROPERTY(bool replace MEMBER replace)
    Q_PROPERTY(double fade MEMBER fade)
    Q_PROPERTY(QString fadeText MEMBER fadeText)
    Q_PROPERTY(bool fadeVideo MEMBER fadeVideo)
    Q_PROPERTY(QString noteKey MEMBER noteKey)
public:
    bool hasTrack = false;
    QString trackName;
    // The extension in capitals, followed by the size when the file exists and is not empty.
    QString trackMeta;
    bool hasSound = true;
    QString volumeLabelKey;
    QString volumePercent;
    // A factor where 1 is full level, held to 0.05 to 1.5 for the slider. The percent text is made
    // separately from the stored volume.
    double volume = 0;
    QString volumeCaptionKey;
    bool replace = false;
    // In seconds, from 0 for no fade up to 6.
    double fade = 0;
    QString fadeText;
    bool fadeVideo = false;
    QString noteKey;
    bool operator==(const StudioMusicView&) const = default;
};

struct StudioToVideoView {
    Q_GADGET
    QML_VALUE_TYPE(studioToVideoView)
    Q_PROPERTY(QList<korvel::StudioChoice> modes MEMBER modes)
    Q_PROPERTY(bool cover MEMBER cover)
    Q_PROPERTY(QString captionKey MEMBER captionKey)
    Q_PROPERTY(QList<korvel::StudioChoice> colors MEMBER colors)
    Q_PROPERTY(QString coverName MEMBER coverName)
    Q_PROPERTY(QString coverUrl MEMBER coverUrl)
    Q_PROPERTY(bool runEnabled MEMBER runEnabled)
public:
    QList<StudioChoice> modes;
    bool cover = false;
    QString captionKey;
    QList<StudioChoice> colors;
    // Name and URL are filled whenever a picture is chosen, in waveform mode too, so it is still
    // there on switching back.
    QString coverName;
    QString coverUrl;
    // False only in cover mode without a picture.
    bool runEnabled = true;
    bool operator==(const StudioToVideoView&) const = default;
};

// One cut of the trim timeline: its band in milliseconds and its chip's label.
struct StudioCutEntry {
    Q_GADGET
    QML_VALUE_TYPE(studioCutEntry)
    Q_PROPERTY(double startMs MEMBER startMs)
    Q_PROPERTY(double endMs MEMBER endMs)
    Q_PROPERTY(QString label MEMBER label)
public:
    // Filled by position, so the order of these members matters to the code that builds entries.
    // The silence view uses the same type and leaves the label empty.
    double startMs = 0;
    double endMs = 0;
    QString label;
    bool operator==(const StudioCutEntry&) const = default;
};

struct StudioTrimView {
    Q_GADGET
    QML_VALUE_TYPE(studioTrimView)
    Q_PROPERTY(QList<korvel::StudioChoice> modes MEMBER modes)
    Q_PROPERTY(bool cut MEMBER cut)
    Q_PROPERTY(double durationMs MEMBER durationMs)
    Q_PROPERTY(double startMs MEMBER startMs)
    Q_PROPERTY(double endMs MEMBER endMs)
    Q_PROPERTY(QString startText MEMBER startText)
    Q_PROPERTY(QString lengthText MEMBER lengthText)
    Q_PROPERTY(QString endText MEMBER endText)
    Q_PROPERTY(QList<korvel::StudioCutEntry> cuts MEMBER cuts)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString actionKey MEMBER actionKey)
    Q_PROPERTY(double seekToken MEMBER seekToken)
    Q_PROPERTY(double seekMs MEMBER seekMs)
public:
    QList<StudioChoice> modes;
    bool cut = false;
    // Times are doubles because that is the number type of JavaScript; whole milliseconds stay
    // exact far beyond any media length.
    double durationMs = 0;
    // The marks clamped to the length, as shown.
    double startMs = 0;
    double endMs = 0;
    QString startText;
    QString lengthText;
    QString endText;
    // Shown with their stored limits, not clamped like the marks.
    QList<StudioCutEntry> cuts;
    QString summary;
    QString actionKey;
    // Takes part in the comparison, so a new token makes the view differ even when seekMs is
    // unchanged, as when the same position is asked for twice.
    double seekToken = 0;
    double seekMs = 0;
    bool operator==(const StudioTrimView&) const = default;
};

// One file of the merge list, numbered from 1.
struct StudioMergeRow {
    Q_GADGET
    QML_VALUE_TYPE(studioMergeRow)
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString ext MEMBER ext)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(bool first MEMBER first)
    Q_PROPERTY(bool last MEMBER last)
public:
    // Rows are filled by position. Swapping two neighbours of the same type, such as name and ext,
    // would still compile and show the wrong text.
    int number = 0;
    QString name;
    QString ext;
    QString icon;
    bool first = false;
    bool last = false;
    bool operator==(const StudioMergeRow&) const = default;
};

struct StudioMergeView {
    Q_GADGET
    QML_VALUE_TYPE(studioMergeView)
    Q_PROPERTY(QList<korvel::StudioMergeRow> rows MEMBER rows)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(bool audio MEMBER audio)
    Q_PROPERTY(bool probing MEMBER probing)
    Q_PROPERTY(bool crossfade MEMBER crossfade)
    Q_PROPERTY(double crossfadeSeconds MEMBER crossfadeSeconds)
    Q_PROPERTY(QString crossfadeText MEMBER crossfadeText)
    Q_PROPERTY(QString action MEMBER action)
public:
    QList<StudioMergeRow> rows;
    // Equal to the number of rows; the plural form of the action text is chosen from it.
    int count = 0;
    bool audio = false;
    bool probing = false;
    bool crossfade = false;
    // Clamped to the slider's range, as shown.
    double crossfadeSeconds = 0;
    QString crossfadeText;
    QString action;
    bool operator==(const StudioMergeView&) const = default;
};

// Three states can be told apart: no result held, a result without silences, and a result with
// some. Scanning is reported separately.
struct StudioDesilenceView {
    Q_GADGET
    QML_VALUE_TYPE(studioDesilenceView)
    Q_PROPERTY(QList<korvel::StudioChoice> levels MEMBER levels)
    Q_PROPERTY(QString captionKey MEMBER captionKey)
    Q_PROPERTY(bool scanning MEMBER scanning)
    Q_PROPERTY(bool held MEMBER held)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QList<korvel::StudioCutEntry> silences MEMBER silences)
    Q_PROPERTY(double durationMs MEMBER durationMs)
    Q_PROPERTY(bool runEnabled MEMBER runEnabled)
public:
    QList<StudioChoice> levels;
    QString captionKey;
    bool scanning = false;
    // A preview scan's result is shown; `summary` is empty when it found none.
    bool held = false;
    QString summary;
    QList<StudioCutEntry> silences;
    double durationMs = 0;
    // Stays true until a held result turns out to be empty, so a run does not need a preview scan
    // first.
    bool runEnabled = true;
    bool operator==(const StudioDesilenceView&) const = default;
};

} // namespace korvel

#include "features/studio/domain/studio_checks.h"

namespace korvel::StudioToolViews {
StudioSpeedView speed(const SpeedOptions& options);
StudioLoopView loop(const LoopOptions& options, const StudioInput& input);
StudioFramesView frames(const FramesOptions& options);
StudioDenoiseView denoise(const DenoiseOptions& options);
// An empty measuredLufs stands for no measurement. Call again once one arrives, since the view
// does not update itself.
StudioVolumeView volume(const VolumeOptions& options, const StudioInput& input, std::optional<double> measuredLufs,
                        bool analyzing);
StudioTransformView transform(const TransformOptions& options, const StudioInput& input);
StudioResizeView resize(const ResizeOptions& options, const StudioInput& input);
// The track's size is read from the disk as the panel is drawn.
StudioMusicView music(const MusicOptions& options, const StudioInput& input);
StudioToVideoView tovideo(const ToVideoOptions& options);
StudioTrimView trim(const TrimOptions& options, const StudioInput& input);
// The probing flag is passed through unchanged, because the options alone do not tell it.
StudioMergeView merge(const MergeOptions& options, bool probing);
// Pass no value for silences when there is no result; an empty list would disable the run.
StudioDesilenceView desilence(const DesilenceOptions& options, const StudioInput& input, bool scanning,
                              const std::optional<QList<MsRange>>& silences);
} // namespace korvel::StudioToolViews
