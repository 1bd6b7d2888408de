#pragma once

#include "core/errors/result.h"
#include "core/platform/clock.h"
#include "core/utils/async/lifetime.h"
#include "features/conversion/domain/conversion_job.h"
#include "features/conversion/presentation/studio_launch.h"
#include "features/studio/domain/studio_checks.h"
#include "features/studio/domain/studio_subtitles.h"
#include "features/studio/domain/studio_transcription.h"
#include "features/studio/presentation/studio_overlay_views.h"
#include "features/studio/presentation/studio_subtitle_views.h"
#include "features/studio/presentation/studio_tool_views.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

struct PickedFile;
enum class FilePickType;

class AppFilePicker;
class StudioJobs;
class StudioLoudness;
class StudioSilenceScan;
class StudioDenoiseEngine;
class StudioOutputDirNotifier;
class StudioProbe;
class PlayerFactory;
class StudioPresetsNotifier;
class StudioPreviewSource;
class StudioLibraryModel;
class StudioRecentJobsModel;
class StudioSubtitleFiles;
class StudioSubtitleLinesModel;
class StudioHomePickerModel;
class DownloadQueueView;

// The studio's one state: the input or batch, the selected tool and its
// options, for as long as the studio lives. Each change publishes `changed`
// and the panels read their values afresh.
class StudioScreenController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QList<korvel::StudioCategoryEntry> categories READ categories CONSTANT)
    Q_PROPERTY(korvel::StudioToolEntry tool READ tool NOTIFY changed)
    Q_PROPERTY(korvel::StudioRecentJobsModel* recentJobs READ recentJobs CONSTANT)
    // The players of the tools' previews and video stage.
    Q_PROPERTY(korvel::StudioPreviewSource* previews READ previews CONSTANT)
    // The tools with their steps ("process") or every job ("library").
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(korvel::StudioLibraryModel* library READ library CONSTANT)
    Q_PROPERTY(QString inputPath READ inputPath NOTIFY changed)
    // Input.
    Q_PROPERTY(bool hasInput READ hasInput NOTIFY changed)
    Q_PROPERTY(QString inputName READ inputName NOTIFY changed)
    Q_PROPERTY(QString inputKindIcon READ inputKindIcon NOTIFY changed)
    Q_PROPERTY(QString inputMeta READ inputMeta NOTIFY changed)
    Q_PROPERTY(bool probing READ probing NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging WRITE setDragging NOTIFY changed)
    Q_PROPERTY(bool audioOnly READ audioOnly NOTIFY changed)
    Q_PROPERTY(QString inputMismatch READ inputMismatch NOTIFY changed)
    Q_PROPERTY(QStringList acceptedExtensions READ acceptedExtensions CONSTANT)
    // Batch.
    Q_PROPERTY(bool batchToggleShown READ batchToggleShown NOTIFY changed)
    Q_PROPERTY(bool batchMode READ batchMode WRITE setBatchMode NOTIFY changed)
    Q_PROPERTY(bool batchListShown READ batchListShown NOTIFY changed)
    Q_PROPERTY(QStringList batchNames READ batchNames NOTIFY changed)
    Q_PROPERTY(bool batchRunning READ batchRunning NOTIFY changed)
    // Output.
    Q_PROPERTY(QString outputDir READ outputDir NOTIFY changed)
    Q_PROPERTY(QString outputName READ outputName WRITE setOutputName NOTIFY changed)
    // Compress.
    Q_PROPERTY(QList<korvel::StudioChoice> compressModes READ compressModes NOTIFY changed)
    Q_PROPERTY(bool compressTargetOffered READ compressTargetOffered NOTIFY changed)
    Q_PROPERTY(bool compressTargetMode READ compressTargetMode NOTIFY changed)
    Q_PROPERTY(QList<korvel::StudioChoice> compressLevels READ compressLevels NOTIFY changed)
    Q_PROPERTY(QString compressCaptionKey READ compressCaptionKey NOTIFY changed)
    Q_PROPERTY(QList<korvel::StudioChoice> compressResolutions READ compressResolutions NOTIFY changed)
    Q_PROPERTY(bool compressH265 READ compressH265 WRITE setCompressH265 NOTIFY changed)
    Q_PROPERTY(QString compressEstimate READ compressEstimate NOTIFY changed)
    Q_PROPERTY(double compressTargetValue READ compressTargetValue NOTIFY changed)
    Q_PROPERTY(QString compressTargetText READ compressTargetText NOTIFY changed)
    Q_PROPERTY(double compressTargetBottom READ compressTargetBottom NOTIFY changed)
    Q_PROPERTY(double compressTargetTop READ compressTargetTop NOTIFY changed)
    Q_PROPERTY(double compressTargetStep READ compressTargetStep NOTIFY changed)
    Q_PROPERTY(QList<korvel::StudioChoice> compressTargetChips READ compressTargetChips NOTIFY changed)
    Q_PROPERTY(QString compressInputMB READ compressInputMB NOTIFY changed)
    // Convert.
    Q_PROPERTY(QList<korvel::StudioFormatGroup> convertGroups READ convertGroups NOTIFY changed)
    Q_PROPERTY(QString convertKind READ convertKind NOTIFY changed)
    Q_PROPERTY(QString convertCaption READ convertCaption NOTIFY changed)
    Q_PROPERTY(QList<korvel::StudioChoice> convertQualities READ convertQualities NOTIFY changed)
    Q_PROPERTY(QList<korvel::StudioChoice> convertBitrates READ convertBitrates NOTIFY changed)
    Q_PROPERTY(double durationMs READ durationMsValue NOTIFY changed)
    Q_PROPERTY(double gifStartMs READ gifStartMsValue NOTIFY changed)
    Q_PROPERTY(double gifLengthMs READ gifLengthMsValue NOTIFY changed)
    Q_PROPERTY(double gifLargestStartMs READ gifLargestStartMsValue NOTIFY changed)
    Q_PROPERTY(QString gifCovers READ gifCovers NOTIFY changed)
    Q_PROPERTY(QString gifLengthText READ gifLengthText NOTIFY changed)
    Q_PROPERTY(QList<korvel::StudioChoice> gifLengthChips READ gifLengthChips NOTIFY changed)
    Q_PROPERTY(QList<korvel::StudioChoice> gifFpsChoices READ gifFpsChoices NOTIFY changed)
    Q_PROPERTY(QList<korvel::StudioChoice> gifWidthChoices READ gifWidthChoices NOTIFY changed)
    Q_PROPERTY(QString gifEstimate READ gifEstimate NOTIFY changed)
    Q_PROPERTY(int gifSeekToken READ gifSeekToken NOTIFY changed)
    Q_PROPERTY(double gifSeekMs READ gifSeekMsValue NOTIFY changed)
    // Presets of the current tool.
    Q_PROPERTY(bool presetBarShown READ presetBarShown NOTIFY changed)
    Q_PROPERTY(QStringList presetNames READ presetNames NOTIFY changed)
    // The one-pass tools.
    Q_PROPERTY(korvel::StudioSpeedView speed READ speedView NOTIFY changed)
    Q_PROPERTY(korvel::StudioLoopView loop READ loopView NOTIFY changed)
    Q_PROPERTY(korvel::StudioFramesView frames READ framesView NOTIFY changed)
    Q_PROPERTY(korvel::StudioDenoiseView denoise READ denoiseView NOTIFY changed)
    Q_PROPERTY(korvel::StudioVolumeView volume READ volumeView NOTIFY changed)
    Q_PROPERTY(bool vocalsPreserveBass READ vocalsPreserveBass WRITE setVocalsPreserveBass NOTIFY changed)
    Q_PROPERTY(korvel::StudioTransformView transform READ transformView NOTIFY changed)
    Q_PROPERTY(korvel::StudioResizeView resize READ resizeView NOTIFY changed)
    Q_PROPERTY(korvel::StudioMusicView music READ musicView NOTIFY changed)
    Q_PROPERTY(korvel::StudioToVideoView tovideo READ tovideoView NOTIFY changed)
    // The timeline tools.
    Q_PROPERTY(korvel::StudioTrimView trim READ trimView NOTIFY changed)
    Q_PROPERTY(korvel::StudioMergeView merge READ mergeView NOTIFY changed)
    Q_PROPERTY(korvel::StudioDesilenceView desilence READ desilenceView NOTIFY changed)
    Q_PROPERTY(korvel::StudioSubtitlesView subtitles READ subtitlesView NOTIFY changed)
    Q_PROPERTY(korvel::StudioOverlayView overlay READ overlayView NOTIFY changed)
    Q_PROPERTY(korvel::StudioBlurView blur READ blurView NOTIFY changed)
    // The open track's lines.
    Q_PROPERTY(korvel::StudioSubtitleLinesModel* subtitleLines READ subtitleLines CONSTANT)
    // The finished downloads offered by the open home picker.
    Q_PROPERTY(korvel::StudioHomePickerModel* homePicker READ homePicker CONSTANT)
public:
    struct Services {
        std::shared_ptr<StudioJobs> queue;
        std::shared_ptr<StudioProbe> probe;
        std::shared_ptr<StudioOutputDirNotifier> outputDir;
        std::shared_ptr<StudioOutputNameNotifier> outputName;
        std::shared_ptr<StudioLaunchMailbox> launches;
        std::shared_ptr<AppFilePicker> picker;
        std::shared_ptr<StudioLoudness> loudness;
        std::shared_ptr<StudioSilenceScan> silence;
        std::shared_ptr<StudioDenoiseEngine> denoiseEngine;
        std::shared_ptr<StudioSubtitleFiles> subtitleFiles;
        std::shared_ptr<StudioSpeech> speech;
        std::shared_ptr<StudioPresetsNotifier> presets;
        std::shared_ptr<PlayerFactory> players;
        // The downloads list as it is now, read once each time the home picker opens.
        std::shared_ptr<const DownloadQueueView> downloads;
        // Today, for the library's date groups.
        std::shared_ptr<const Clock> clock;
        // What a run takes from the machine: the voice model, the memory a reversal may fill.
        StudioRunContext machine;
    };
    // A missing service throws std::invalid_argument naming it.
    StudioScreenController(Services services, StudioRecentJobsModel* recentJobs, QObject* parent = nullptr);
    ~StudioScreenController() override;

    // The 24 extensions the studio takes, video first.
    static const QStringList& acceptedExtensionList();
    static bool isSupported(const QString& path);

    QList<StudioCategoryEntry> categories() const;
    StudioToolEntry tool() const;
    StudioRecentJobsModel* recentJobs() const { return m_recentJobs; }
    StudioPreviewSource* previews() const { return m_previews; }
    QString mode() const { return m_libraryMode ? QStringLiteral("library") : QStringLiteral("process"); }
    // Back to the tools empties the library's selection.
    Q_INVOKABLE void setMode(const QString& mode);
    StudioLibraryModel* library() const { return m_library; }
    QString inputPath() const { return m_input.path; }
    QString toolId() const { return toString(m_tool); }

    bool hasInput() const { return !m_input.path.isEmpty(); }
    QString inputName() const;
    QString inputKindIcon() const;
    // The kind icon of a file the studio takes: image, music or film.
    static QString kindIconOf(const QString& path);
    QString inputMeta() const;
    bool probing() const { return m_probing; }
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging);
    bool audioOnly() const { return m_input.isAudioOnly(); }
    QString inputMismatch() const { return StudioChecks::inputMismatch(m_tool, m_input); }
    QStringList acceptedExtensions() const { return acceptedExtensionList(); }
    const StudioInput& input() const { return m_input; }
    const StudioOptions& options() const { return m_options; }

    bool batchToggleShown() const { return StudioChecks::supportsBatch(m_tool); }
    bool batchMode() const { return m_batchMode; }
    void setBatchMode(bool on);
    bool batchListShown() const { return m_batchMode && StudioChecks::supportsBatch(m_tool); }
    QStringList batchNames() const;
    const QStringList& batchPaths() const { return m_batchPaths; }
    bool batchRunning() const { return m_batchRunning; }

    QString outputDir() const;
    QString outputName() const;
    void setOutputName(const QString& name);

    QList<StudioChoice> compressModes() const;
    bool compressTargetOffered() const { return StudioCompress::canTargetSize(m_input); }
    bool compressTargetMode() const { return StudioCompress::inTargetMode(m_options.compress, m_input); }
    QList<StudioChoice> compressLevels() const;
    QString compressCaptionKey() const;
    QList<StudioChoice> compressResolutions() const;
    bool compressH265() const { return m_options.compress.h265; }
    void setCompressH265(bool on);
    QString compressEstimate() const;
    double compressTargetValue() const;
    QString compressTargetText() const;
    double compressTargetBottom() const { return StudioCompress::targetRange(m_input).bottom; }
    double compressTargetTop() const { return StudioCompress::targetRange(m_input).top; }
    double compressTargetStep() const { return StudioCompress::targetRange(m_input).step; }
    QList<StudioChoice> compressTargetChips() const;
    QString compressInputMB() const;

    QList<StudioFormatGroup> convertGroups() const;
    QString convertKind() const;
    QString convertCaption() const;
    QList<StudioChoice> convertQualities() const;
    QList<StudioChoice> convertBitrates() const;
    qint64 durationMs() const { return m_input.durationMs(); }
    qint64 gifStartMs() const { return m_options.convert.gifStartMs; }
    qint64 gifLengthMs() const { return m_options.convert.gifLengthMs; }
    qint64 gifLargestStartMs() const;
    // Milliseconds as QML numbers.
    double durationMsValue() const { return double(durationMs()); }
    double gifStartMsValue() const { return double(gifStartMs()); }
    double gifLengthMsValue() const { return double(gifLengthMs()); }
    double gifLargestStartMsValue() const { return double(gifLargestStartMs()); }
    QString gifCovers() const;
    QString gifLengthText() const;
    QList<StudioChoice> gifLengthChips() const;
    QList<StudioChoice> gifFpsChoices() const;
    QList<StudioChoice> gifWidthChoices() const;
    QString gifEstimate() const;
    int gifSeekToken() const { return int(m_options.convert.gifSeekToken); }
    double gifSeekMsValue() const { return double(m_options.convert.gifSeekMs); }

    // Where the previews' playheads stand; kept without a redraw.
    Q_INVOKABLE void setGifPlayhead(double ms);
    Q_INVOKABLE void gifStartAtPlayhead() { setGifStart(double(m_gifPlayheadMs)); }
    Q_INVOKABLE void setFramesAt(double ms);
    // A drag of (dx, dy) stage pixels on the crop box's body or one of its corners.
    Q_INVOKABLE void dragCropBox(const QString& handle, double dx, double dy, double stageWidth, double stageHeight);

    Q_INVOKABLE void selectTool(const QString& id);
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void clearFile();
    // Dropped on the file zone: the first accepted file becomes the input.
    Q_INVOKABLE void dropOnZone(const QList<QUrl>& urls);
    Q_INVOKABLE void batchAddFiles();
    // Offer the finished downloads for the input (one), the batch or the
    // merge list (several); with none to offer, a toast instead of the picker.
    Q_INVOKABLE void pickFromHome();
    Q_INVOKABLE void batchAddFromHome();
    Q_INVOKABLE void mergeAddFromHome();
    // The home picker closed with these paths: the first becomes the input,
    // or all of them join the list the picker was opened for. An empty list
    // is a cancel.
    Q_INVOKABLE void chooseFromHome(const QStringList& paths);
    Q_INVOKABLE void dropOnBatch(const QList<QUrl>& urls);
    Q_INVOKABLE void batchRemove(int index);
    Q_INVOKABLE void changeOutputDir();
    Q_INVOKABLE void setCompressMode(const QString& mode);
    Q_INVOKABLE void setCompressLevel(const QString& level);
    Q_INVOKABLE void setCompressResolution(const QString& resolution);
    Q_INVOKABLE void setCompressTarget(double mb);
    Q_INVOKABLE void setConvertFormat(const QString& format);
    Q_INVOKABLE void setConvertQuality(const QString& quality);
    Q_INVOKABLE void setConvertAudioKbps(const QString& kbps);
    Q_INVOKABLE void setGifStart(double ms);
    Q_INVOKABLE void nudgeGifStart(double deltaMs) { setGifStart(double(m_options.convert.gifStartMs) + deltaMs); }
    Q_INVOKABLE void setGifLength(double ms);
    Q_INVOKABLE void setGifFps(const QString& fps);
    Q_INVOKABLE void setGifWidth(const QString& width);
    Q_INVOKABLE void process();

    // With a probed input, for a tool that keeps presets.
    bool presetBarShown() const;
    QStringList presetNames() const;
    Q_INVOKABLE void applyPreset(int index);
    Q_INVOKABLE void removePreset(int index);
    // The current options under the name, trimmed; a blank name saves nothing.
    Q_INVOKABLE void savePreset(const QString& name);

    StudioSpeedView speedView() const { return StudioToolViews::speed(m_options.speed); }
    StudioLoopView loopView() const { return StudioToolViews::loop(m_options.loop, m_input); }
    StudioFramesView framesView() const { return StudioToolViews::frames(m_options.frames); }
    StudioDenoiseView denoiseView() const { return StudioToolViews::denoise(m_options.denoise); }
    StudioVolumeView volumeView() const {
        return StudioToolViews::volume(m_options.volume, m_input, m_volumeMeasuredLufs, m_volumeAnalyzing);
    }
    bool vocalsPreserveBass() const { return m_options.vocals.preserveBass; }
    void setVocalsPreserveBass(bool on);
    StudioTransformView transformView() const { return StudioToolViews::transform(m_options.transform, m_input); }
    StudioResizeView resizeView() const { return StudioToolViews::resize(m_options.resize, m_input); }
    StudioMusicView musicView() const { return StudioToolViews::music(m_options.music, m_input); }
    StudioToVideoView tovideoView() const { return StudioToolViews::tovideo(m_options.tovideo); }
    StudioTrimView trimView() const { return StudioToolViews::trim(m_options.trim, m_input); }
    StudioMergeView mergeView() const { return StudioToolViews::merge(m_options.merge, m_mergeProbing); }
    StudioDesilenceView desilenceView() const {
        return StudioToolViews::desilence(m_options.desilence, m_input, m_silenceScanning, m_silenceRanges);
    }

    StudioSubtitlesView subtitlesView() const;
    StudioSubtitleLinesModel* subtitleLines() const { return m_subLines; }
    StudioHomePickerModel* homePicker() const { return m_homePicker; }
    const SubtitleOptions& subtitleOptions() const { return m_options.subtitles; }
    // The label of a language code, and the languages the picker offers for a query.
    Q_INVOKABLE QString subLangLabel(const QString& code) const;
    Q_INVOKABLE QList<korvel::StudioLangRow> subLanguages(const QString& query) const;
    Q_INVOKABLE void setSubPlayhead(double ms) { m_options.subtitles.playheadMs = qint64(ms); }
    Q_INVOKABLE void openSubTrack(int index);
    Q_INVOKABLE void closeSubTrack();
    Q_INVOKABLE void removeSubTrack(int index);
    Q_INVOKABLE void shiftSubTrack(int index, int deltaMs);
    Q_INVOKABLE void setSubTrackLang(int index, const QString& code);
    Q_INVOKABLE void selectSubLine(int index);
    Q_INVOKABLE void removeSubLine(int index);
    Q_INVOKABLE void addSubLine();
    Q_INVOKABLE void clearSubText();
    // The selected line's text; only its row of the table changes.
    Q_INVOKABLE void setSubLineText(const QString& text);
    Q_INVOKABLE void subLineToPlayhead(int which);
    Q_INVOKABLE void nudgeSubLine(int which, int deltaMs);
    // source: "blank", "copy" (the timings of track copyFrom), "import" or "transcribe".
    Q_INVOKABLE void addSubTrack(const QString& lang, const QString& source, int copyFrom);
    // The quality ("fast", "balanced", "best") and translation of the next transcription.
    Q_INVOKABLE void setSttQuality(const QString& id);
    Q_INVOKABLE void setSttTranslate(bool on);
    // Stops the running transcription; nothing of it is added afterwards.
    Q_INVOKABLE void cancelTranscribe();
    // Transcribes the input into a new track of that language.
    QCoro::Task<> transcribeTask(QString lang);
    bool sttRunning() const { return m_sttRunning; }
    Q_INVOKABLE void saveSubtitles();
    Q_INVOKABLE void burnSubTrack(int index);
    Q_INVOKABLE void exportSubTrack(int index);
    // Makes the track's lines present; false when they could not be read.
    QCoro::Task<bool> loadTrackLines(int index);
    QCoro::Task<> openSubTrackTask(int index);
    QCoro::Task<> shiftSubTrackTask(int index, int deltaMs);
    QCoro::Task<> addSubTrackTask(QString lang, QString source, int copyFrom);
    QCoro::Task<> importSubTrackTask(QString lang);
    QCoro::Task<> saveSubtitlesTask();
    QCoro::Task<> burnSubTrackTask(int index);
    QCoro::Task<> exportSubTrackTask(int index);

    StudioOverlayView overlayView() const;
    // Kept without a redraw: read when a caption is added.
    Q_INVOKABLE void setOverlayPlayhead(double ms) { m_options.overlay.playheadMs = qint64(ms); }
    // mode: "text" or "logo".
    Q_INVOKABLE void setOverlayMode(const QString& mode);
    Q_INVOKABLE void addCaption();
    Q_INVOKABLE void removeCaption(int index);
    Q_INVOKABLE void selectCaption(int index);
    // The selected caption's edits; each is ignored while none is selected.
    Q_INVOKABLE void setCaptionText(const QString& text);
    Q_INVOKABLE void setCaptionSize(int size);
    Q_INVOKABLE void setCaptionColour(const QString& colour);
    Q_INVOKABLE void setCaptionFont(const QString& font);
    Q_INVOKABLE void setCaptionOutline(bool on);
    Q_INVOKABLE void setCaptionBox(bool on);
    Q_INVOKABLE void setCaptionTimed(bool on);
    Q_INVOKABLE void setCaptionWindow(double startMs, double endMs);
    // A drag of (dx, dy) stage pixels on the selected caption or on the logo.
    Q_INVOKABLE void dragCaption(double dx, double dy, double stageWidth, double stageHeight);
    Q_INVOKABLE void dragLogo(double dx, double dy, double stageWidth, double stageHeight);
    Q_INVOKABLE void setLogoScale(double scale);
    Q_INVOKABLE void pickLogo();
    QCoro::Task<> pickLogoTask();

    StudioBlurView blurView() const;
    // Kept without a redraw: read when a pin is set or the tracked box dragged.
    Q_INVOKABLE void setBlurPlayhead(double ms) { m_options.blur.playheadMs = qint64(ms); }
    // mode: "fixed" or "motion"; style: "blur" or "pixelate".
    Q_INVOKABLE void setBlurTracking(const QString& mode);
    Q_INVOKABLE void setBlurStyle(const QString& style);
    Q_INVOKABLE void setBlurStrength(double strength);
    Q_INVOKABLE void selectBlurBox(int index);
    Q_INVOKABLE void addBlurBox();
    Q_INVOKABLE void removeBlurBox(int index);
    // A drag of (dx, dy) stage pixels on a part of the selected box, or of
    // the tracked box where it stands at the playhead.
    Q_INVOKABLE void dragBlurBox(const QString& handle, double dx, double dy, double stageWidth, double stageHeight);
    Q_INVOKABLE void pinBlurHere();
    Q_INVOKABLE void removeBlurKey(int index);
    // The tracked box at that time, in fractions of the frame.
    Q_INVOKABLE QRectF blurBoxAt(double ms) const;

    Q_INVOKABLE void setSpeed(const QString& factor);
    Q_INVOKABLE void setLoopMode(const QString& mode);
    Q_INVOKABLE void setLoopTimes(const QString& times);
    Q_INVOKABLE void setFramesMode(const QString& mode);
    Q_INVOKABLE void setFramesEvery(const QString& seconds);
    Q_INVOKABLE void setFramesImageExt(const QString& ext);
    Q_INVOKABLE void setDenoiseMethod(const QString& method);
    Q_INVOKABLE void setDenoiseStrength(const QString& strength);
    Q_INVOKABLE void setVolumeMode(const QString& mode);
    Q_INVOKABLE void setVolumeTarget(const QString& lufs);
    Q_INVOKABLE void setVolumeDb(double db);
    Q_INVOKABLE void analyzeLoudness();
    Q_INVOKABLE void rotate(int quarterTurns);
    Q_INVOKABLE void toggleFlipH();
    Q_INVOKABLE void toggleFlipV();
    Q_INVOKABLE void chooseCropRatio(const QString& label);
    Q_INVOKABLE void resetTransform();
    Q_INVOKABLE void setResizeTarget(const QString& target);
    Q_INVOKABLE void setResizeFill(const QString& fill);
    Q_INVOKABLE void pickMusic();
    Q_INVOKABLE void clearMusic();
    Q_INVOKABLE void setMusicVolume(double volume);
    Q_INVOKABLE void setMusicReplace(bool on);
    Q_INVOKABLE void setMusicFade(double seconds);
    Q_INVOKABLE void setMusicFadeVideo(bool on);
    Q_INVOKABLE void setToVideoMode(const QString& mode);
    Q_INVOKABLE void setToVideoColor(const QString& color);
    Q_INVOKABLE void pickCover();
    Q_INVOKABLE void setTrimStart(double ms);
    Q_INVOKABLE void setTrimEnd(double ms);
    // A dragged handle; a range under the narrowest is ignored.
    Q_INVOKABLE void setTrimRange(double startMs, double endMs);
    Q_INVOKABLE void setTrimMode(const QString& mode);
    Q_INVOKABLE void addTrimCut();
    Q_INVOKABLE void removeTrimCut(int index);
    // The merge list's edits; each is ignored while the list is being probed.
    Q_INVOKABLE void mergeAddFiles();
    Q_INVOKABLE void dropOnMerge(const QList<QUrl>& urls);
    Q_INVOKABLE void mergeRemove(int index);
    Q_INVOKABLE void mergeMove(int index, int delta);
    Q_INVOKABLE void setMergeCrossfade(bool on);
    Q_INVOKABLE void setMergeCrossfadeSeconds(double seconds);
    Q_INVOKABLE void mergeProcess();
    // A new level drops the preview, which belongs to the old one.
    Q_INVOKABLE void setSilenceLevel(const QString& level);
    Q_INVOKABLE void scanSilence();
    QCoro::Task<> scanSilenceTask();
    // Probes every file in order and queues the join when they fit together.
    QCoro::Task<> runMerge();
    QCoro::Task<> analyzeLoudnessTask();

    // Makes the path the input and probes it; a newer choice wins.
    QCoro::Task<> setFile(QString path);
    QCoro::Task<> runProcess();
    // Takes a request waiting in the mailbox, as the studio comes up or when one arrives.
    void consumeLaunch();
    // Looks whether the AI denoise engine is installed; the denoise tool's
    // strongest method runs only with it.
    QCoro::Task<> refreshDenoiseEngine();

Q_SIGNALS:
    void changed();
    // kind: "info", "warning", "error" or "success"; a batch summary with
    // failures also offers their details.
    void toast(const QString& kind, const QString& message);
    void batchFailures(const QString& kind, const QString& message, const QString& queuedText,
                       const QStringList& names, const QStringList& reasons);
    void queued();
    // The home picker holds its files and is to be shown.
    void homePickerRequested();

private:
    // The picked files, none when the dialog failed (which toasts) or the screen went.
    QCoro::Task<std::optional<std::vector<PickedFile>>> pickMedia(QString titleKey, bool many,
                                                                 FilePickType type, QStringList extensions);
    QCoro::Task<> pickMusicTask();
    QCoro::Task<> mergeAddFilesTask();
    QCoro::Task<> runDesilence();
    // The silences of the path at the current level; none found when the scan fails.
    QCoro::Task<QList<MsRange>> detectSilence(QString path);
    // The toast for a queued job, or the refusal's, logged under the tool.
    void reportQueued(const Result<ConversionJob>& job, StudioToolId tool, bool scroll = true);
    // Applies an edit to the selected line of the open track, when there is one.
    void editSelectedLine(const std::function<void(SubtitleLine&)>& edit);
    // Hands a transcription's events to the screen while both it and the
    // run it belongs to last.
    class TranscriptionListener;
    // Moves the bar through its half for one download of the run it belongs to.
    class TranscriptionFetchListener;
    // One event of the transcription `run` of `inputPath`.
    void heardTranscription(quint64 run, const QString& inputPath, const QString& lang, const WhisperProgress& event);
    void endTranscription(const QString& errorKey = QString());
    void fillTranscription(StudioSubtitlesView& view) const;
    // The open track's lines to the table, after a change of the track or of which is open.
    void showOpenTrack();
    void openLoadedTrack(int index);
    // The track with its lines present; none when they cannot be read or
    // hold no text (which toasts).
    QCoro::Task<std::optional<SubTrack>> trackWithText(int index);
    static QStringList localPaths(const QList<QUrl>& urls);
    QCoro::Task<> pickCoverTask();
    // The picked image's path; none when the dialog was cancelled or failed,
    // which changes nothing.
    QCoro::Task<std::optional<QString>> pickImagePath(QString titleKey);
    // Applies an edit to the selected caption, when there is one.
    void editSelectedCaption(const std::function<void(OverlayCaption&)>& edit);
    QCoro::Task<> pickFileTask();
    QCoro::Task<> batchAddFilesTask();
    // What the open home picker's choice goes to.
    enum class HomeTarget { input, batch, merge };
    QCoro::Task<> offerHomeFiles(HomeTarget target);
    QCoro::Task<> changeOutputDirTask();
    QCoro::Task<> consumeLaunchTask(StudioLaunchRequest request);
    QCoro::Task<> batchProcess();
    QCoro::Task<ConversionJob> queue(StudioInput input, ConversionConfig config, std::optional<QString> suffix,
                                     bool custom);
    void syncBatchRep();
    void applyNewProbe(std::optional<MediaInfo> info);
    QString toolName() const;
    void update() { Q_EMIT changed(); }

    Services m_services;
    StudioRecentJobsModel* m_recentJobs = nullptr;
    StudioPreviewSource* m_previews = nullptr;
    StudioLibraryModel* m_library = nullptr;
    bool m_libraryMode = false;
    qint64 m_gifPlayheadMs = 0;
    StudioToolId m_tool = StudioToolId::compress;
    StudioInput m_input;
    StudioOptions m_options;
    bool m_probing = false;
    bool m_dragging = false;
    quint64 m_probeGeneration = 0;
    bool m_batchMode = false;
    QStringList m_batchPaths;
    bool m_batchRunning = false;
    std::optional<double> m_volumeMeasuredLufs;
    bool m_volumeAnalyzing = false;
    bool m_mergeProbing = false;
    bool m_silenceScanning = false;
    std::optional<QList<MsRange>> m_silenceRanges;
    StudioSubtitleLinesModel* m_subLines = nullptr;
    StudioHomePickerModel* m_homePicker = nullptr;
    HomeTarget m_homeTarget = HomeTarget::input;
    bool m_subLoading = false;
    bool m_subBusy = false;
    WhisperQuality m_sttQuality = WhisperQuality::balanced;
    bool m_sttTranslate = false;
    bool m_sttRunning = false;
    double m_sttProgress = 0;
    QString m_sttStage;
    // Counts the runs: a stopped or overtaken run changes nothing more.
    quint64 m_sttRun = 0;
    // Stops the recognition when let go.
    std::shared_ptr<void> m_sttHold;
    LifetimeScope m_scope;
};

} // namespace korvel
