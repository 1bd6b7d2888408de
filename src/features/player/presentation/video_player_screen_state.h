#pragma once

#include "core/platform/timer_source.h"
#include "features/player/presentation/player_chapter_values.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/presentation/media_info_sections.h"
#include "features/player/presentation/mini_video_surface.h"
#include "features/player/presentation/pip_window_starter.h"
#include "features/player/presentation/player_screen_core.h"
#include "features/player/presentation/trim_export_session.h"
#include "features/player/presentation/video_seek_preview.h"
#include "features/player/presentation/video_subtitle_controller.h"
#include "features/player/presentation/video_screen_keys.h"
#include "features/playback_state/domain/desktop_pip_protocol.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/playback_state/domain/shared_playback_values.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class DesktopFiles;
class MediaPlayer;
class PlaybackQueueNotifier;
class VideoScreenshotter;
class WatchProgressService;

// The main window as the full-window video player fills the screen with it.
class PlayerFullscreenWindow {
public:
    virtual ~PlayerFullscreenWindow() = default;
    // Whether it fills the screen; throws when it cannot tell.
    virtual bool isFullscreen() const = 0;
    // The window manager decides: the state is read back afterwards.
    virtual QCoro::Task<> setFullscreen(bool fullscreen) = 0;
};

// What the full-window video player needs beyond what every full-window
// screen has: the main window's full screen and the screenshot tool.
struct VideoPlayerScreenServices : PlayerScreenServices {
    // The main window filling the screen or not; required.
    std::shared_ptr<PlayerFullscreenWindow> fullscreenWindow;
    // The frame at the position written as a picture; required.
    std::shared_ptr<VideoScreenshotter> screenshots;
    // The brand's display name, which names the screenshots folder.
    QString brandName;
    VideoSubtitleServices subtitles;
    // The player's own ffmpeg runs for the seek bar's preview frames, and
    // the trim export of the marked range; both required.
    std::shared_ptr<PreviewFrameExtractor> ffmpeg;
    std::shared_ptr<VideoTrimmer> trim;
    // The floating video and the picture-in-picture window the player is
    // handed to, and the file manager that shows a trimmed clip; all required.
    std::shared_ptr<MiniVideoSurface> miniVideo;
    std::shared_ptr<PipWindowStarter> pip;
    std::shared_ptr<DesktopFiles> desktop;
    // Whether the main window fills the screen, as every surface reads it.
    std::shared_ptr<StateCell<bool>> fullscreen = std::make_shared<StateCell<bool>>(false);
};

// One request to the on-screen feedback bubble.
class VideoFeedback {
    Q_GADGET
    QML_VALUE_TYPE(videoFeedback)
    QML_UNCREATABLE("Made by the video player")
public:
    // A message is a short text only, as the A-B points confirm themselves.
    enum class Type { volume, speed, screenshot, frameStep, cinemaMode, message };
    Q_ENUM(Type)
    Q_PROPERTY(Type type MEMBER type)
    // Volume 0 to 1; cinema mode 1 (on) or 0 (off); -1 for none.
    Q_PROPERTY(double value MEMBER value)
    // What the bubble shows: a text and an icon name, either may be empty.
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString icon MEMBER icon)

    Type type = Type::volume;
    double value = -1;
    QString label;
    QString icon;
    bool operator==(const VideoFeedback&) const = default;
};

// The full-window player of one finished video download, over a player of
// its own or one another surface handed it.
class VideoPlayerScreenState final : public PlayerScreenCore {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the floating players' host")
    Q_PROPERTY(korvel::MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // Milliseconds, as numbers the views can do arithmetic on.
    Q_PROPERTY(double position READ position NOTIFY progressChanged)
    Q_PROPERTY(double duration READ duration NOTIFY progressChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(bool cinemaMode READ cinemaMode NOTIFY cinemaModeChanged)
    Q_PROPERTY(bool showControls READ showControls WRITE setShowControls NOTIFY showControlsChanged)
    Q_PROPERTY(bool trimMode READ trimMode NOTIFY trimChanged)
    // Milliseconds; -1 while a mark is unset.
    Q_PROPERTY(double trimStart READ trimStart NOTIFY trimChanged)
    Q_PROPERTY(double trimEnd READ trimEnd NOTIFY trimChanged)
    // The length between the trim marks, -1 unless they are in order.
    Q_PROPERTY(double trimLength READ trimLength NOTIFY trimChanged)
    // Both marks in order and at least a second apart.
    Q_PROPERTY(bool canExportTrim READ canExportTrim NOTIFY trimChanged)
    // The open trim export dialog's state; null while it is closed.
    Q_PROPERTY(korvel::TrimExportSession* trimExport READ trimExport NOTIFY trimExportChanged)
    Q_PROPERTY(double abPointA READ abPointA NOTIFY abRepeatChanged)
    Q_PROPERTY(double abPointB READ abPointB NOTIFY abRepeatChanged)
    Q_PROPERTY(korvel::VideoSubtitleController* subtitles READ subtitles CONSTANT)
    Q_PROPERTY(korvel::VideoSeekPreview* seekPreview READ seekPreview CONSTANT)
    Q_PROPERTY(korvel::VideoFeedback feedback READ feedback NOTIFY feedbackChanged)
    // Grows with every request, so the bubble starts again on a repeat.
    Q_PROPERTY(int feedbackSequence READ feedbackSequence NOTIFY feedbackChanged)
    Q_PROPERTY(bool shortcutsOpen READ shortcutsOpen WRITE setShortcutsOpen NOTIFY shortcutsOpenChanged)
    Q_PROPERTY(bool editOverlayOpen READ editOverlayOpen NOTIFY editOverlayOpenChanged)
    // A PlayerChapter each.
    Q_PROPERTY(QList<korvel::PlayerChapter> chapters READ chapters CONSTANT)
    // The chapter playing now: its index in `chapters`, -1 for none.
    Q_PROPERTY(int currentChapter READ currentChapter NOTIFY progressChanged)
    Q_PROPERTY(bool chaptersPanelOpen READ chaptersPanelOpen WRITE setChaptersPanelOpen NOTIFY chaptersPanelOpenChanged)
    // The whole screen fades out before the mini player takes over.
    Q_PROPERTY(bool fadingOut READ fadingOut NOTIFY fadingOutChanged)
public:
    // How long the screen fades out before the mini player takes over.
    static constexpr std::chrono::milliseconds handoffFade{200};

    VideoPlayerScreenState(Inputs inputs, VideoPlayerScreenServices services, QObject* parent = nullptr);
    ~VideoPlayerScreenState() override;

    // Registers the player and opens the file or takes the player over.
    void start();
    // The screen leaves the view: the player goes and the surface is freed after a frame.
    void teardown();

    bool closing() const { return m_closing; }
    QString title() const;
    bool ready() const { return m_ready; }
    QString loadError() const { return m_loadError.value_or(QString()); }
    double position() const { return double(positionMs()); }
    double duration() const { return double(durationMs()); }
    bool buffering() const { return m_services.playback.buffering->state(); }
    double volume() const { return m_services.playback.volume->state(); }
    double speed() const { return m_services.playback.speed->state(); }
    bool fullscreen() const { return m_services.fullscreen->state(); }
    bool cinemaMode() const { return m_cinemaMode; }
    bool showControls() const { return m_showControls; }
    void setShowControls(bool shown);
    bool trimMode() const { return m_trimMode; }
    double trimStart() const { return m_trimStart ? double(*m_trimStart) : -1; }
    double trimEnd() const { return m_trimEnd ? double(*m_trimEnd) : -1; }
    double trimLength() const;
    bool canExportTrim() const;
    TrimExportSession* trimExport() const { return m_trimExport; }
    double abPointA() const { return m_abA ? double(*m_abA) : -1; }
    double abPointB() const { return m_abB ? double(*m_abB) : -1; }
    VideoSubtitleController* subtitles() const { return m_subtitles; }
    VideoSeekPreview* seekPreview() const { return m_seekPreview; }
    VideoFeedback feedback() const { return m_feedback; }
    int feedbackSequence() const { return m_feedbackSequence; }
    bool shortcutsOpen() const { return m_shortcutsOpen; }
    void setShortcutsOpen(bool open);
    bool editOverlayOpen() const { return m_editOverlayOpen; }
    QList<PlayerChapter> chapters() const;
    int currentChapter() const;
    bool chaptersPanelOpen() const { return m_chaptersPanelOpen; }
    void setChaptersPanelOpen(bool open);
    bool fadingOut() const { return m_fadingOut; }

    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void seek(double positionMs);
    // While the seek bar drags: the nearest keyframe, newest target first.
    Q_INVOKABLE void scrub(double positionMs);
    Q_INVOKABLE void changeVolume(double volume);
    Q_INVOKABLE void changeSpeed(double speed);
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void toggleCinemaMode();
    Q_INVOKABLE void captureScreenshot();
    Q_INVOKABLE void frameStep(bool forward);
    Q_INVOKABLE void seekToNextChapter();
    Q_INVOKABLE void seekToPreviousChapter();
    Q_INVOKABLE void toggleAbRepeatPoint();
    Q_INVOKABLE void clearAbRepeat();
    Q_INVOKABLE void toggleTrimMode();
    // The trim toolbar: a mark at the position shown, playing from the start
    // mark, dropping both marks, and the export dialog for them.
    Q_INVOKABLE void setTrimStartHere();
    Q_INVOKABLE void setTrimEndHere();
    Q_INVOKABLE void previewTrim();
    Q_INVOKABLE void resetTrim();
    Q_INVOKABLE void openTrimExport();
    Q_INVOKABLE void close();
    // Playback shrinks into the floating video with this same player.
    Q_INVOKABLE void openMiniPlayer();
    // Playback moves into the picture-in-picture window; when the window
    // cannot start, the player comes back here as it was.
    Q_INVOKABLE void openPip();
    // The media information dialog's sections as the player stands now.
    Q_INVOKABLE QList<korvel::MediaInfoSection> mediaInfo() const;
    // A key pressed on the screen; the view lets every key travel on.
    Q_INVOKABLE void handleKey(int key, const QString& text, int modifiers, bool autoRepeat);

    QCoro::Task<> closeTask();
    QCoro::Task<> openMiniPlayerTask();
    QCoro::Task<> openPipTask();
    QCoro::Task<> toggleFullscreenTask();
    QCoro::Task<> captureScreenshotTask();

Q_SIGNALS:
    void readyChanged();
    void loadErrorChanged();
    void progressChanged();
    void bufferingChanged();
    void playingChanged();
    void volumeChanged();
    void speedChanged();
    void fullscreenChanged();
    void cinemaModeChanged();
    void showControlsChanged();
    void trimChanged();
    void abRepeatChanged();
    void feedbackChanged();
    void shortcutsOpenChanged();
    void editOverlayOpenChanged();
    void trimExportChanged();
    void chaptersPanelOpenChanged();
    void fadingOutChanged();

private:
    QCoro::Task<> afterFirstFrame(bool takeOver);
    void recordFirstFrameLatency();
    QCoro::Task<bool> setFullscreen(bool value);
    bool readFullscreenState();
    void runKeyAction(VideoKeyAction action, const QString& text);
    void navigateToQueueItem(const DownloadEntity& item) override;
    void syncProviders() override;
    void positionMoved(qint64 positionMs) override;
    void failLoad(const QString& message) override;
    QString fileNotFoundKey() const override { return QStringLiteral("player.videoFileNotFound"); }
    void opened() override;
    void markReady();
    void showFeedback(VideoFeedback feedback);
    void setAbRepeat(std::optional<qint64> a, std::optional<qint64> b);
    void showMessage(const QString& text);
    void closeTrimExport();
    void seekTo(qint64 positionMs);
    PlayerHandoffResult handoffResult() const;
    void setFadingOut(bool fading);
    // Leaves full screen for the window; answers whether the screen was full.
    QCoro::Task<bool> exitFullscreenForPip();
    QCoro::Task<> openDesktopPip(bool wasFullscreen);
    QCoro::Task<> restoreFullscreenAfterFailedPip(bool wasFullscreen);
    QString playerName() const;

    VideoPlayerScreenServices m_services;
    QElapsedTimer m_firstFrameStopwatch;
    QMetaObject::Connection m_firstFrame;
    std::unique_ptr<TimerSource::Handle> m_firstFrameTimeout;
    std::optional<QString> m_loadError;
    std::optional<qint64> m_trimStart;
    std::optional<qint64> m_trimEnd;
    std::optional<qint64> m_abA;
    std::optional<qint64> m_abB;
    VideoSubtitleController* m_subtitles = nullptr;
    VideoSeekPreview* m_seekPreview = nullptr;
    TrimExportSession* m_trimExport = nullptr;
    VideoFeedback m_feedback;
    int m_feedbackSequence = 0;
    bool m_ready = false;
    bool m_cinemaMode = false;
    bool m_showControls = true;
    bool m_trimMode = false;
    bool m_shortcutsOpen = false;
    bool m_editOverlayOpen = false;
    bool m_chaptersPanelOpen = false;
    // A hand-off runs, or has handed the player on.
    bool m_handoffInProgress = false;
    bool m_handedToMiniPlayer = false;
    bool m_handedToPip = false;
    bool m_fadingOut = false;
    bool m_closing = false;
    bool m_fullscreenToggleInProgress = false;
};

} // namespace korvel
