#pragma once

#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/shared_playback_values.h"
#include "features/player/domain/player_track.h"
#include "features/player/presentation/subtitle_search_sheet_model.h"
#include "features/player/presentation/video_subtitle_files.h"
#include "features/player/presentation/video_track_menu.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <functional>
#include <memory>

namespace korvel {

class MediaPlayer;
class PlayerPrefsService;
class PreferenceStore;

// The desktop's file dialog, for a subtitle file.
class SubtitleFilePicker {
public:
    virtual ~SubtitleFilePicker() = default;
    // One file picked in the dialog with that title among those extensions
    // (no dots); none when the person cancelled.
    virtual QCoro::Task<std::optional<QString>> pick(QString title, QStringList extensions) = 0;
};

// The online subtitle search.
class SubtitleSearchSheets {
public:
    virtual ~SubtitleSearchSheets() = default;
    // A search sheet for the media.
    virtual std::unique_ptr<SubtitleSearchSheetModel> open(QString mediaPath) = 0;
};

// What the video screen's subtitles need from around it, all required.
struct VideoSubtitleServices {
    std::shared_ptr<PlayerPrefsService> prefs;
    // The subtitle look is kept here for every video.
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<SubtitleFilePicker> picker;
    std::shared_ptr<SubtitleSearchSheets> search;
};

// The subtitles and tracks of the full-window video player: the subtitle
// files next to the media, the track menu, the subtitle delay and look, and
// the media's remembered speed, volume, tracks, subtitle size and delay,
// saved a second after they last changed.
class VideoSubtitleController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the video player")
    Q_PROPERTY(int externalSubtitleCount READ externalSubtitleCount NOTIFY externalSubtitlesChanged)
    Q_PROPERTY(bool subtitlesOn READ subtitlesOn NOTIFY tracksChanged)
    Q_PROPERTY(double delay READ delay NOTIFY delayChanged)
    Q_PROPERTY(QString delayText READ delayText NOTIFY delayChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY appearanceChanged)
    Q_PROPERTY(bool backgroundEnabled READ backgroundEnabled WRITE setBackgroundEnabled NOTIFY appearanceChanged)
    Q_PROPERTY(double bottomPadding READ bottomPadding WRITE setBottomPadding NOTIFY appearanceChanged)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity WRITE setBackgroundOpacity NOTIFY appearanceChanged)
    Q_PROPERTY(QList<QColor> textColors READ textColors CONSTANT)
    Q_PROPERTY(QList<double> opacityPresets READ opacityPresets CONSTANT)
    // The subtitle playing is text, which the screen draws in this look;
    // picture subtitles stay the player's own.
    Q_PROPERTY(bool drawsText READ drawsText NOTIFY drawsTextChanged)
    // The online search while its sheet is open, else null.
    Q_PROPERTY(korvel::SubtitleSearchSheetModel* searchSheet READ searchSheet NOTIFY searchSheetChanged)
public:
    struct Inputs {
        DownloadEntity download;
        QString mediaPath;
        std::shared_ptr<TimerSource> timers;
        SharedPlaybackValues playback;
        // Runs a player command unless the screen or its player is gone.
        std::function<void(std::function<QCoro::Task<>(MediaPlayer&)>)> run;
    };

    VideoSubtitleController(Inputs inputs, VideoSubtitleServices services, QObject* parent = nullptr);
    ~VideoSubtitleController() override;

    // The player the screen plays on, from its start.
    void attach(std::shared_ptr<MediaPlayer> player);
    // Reads the look and the media's preferences; a fresh start applies
    // them to the player too, a take-over only the subtitle size and delay.
    void start(bool applyToPlayer);
    // Nothing more happens; a pending save is dropped.
    void dispose();
    // Saves the media's preferences now (closing, hand-offs).
    QCoro::Task<> savePrefsNow();
    QCoro::Task<> loadPlayerPrefs(bool applyToPlayer);
    QCoro::Task<> scanForSubtitles();
    QCoro::Task<> loadSubtitleFile();

    const QList<ExternalSubtitle>& externalSubtitles() const { return m_external; }
    int externalSubtitleCount() const { return int(m_external.size()); }
    bool subtitlesOn() const { return m_subtitle.id != QLatin1String("no"); }
    const PlayerTrack& audioTrack() const { return m_audio; }
    const PlayerTrack& subtitleTrack() const { return m_subtitle; }
    double delay() const { return double(m_delayMs); }
    qint64 delayMs() const { return m_delayMs; }
    QString delayText() const { return subtitleDelayText(m_delayMs); }
    const SubtitleAppearance& appearance() const { return m_look; }
    double fontSize() const { return m_look.fontSize; }
    QColor textColor() const { return m_look.textColor; }
    QColor backgroundColor() const { return m_look.backgroundColor; }
    bool backgroundEnabled() const { return m_look.backgroundEnabled; }
    double bottomPadding() const { return m_look.bottomPadding; }
    double backgroundOpacity() const { return nearestBackgroundOpacityPreset(m_look.backgroundColor.alphaF()); }
    QList<QColor> textColors() const;
    QList<double> opacityPresets() const;
    bool drawsText() const { return m_drawsText; }
    SubtitleSearchSheetModel* searchSheet() const { return m_searchSheet; }

    // The menu as it stands now, each row a map (see TrackMenuItem).
    Q_INVOKABLE QList<korvel::TrackMenuItem> menuItems() const;
    Q_INVOKABLE void choose(const QString& value);
    Q_INVOKABLE void stepDelay(int stepMs);
    Q_INVOKABLE void setDelay(double delayMs);
    void setFontSize(double size);
    void setTextColor(const QColor& color);
    void setBackgroundEnabled(bool enabled);
    void setBottomPadding(double padding);
    void setBackgroundOpacity(double preset);
    Q_INVOKABLE void resetAppearance();
    void selectAudio(const PlayerTrack& track);
    void selectSubtitle(const PlayerTrack& track);

Q_SIGNALS:
    void externalSubtitlesChanged();
    void tracksChanged();
    void delayChanged();
    void appearanceChanged();
    void drawsTextChanged();
    void searchSheetChanged();
    // The player's track list changed.
    void playerTracksChanged();
    // The menu asked for a dialog.
    void delayDialogRequested();
    void appearanceDialogRequested();

private:
    void loadAppearance();
    void saveLook(const QString& key, const QVariant& value);
    void restoreTracks(std::optional<QString> subtitleId, std::optional<QString> audioId);
    void scheduleSave();
    void searchOnline();
    void releaseSearchSheet();
    void followPlayerTracks();
    // The player may choose on its own (a file beside the media, the first
    // audio track): the menu checks what it shows.
    void recordShownTracks();
    TrackMenuInputs menuInputs() const;
    bool live() const { return !m_disposal.ended(); }

    Inputs m_inputs;
    VideoSubtitleServices m_services;
    std::shared_ptr<MediaPlayer> m_player;
    QList<ExternalSubtitle> m_external;
    PlayerTrack m_audio = PlayerTrack::none();
    PlayerTrack m_subtitle = PlayerTrack::none();
    SubtitleAppearance m_look;
    qint64 m_delayMs = 0;
    int m_scanGeneration = 0;
    // The newest scan's generation, as the listing thread reads it.
    std::shared_ptr<std::atomic<int>> m_latestScan = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<TimerSource::Handle> m_saveTimer;
    QMetaObject::Connection m_trackRestore;
    bool m_drawsText = false;
    SubtitleSearchSheetModel* m_searchSheet = nullptr;
    // Ends at dispose; the controller's coroutines and its save timer stop there.
    LifetimeScope m_disposal;
};

} // namespace korvel
