/*
 * Fills the tabs under the panel's player from three sources: the queue notifier, the panel's
 * player and the two shared track cells. A signal from one of them leads to a handler that reads
 * the source again and hands the result to a child list model; the constructor does the same once,
 * so the lists start filled. Actions run the other way, from a row through the list's present
 * lines to the notifier or the player. The two coroutines may outlast the model, so they check
 * that it is still there before touching it after a wait.
 */
#include "features/download_detail/presentation/panel_tabs_model.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/worker.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/stored_download_rows.h"
#include "features/download_model/domain/entities/listed_download.h"
#include "features/download_detail/presentation/panel_chapter_list.h"
#include "features/download_detail/presentation/panel_player_model.h"
#include "features/download_detail/presentation/panel_queue_list.h"
#include "features/download_detail/presentation/panel_track_list.h"
#include "features/download_detail/presentation/panel_track_source.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/shell/presentation/right_panel_notifier.h"


namespace korvel {

namespace {

// The id carried by the subtitles' off line, handed to the player when that line is chosen.
const QString noTrack = QStringLiteral("no");

// With a current id of "auto" or "no" no track line is marked; with "2" only the line whose id is
// "2" is.
bool marks(const PipTrack& current, const QString& id) {
    return current.id != noTrack && current.id != QLatin1String("auto") && current.id == id;
}

// Switches the player's track, then records the choice while the tab that
// asked is still there; a disposed player's refusal leaves the record as it was.
QCoro::Task<> switchTrack(QPointer<PanelTabsModel> tabs, std::shared_ptr<PipPlayer> player, bool audio, PipTrack track,
                          std::shared_ptr<StateCell<PipTrack>> choice) {
    // The track is passed without a move because it is still needed after the wait. The shared
    // player held by this coroutine stays alive until the switch ends, even if the panel has moved
    // to another one.
    auto switching = audio ? player->selectAudioTrack(track) : player->selectSubtitleTrack(track);
    co_await std::move(switching);
    // The model listens to this cell, so setting it is what moves the mark in the list.
    if (tabs)
        choice->set(std::move(track));
}

} // namespace

// Runs while m_deps is being initialised, so the constructor's body and the handlers can use the
// parts without checking them.
PanelTabsModel::Deps PanelTabsModel::required(Deps deps) {
    constexpr const char* owner = "PanelTabsModel";
    requiredPort(deps.queue, owner, "play queue");
    requiredPort(deps.panel, owner, "panel");
    requiredPort(deps.audioTrack, owner, "audio track");
    requiredPort(deps.subtitleTrack, owner, "subtitle track");
    requiredPort(deps.trackSource, owner, "track source");
    requiredPort(deps.stored, owner, "stored rows");
    return deps;
}

// The members are initialised in the order the class declares them: m_download must stay ahead of
// the lists, which read its id and chapters. The parameters have been moved from, so the body uses
// m_deps and m_download.
PanelTabsModel::PanelTabsModel(Deps deps, DownloadEntity download, PanelPlayerModel& player, QObject* parent)
    : QObject(parent)
    , m_deps(required(std::move(deps)))
    , m_download(std::move(download))
    , m_player(&player)
    , m_queue(new PanelQueueList(m_download.id, this))
    , m_chapters(new PanelChapterList(m_download.chapters(), this))
    , m_tracks(new PanelTrackList(this)) {
    // Written straight to the member, since nobody can be connected to currentTabChanged yet.
    m_currentTab = int(pickDefaultPanelTab(m_download.hasChapters(), queueCount()));
    m_queue->setItems(m_deps.queue->items());
    connect(m_deps.queue.get(), &PlaybackQueueNotifier::changed, this, &PanelTabsModel::onQueueChanged);
    connect(&player, &PanelPlayerModel::positionChanged, this, &PanelTabsModel::onPositionChanged);
    connect(&player, &PanelPlayerModel::viewChanged, this, &PanelTabsModel::followPlayer);
    // A track chosen in the full-window player changes the same cells, so the marks here follow it
    // too.
    connect(m_deps.audioTrack.get(), &StateNotifierBase::stateChanged, this, &PanelTabsModel::refreshTracks);
    connect(m_deps.subtitleTrack.get(), &StateNotifierBase::stateChanged, this, &PanelTabsModel::refreshTracks);
    // The track lines keep the texts they were built with; the queue's count is read afresh.
    AppLocalizations::followLanguage(this, [this] {
        refreshTracks();
        Q_EMIT queueChanged();
    });
    // The signals tell only of later changes, so the player's present position and tracks are
    // taken once here.
    onPositionChanged();
    followPlayer();
    if (m_download.chaptersJson == ListedDownload::kChaptersElided)
        detach(readStoredChapters(), this);
}

// Each wait is followed by a check of `life`, because the panel may close meanwhile. `rows` is a
// copy that keeps the reader alive during the first wait. When no row is found the chapter list
// stays as it was built.
QCoro::Task<> PanelTabsModel::readStoredChapters() {
    const Lifetime life(this);
    const std::shared_ptr<StoredDownloadRows> rows = m_deps.stored;
    std::optional<DownloadEntity> stored = co_await rows->wholeRow(m_download.id);
    if (!life || !stored)
        co_return;
    // The lambda owns the row, so the worker thread touches no member of the model.
    auto parse = [row = std::move(*stored)] { return row.chapters(); };
    QList<ChapterInfo> chapters = co_await runOnWorker(std::move(parse));
    if (!life)
        co_return;
    m_chapters->setChapters(std::move(chapters));
    // The new chapters need their mark set from the present position, without waiting for the next
    // position signal.
    onPositionChanged();
}

// Members are destroyed before the QObject base drops its connections. Cutting the watch first
// keeps a late track change from running refreshTracks on members already gone.
PanelTabsModel::~PanelTabsModel() { disconnect(m_trackWatch); }

void PanelTabsModel::setCurrentTab(int tab) {
    // The upper bound relies on `chapters` being the last tab: one added after it would be refused
    // here.
    if (tab == m_currentTab || tab < 0 || tab > int(PanelTab::chapters))
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

// Asks the notifier, not m_queue: the constructor needs the count before that list is filled.
int PanelTabsModel::queueCount() const { return m_deps.queue->count(); }

QString PanelTabsModel::queueCountText() const {
    const int count = queueCount();
    return AppLocalizations::trPlural(QStringLiteral("rightPanel.playlistTab.itemCount"), count,
                                      {{QStringLiteral("count"), QString::number(count)}});
}

bool PanelTabsModel::shuffle() const { return m_deps.queue->shuffleEnabled(); }

QString PanelTabsModel::repeatMode() const {
    switch (m_deps.queue->repeatMode()) {
    case QueueRepeatMode::repeatAll: return QStringLiteral("repeatAll");
    case QueueRepeatMode::repeatOne: return QStringLiteral("repeatOne");
    case QueueRepeatMode::off: break;
    }
    return QStringLiteral("off");
}

double PanelTabsModel::viewportHeight(int itemCount, double width, double availableHeight) const {
    return rightPanelTabViewportHeight(itemCount, width, availableHeight);
}

// Emits nothing itself: the shuffle property is announced through the notifier's changed signal
// and onQueueChanged.
void PanelTabsModel::toggleShuffle() { m_deps.queue->toggleShuffle(); }

void PanelTabsModel::cycleRepeatMode() { m_deps.queue->cycleRepeatMode(); }

void PanelTabsModel::openQueueItem(int row) {
    const std::optional<qint64> id = m_queue->idAt(row);
    if (!id || *id == m_download.id)
        return;
    // The queue may have moved since the line was drawn: its index is looked up afresh.
    const QList<DownloadEntity>& items = m_deps.queue->items();
    // If the line for id 40 was drawn as row 2 and an earlier item has since left, the search
    // finds it at index 1 and jumps there. An id no longer queued leaves the index at -1.
    int index = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].id == *id) {
            index = i;
            break;
        }
    }
    const std::optional<DownloadEntity> next = m_deps.queue->jumpTo(index);
    if (!next) {
        Q_EMIT failed(AppLocalizations::tr(QStringLiteral("downloads.fileMissingError")));
        return;
    }
    m_deps.panel->showDetail(*next, false);
}

void PanelTabsModel::seekToChapter(int row) {
    const QList<ChapterInfo>& chapters = m_chapters->chapters();
    if (row < 0 || row >= chapters.size() || !m_player)
        return;
    m_player->seek(double(chapterSeekTarget(chapters[row])));
}

void PanelTabsModel::selectTrack(int row) {
    const QList<PanelTrackList::Line>& lines = m_tracks->lines();
    if (row < 0 || row >= lines.size() || !m_trackPlayer)
        return;
    const PanelTrackList::Line& line = lines[row];
    if (line.kind == PanelTrackList::Kind::Header)
        return;
    const bool audio = line.kind == PanelTrackList::Kind::Audio;
    // The off line counts as not audio, so it sends "no" to the subtitle side; an audio line with
    // id "2" sends "2" to the audio side.
    const PipTrack track{line.kind == PanelTrackList::Kind::Off ? noTrack : line.trackId, false};
    safeCall(switchTrack(this, m_trackPlayer, audio, track, audio ? m_deps.audioTrack : m_deps.subtitleTrack), this);
}

void PanelTabsModel::onQueueChanged() {
    // The rows are replaced before the signal, so a view that reacts to the new count finds them
    // in place.
    m_queue->setItems(m_deps.queue->items());
    Q_EMIT queueChanged();
}

void PanelTabsModel::onPositionChanged() {
    // The list is given the position divided by 1000 as a double: 12345 becomes 12.345.
    if (m_player)
        m_chapters->markPosition(double(qint64(m_player->position())) / 1000.0);
}

void PanelTabsModel::followPlayer() {
    std::shared_ptr<PipPlayer> player = m_player ? m_player->sharedPlayer() : nullptr;
    // viewChanged may come without a change of player; stopping here keeps the existing watch and
    // avoids a rebuild.
    if (player == m_trackPlayer)
        return;
    // The old player's watch must go before the pointer changes, or its track changes would still
    // refresh this list. Before the first player the connection is empty and this does nothing.
    disconnect(m_trackWatch);
    m_trackPlayer = std::move(player);
    if (m_trackPlayer)
        m_trackWatch = m_deps.trackSource->watch(*m_trackPlayer, this, [this] { refreshTracks(); });
    refreshTracks();
}

// Rebuilds every line on each call and leaves it to PanelTrackList::setLines to find what really
// changed. Without a player the lines stay empty, which clears the list.
void PanelTabsModel::refreshTracks() {
    if (m_trackPlayer) {
        PanelTracks tracks = m_deps.trackSource->tracks(*m_trackPlayer);
        m_shownTracks = {withoutPseudoTracks(tracks.audio), withoutPseudoTracks(tracks.subtitles)};
    }
    // One kind of track is enough for a list: no audio and three subtitles give List, with the
    // subtitle section alone.
    TracksView view = !m_trackPlayer                                                       ? TracksView::NotReady
                      : m_shownTracks.audio.isEmpty() && m_shownTracks.subtitles.isEmpty() ? TracksView::Empty
                                                                                          : TracksView::List;
    QList<PanelTrackList::Line> lines;
    if (view == TracksView::List) {
        const PipTrack audio = m_deps.audioTrack->state();
        const PipTrack subtitle = m_deps.subtitleTrack->state();
        const auto header = [](const char* key, qsizetype count) {
            return PanelTrackList::Line{PanelTrackList::Kind::Header,
                                        AppLocalizations::tr(QString::fromLatin1(key), {},
                                                             {{QStringLiteral("count"), QString::number(count)}}),
                                        {}, false};
        };
        if (!m_shownTracks.audio.isEmpty()) {
            lines << header("rightPanel.subsAudioTab.audioHeader", m_shownTracks.audio.size());
            for (int i = 0; i < m_shownTracks.audio.size(); ++i) {
                const PanelTrack& track = m_shownTracks.audio[i];
                // Audio labels are given a number counted from 1, so the first track is passed as
                // 1, not 0.
                lines << PanelTrackList::Line{PanelTrackList::Kind::Audio, audioTrackLabel(track, i + 1), track.id,
                                              marks(audio, track.id)};
            }
        }
        if (!m_shownTracks.subtitles.isEmpty()) {
            lines << header("rightPanel.subsAudioTab.subtitlesHeader", m_shownTracks.subtitles.size());
            for (const PanelTrack& track : m_shownTracks.subtitles)
                lines << PanelTrackList::Line{PanelTrackList::Kind::Subtitle, subtitleTrackLabel(track), track.id,
                                              marks(subtitle, track.id)};
            // Compared directly, because marks() refuses "no". The line exists only beside at
            // least one subtitle track.
            lines << PanelTrackList::Line{PanelTrackList::Kind::Off,
                                          AppLocalizations::tr(QStringLiteral("rightPanel.subsAudioTab.off")), noTrack,
                                          subtitle.id == noTrack};
        }
    }
    // The lines go in before the view signal, so a view switching to List finds its rows ready.
    m_tracks->setLines(std::move(lines));
    if (view != m_tracksView) {
        m_tracksView = view;
        Q_EMIT tracksViewChanged();
    }
}

} // namespace korvel
