#pragma once

#include "core/network/state_cell.h"
#include "features/download_detail/domain/panel_tabs.h"
#include "features/playback_state/domain/host_player.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class PanelChapterList;
class PanelPlayerModel;
class PanelQueueList;
class PanelTrackList;
class PanelTrackSource;
class PlaybackQueueNotifier;
class RightPanelNotifier;
class StoredDownloadRows;

// The tabs under the panel's player: the play queue, the player's audio and
// subtitle tracks, and the download's chapters. The first tab is chosen once;
// later the person alone changes it. Chapters too long for the list's record
// are read from the row and parsed off the main thread.
class PanelTabsModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the panel's player")
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(int queueCount READ queueCount NOTIFY queueChanged)
    Q_PROPERTY(QString queueCountText READ queueCountText NOTIFY queueChanged)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY queueChanged)
    // "off", "repeatAll" or "repeatOne".
    Q_PROPERTY(QString repeatMode READ repeatMode NOTIFY queueChanged)
    Q_PROPERTY(korvel::PanelQueueList* queue READ queue CONSTANT)
    Q_PROPERTY(korvel::PanelChapterList* chapters READ chapters CONSTANT)
    Q_PROPERTY(korvel::PanelTrackList* tracks READ tracks CONSTANT)
    Q_PROPERTY(TracksView tracksView READ tracksView NOTIFY tracksViewChanged)

public:
    enum class TracksView { NotReady, Empty, List };
    Q_ENUM(TracksView)

    // Every part is required: a missing one fails the construction, naming it.
    struct Deps {
        std::shared_ptr<PlaybackQueueNotifier> queue;
        std::shared_ptr<RightPanelNotifier> panel;
        // Shared with the full-window player.
        std::shared_ptr<StateCell<PipTrack>> audioTrack;
        std::shared_ptr<StateCell<PipTrack>> subtitleTrack;
        std::shared_ptr<const PanelTrackSource> trackSource;
        std::shared_ptr<StoredDownloadRows> stored;
    };

    // The parts as given, once each is there; throws naming the first missing one.
    static Deps required(Deps deps);

    PanelTabsModel(Deps deps, DownloadEntity download, PanelPlayerModel& player, QObject* parent = nullptr);
    ~PanelTabsModel() override;

    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    int queueCount() const;
    QString queueCountText() const;
    bool shuffle() const;
    QString repeatMode() const;
    PanelQueueList* queue() const { return m_queue; }
    PanelChapterList* chapters() const { return m_chapters; }
    PanelTrackList* tracks() const { return m_tracks; }
    TracksView tracksView() const { return m_tracksView; }

    Q_INVOKABLE double viewportHeight(int itemCount, double width, double availableHeight) const;
    Q_INVOKABLE void toggleShuffle();
    Q_INVOKABLE void cycleRepeatMode();
    // Moves the panel to the queue line's download, without playing it.
    Q_INVOKABLE void openQueueItem(int row);
    Q_INVOKABLE void seekToChapter(int row);
    Q_INVOKABLE void selectTrack(int row);

Q_SIGNALS:
    void currentTabChanged();
    void queueChanged();
    void tracksViewChanged();
    // A message for the person, shown as an error.
    void failed(const QString& message);

private:
    void onQueueChanged();
    void onPositionChanged();
    void followPlayer();
    void refreshTracks();
    QCoro::Task<> readStoredChapters();

    Deps m_deps;
    DownloadEntity m_download;
    QPointer<PanelPlayerModel> m_player;
    int m_currentTab = 0;
    PanelQueueList* m_queue;
    PanelChapterList* m_chapters;
    PanelTrackList* m_tracks;
    TracksView m_tracksView = TracksView::NotReady;
    // The player whose tracks are shown, and its track stream.
    std::shared_ptr<PipPlayer> m_trackPlayer;
    QMetaObject::Connection m_trackWatch;
    PanelTracks m_shownTracks;
};

} // namespace korvel
