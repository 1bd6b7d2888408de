/*
 * Holds the chosen audio and subtitle tracks, the subtitle delay and the subtitle look, and
 * carries them between the player, the menus and storage. A choice is sent to the player through
 * m_inputs.run, kept in a member and announced by a signal; after start, those signals also
 * schedule a save of the download's preferences. In the other direction, the player's track list
 * updates the members through followPlayerTracks. Work that waits checks on return that the
 * controller has not been disposed of, because dispose can come during any wait.
 */
#include "features/player/presentation/video_subtitle_controller.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/playback_state/domain/player_prefs_service.h"
#include "features/player/domain/media_player.h"
#include "features/player/presentation/subtitle_search_sheet_model.h"
#include "features/player/presentation/video_player_rules.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cmath>

namespace korvel {

namespace {

// The look is stored under these keys for all videos alike, while PlayerPrefs are stored per
// download URL. Renaming a key loses the value saved under it.
const QString fontSizeKey = QStringLiteral("subtitle_font_size");
const QString textColorKey = QStringLiteral("subtitle_text_color");
const QString backgroundColorKey = QStringLiteral("subtitle_bg_color");
const QString backgroundEnabledKey = QStringLiteral("subtitle_bg_enabled");
const QString bottomPaddingKey = QStringLiteral("subtitle_bottom_padding");

// Both a missing id and "no" mean there is no track to restore.
bool usableTrackId(const std::optional<QString>& id) { return id && *id != QLatin1String("no"); }

// A coroutine, so that name and value live in its own frame until the player has taken them. The
// player is held by reference and must outlive the task.
QCoro::Task<> setPlayerProperty(MediaPlayer& player, QByteArray name, QByteArray value)
{
    auto setting = player.setPropertyAsync(std::move(name), std::move(value));
    co_await std::move(setting);
}

} // namespace

VideoSubtitleController::VideoSubtitleController(Inputs inputs, VideoSubtitleServices services, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_services(std::move(services))
{
    constexpr const char* owner = "VideoSubtitleController";
    requiredPort(m_services.prefs, owner, "PlayerPrefsService");
    requiredPort(m_services.preferences, owner, "PreferenceStore");
    requiredPort(m_services.picker, owner, "SubtitleFilePicker");
    requiredPort(m_services.search, owner, "SubtitleSearchSheets");
}

VideoSubtitleController::~VideoSubtitleController() { dispose(); }

// Call it once per controller: connect does not replace earlier connections, so a second call
// would run the slots twice. A null player is accepted and leaves the track lists empty.
void VideoSubtitleController::attach(std::shared_ptr<MediaPlayer> player)
{
    m_player = std::move(player);
    if (m_player)
        connect(m_player.get(), &MediaPlayer::tracksChanged, this, &VideoSubtitleController::followPlayerTracks);
    connect(this, &VideoSubtitleController::externalSubtitlesChanged, this, &VideoSubtitleController::recordShownTracks);
    // The player may already have its tracks, in which case no signal would announce them.
    followPlayerTracks();
}

// Works out which tracks to show from the player's current selection, its track list and the
// tracks shown before. Files beside the media matter only for subtitles, so audio gets an empty
// list.
void VideoSubtitleController::recordShownTracks()
{
    if (!live() || !m_player || m_player->disposed())
        return;
    const QList<PlayerTrack> tracks = playerTracks(*m_player);
    PlayerTrack audio = shownTrack(m_player->audioTrack(), tracksOfType(tracks, QStringLiteral("audio")), {}, m_audio);
    PlayerTrack subtitle = shownTrack(m_player->subtitleTrack(), tracksOfType(tracks, QStringLiteral("sub")), m_external,
                                      m_subtitle);
    // tracksChanged also schedules a save, so an unchanged pair must not emit it with every new
    // track list.
    if (audio == m_audio && subtitle == m_subtitle)
        return;
    m_audio = std::move(audio);
    m_subtitle = std::move(subtitle);
    Q_EMIT tracksChanged();
}

void VideoSubtitleController::followPlayerTracks()
{
    if (!live() || !m_player || m_player->disposed())
        return;
    Q_EMIT playerTracksChanged();
    recordShownTracks();
    const QList<PlayerTrack> subtitles = tracksOfType(playerTracks(*m_player), QStringLiteral("sub"));
    const auto playing = std::find_if(subtitles.begin(), subtitles.end(), [](const PlayerTrack& t) { return t.selected; });
    // With no subtitle selected this is false, and the player is left to do the drawing.
    const bool text = playing != subtitles.end() && isTextSubtitleCodec(playing->codec);
    // The player is told only when the drawing side changes, not with every track list.
    if (text == m_drawsText)
        return;
    m_drawsText = text;
    Q_EMIT drawsTextChanged();
    // The player keeps drawing what the screen does not.
    m_inputs.run([visible = QByteArray(text ? "no" : "yes")](MediaPlayer& player) {
        return setPlayerProperty(player, QByteArrayLiteral("sub-visibility"), visible);
    });
}

// With applyToPlayer false, the player's speed, volume and tracks stay as they are, but a stored
// font size and delay are still taken over.
void VideoSubtitleController::start(bool applyToPlayer)
{
    // Runs before the connections below, so that loading the look does not schedule a save.
    loadAppearance();
    detach(loadPlayerPrefs(applyToPlayer), this);
    // Speed and volume change on the shared values; every change saves a second later.
    connect(m_inputs.playback.speed.get(), &StateNotifierBase::stateChanged, this, &VideoSubtitleController::scheduleSave);
    connect(m_inputs.playback.volume.get(), &StateNotifierBase::stateChanged, this, &VideoSubtitleController::scheduleSave);
    connect(this, &VideoSubtitleController::tracksChanged, this, &VideoSubtitleController::scheduleSave);
    connect(this, &VideoSubtitleController::delayChanged, this, &VideoSubtitleController::scheduleSave);
    connect(this, &VideoSubtitleController::appearanceChanged, this, &VideoSubtitleController::scheduleSave);
}

// A second call returns at once, so the destructor can follow an earlier call. A save still
// waiting for its second is dropped here, and savePrefsNow does nothing afterwards; to keep the
// latest change, savePrefsNow has to run first.
void VideoSubtitleController::dispose()
{
    if (!live())
        return;
    // Comes first, so that everything holding a Lifetime of m_disposal already sees the end while
    // the rest is taken down.
    m_disposal.end();
    releaseSearchSheet();
    // The scan on the other thread compares its own number with this one and stops when they
    // differ.
    m_latestScan->store(++m_scanGeneration);
    if (m_saveTimer)
        m_saveTimer->cancel();
    m_saveTimer.reset();
    disconnect(m_trackRestore);
    if (m_player)
        disconnect(m_player.get(), nullptr, this, nullptr);
    disconnect(m_inputs.playback.speed.get(), nullptr, this, nullptr);
    disconnect(m_inputs.playback.volume.get(), nullptr, this, nullptr);
}

void VideoSubtitleController::loadAppearance()
{
    const std::shared_ptr<PreferenceStore> store = m_services.preferences;
    if (!store)
        return;
    try {
        // Filled as a copy and assigned only at the end, so a read that throws halfway leaves the
        // current look whole. A key without a value keeps the field's present setting.
        SubtitleAppearance look = m_look;
        if (const std::optional<double> size = store->getDouble(fontSizeKey))
            look.fontSize = *size;
        // The colour is stored as its 32 ARGB bits in a wider integer: opaque white, 0xFFFFFFFF,
        // is saved as 4294967295 and read back unchanged.
        if (const std::optional<qint64> color = store->getInt(textColorKey))
            look.textColor = QColor::fromRgba(QRgb(quint32(*color)));
        if (const std::optional<qint64> color = store->getInt(backgroundColorKey))
            look.backgroundColor = QColor::fromRgba(QRgb(quint32(*color)));
        if (const std::optional<bool> enabled = store->getBool(backgroundEnabledKey))
            look.backgroundEnabled = *enabled;
        if (const std::optional<double> padding = store->getDouble(bottomPaddingKey))
            look.bottomPadding = *padding;
        m_look = look;
        Q_EMIT appearanceChanged();
    } catch (...) {
        appLogger().debug(QStringLiteral("Failed to load subtitle preferences: ") + errorText(std::current_exception()));
    }
}

void VideoSubtitleController::saveLook(const QString& key, const QVariant& value)
{
    const std::shared_ptr<PreferenceStore> store = m_services.preferences;
    if (!store)
        return;
    // The variant's type picks the setter, and any other type is ignored without a message.
    // Callers must therefore pass exactly a double, a qint64 or a bool; a plain int or quint32
    // would not be saved.
    switch (value.typeId()) {
    case QMetaType::Double: detach(store->setDouble(key, value.toDouble()), this); return;
    case QMetaType::LongLong: detach(store->setInt(key, value.toLongLong()), this); return;
    case QMetaType::Bool: detach(store->setBool(key, value.toBool()), this); return;
    default: return;
    }
}

QCoro::Task<> VideoSubtitleController::loadPlayerPrefs(bool applyToPlayer)
{
    const Lifetime life(m_disposal);
    const QString url = m_inputs.download.url;
    if (url.isEmpty() || !m_services.prefs)
        co_return;
    std::optional<PlayerPrefs> stored;
    try {
        auto reading = m_services.prefs->getPrefs(url);
        stored = co_await std::move(reading);
    } catch (...) {
        appLogger().debug(QStringLiteral("Failed to load player prefs: ") + errorText(std::current_exception()));
    }
    // A failed read ends here too, as stored is then still empty.
    if (!stored || !life || !live())
        co_return;
    const PlayerPrefs prefs = *stored;
    if (applyToPlayer) {
        // 1.0 counts as nothing stored, so the player is left alone. Otherwise the shared value is
        // set along with the player, so that the controls show the same speed.
        if (prefs.speed != 1.0) {
            m_inputs.run([speed = prefs.speed](MediaPlayer& player) { return player.setRate(speed); });
            m_inputs.playback.speed->set(prefs.speed);
        }
        if (prefs.volume != 1.0) {
            // The stored volume runs from 0 to 1 and the player's from 0 to 100, so 0.8 is sent as
            // 80.
            m_inputs.run([volume = prefs.volume](MediaPlayer& player) { return player.setVolume(volume * 100.0); });
            m_inputs.playback.volume->set(prefs.volume);
        }
    }
    // 32 counts as no size of its own: with a shared size of 40, a stored 32 keeps 40, while a
    // stored 28 changes it to 28. The shared preference is not rewritten.
    if (prefs.subtitleFontSize != 32 && prefs.subtitleFontSize != m_look.fontSize) {
        m_look.fontSize = prefs.subtitleFontSize;
        Q_EMIT appearanceChanged();
    }
    if (prefs.subtitleDelayMs != 0)
        setDelay(double(prefs.subtitleDelayMs));
    if (applyToPlayer && (usableTrackId(prefs.subtitleTrackId) || usableTrackId(prefs.audioTrackId)))
        restoreTracks(prefs.subtitleTrackId, prefs.audioTrackId);
    appLogger().debug(QStringLiteral("Player prefs loaded for ") + m_inputs.download.filename);
}

// Waits for one track list and then selects the tracks whose ids match. An id missing from that
// list is skipped, which leaves the player's own selection.
void VideoSubtitleController::restoreTracks(std::optional<QString> subtitleId, std::optional<QString> audioId)
{
    if (!m_player)
        return;
    // The next track list is the opened file's.
    disconnect(m_trackRestore);
    m_trackRestore = connect(m_player.get(), &MediaPlayer::tracksChanged, this, [this, subtitleId, audioId] {
        // Disconnected before anything is selected, so that later track lists cannot undo what the
        // user picks.
        disconnect(m_trackRestore);
        if (!live() || !m_player || m_player->disposed())
            return;
        const QList<PlayerTrack> tracks = playerTracks(*m_player);
        const auto restore = [&tracks](const QString& type, const std::optional<QString>& id) -> std::optional<PlayerTrack> {
            if (!usableTrackId(id))
                return std::nullopt;
            for (const PlayerTrack& track : tracksOfType(tracks, type)) {
                if (track.id == *id)
                    return track;
            }
            return std::nullopt;
        };
        if (const std::optional<PlayerTrack> subtitle = restore(QStringLiteral("sub"), subtitleId))
            selectSubtitle(*subtitle);
        if (const std::optional<PlayerTrack> audio = restore(QStringLiteral("audio"), audioId))
            selectAudio(*audio);
    });
}

// Each change starts the second anew, so dragging the volume slider leads to one save, a second
// after its last step.
void VideoSubtitleController::scheduleSave()
{
    if (!live() || !m_inputs.timers)
        return;
    if (m_saveTimer)
        m_saveTimer->cancel();
    m_saveTimer = m_inputs.timers->singleShot(std::chrono::seconds(1), [this, life = Lifetime(m_disposal)] {
        if (life)
            detach(savePrefsNow(), this);
    });
}

// Can also be called directly, without waiting for the timer; the pending save is cancelled
// because this one covers it.
QCoro::Task<> VideoSubtitleController::savePrefsNow()
{
    if (m_saveTimer)
        m_saveTimer->cancel();
    const QString url = m_inputs.download.url;
    if (!live() || url.isEmpty() || !m_services.prefs)
        co_return;
    // All values are collected before the wait, so a change made during the write cannot mix into
    // it and schedules its own save.
    PlayerPrefs prefs;
    prefs.speed = m_inputs.playback.speed->state();
    prefs.volume = m_inputs.playback.volume->state();
    prefs.subtitleTrackId = m_subtitle.id;
    prefs.audioTrackId = m_audio.id;
    prefs.subtitleFontSize = m_look.fontSize;
    prefs.subtitleDelayMs = m_delayMs;
    auto saving = m_services.prefs->savePrefs(url, prefs);
    co_await std::move(saving);
}

QCoro::Task<> VideoSubtitleController::scanForSubtitles()
{
    const Lifetime life(m_disposal);
    // Every scan takes a new number, and only the holder of the newest one may publish its result.
    const int generation = ++m_scanGeneration;
    // The listing runs off the window's thread and stops once a newer scan
    // or the screen's end makes its answer useless.
    const std::shared_ptr<std::atomic<int>> latest = m_latestScan;
    // From here an older scan sees a foreign number and gives up. The counter is shared by
    // pointer, so the worker can still read it after the controller is gone.
    latest->store(generation);
    const QString folder = QFileInfo(m_inputs.mediaPath).absolutePath();
    const QString base = m_inputs.download.filenameWithoutExtension();
    std::optional<QList<ExternalSubtitle>> found;
    try {
        // The answer always arrives on a later turn of the loop, so a scan
        // started after this one, or the end of the screen, comes first.
        QFutureWatcher<std::optional<QList<ExternalSubtitle>>> watcher;
        // Captures copies only, never this, because the controller may be destroyed while the
        // worker runs.
        watcher.setFuture(QtConcurrent::run([folder, base, latest, generation] {
            return scanSubtitleFolder(folder, base, [&latest, generation] { return latest->load() == generation; });
        }));
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
        // Rethrows here what the worker threw, so the catch below covers the listing as well.
        found = watcher.result();
    } catch (...) {
        if (life)
            appLogger().debug(QStringLiteral("Subtitle scan failed: ") + errorText(std::current_exception()));
        co_return;
    }
    // The number is checked again because an older scan may have finished its listing just before
    // a newer one began.
    if (!found || !life || !live() || m_scanGeneration != generation)
        co_return;
    m_external = *found;
    // Also runs recordShownTracks, which matches the shown subtitle against the new files.
    Q_EMIT externalSubtitlesChanged();
    if (!m_external.isEmpty())
        appLogger().info(QStringLiteral("Found ") + QString::number(m_external.size())
                         + QStringLiteral(" external subtitle files"));
}

QCoro::Task<> VideoSubtitleController::loadSubtitleFile()
{
    const Lifetime life(m_disposal);
    std::optional<QString> picked;
    try {
        auto picking = m_services.picker->pick(AppLocalizations::tr(QStringLiteral("subtitleAppearance.loadFile")),
                                           {QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass"),
                                            QStringLiteral("ssa")});
        picked = co_await std::move(picking);
    } catch (...) {
        appLogger().debug(QStringLiteral("Subtitle file picker failed: ") + errorText(std::current_exception()));
        co_return;
    }
    // The dialog can stay open for long, so the screen may have gone by now; an empty answer
    // changes nothing.
    if (!picked || !life || !live())
        co_return;
    selectSubtitle(PlayerTrack::file(*picked, QFileInfo(*picked).fileName(), std::nullopt));
}

// Opens a new search sheet in place of any earlier one, so at most one exists. The sheet passes
// from its unique_ptr to this object as its Qt parent.
void VideoSubtitleController::searchOnline()
{
    if (!live())
        return;
    releaseSearchSheet();
    m_searchSheet = m_services.search->open(m_inputs.mediaPath).release();
    m_searchSheet->setParent(this);
    connect(m_searchSheet, &SubtitleSearchSheetModel::downloaded, this, [this](const QString& path) {
        if (!live())
            return;
        // The scan brings the new file into the menu later; the selection below uses the path
        // directly and does not wait for it.
        detach(scanForSubtitles(), this);
        selectSubtitle(PlayerTrack::file(path, std::nullopt, std::nullopt));
    });
    connect(m_searchSheet, &SubtitleSearchSheetModel::closed, this, &VideoSubtitleController::releaseSearchSheet);
    detach(m_searchSheet->load(), m_searchSheet);
    Q_EMIT searchSheetChanged();
}

void VideoSubtitleController::releaseSearchSheet()
{
    // The member is cleared first, so a nested call finds no sheet and returns.
    SubtitleSearchSheetModel* sheet = std::exchange(m_searchSheet, nullptr);
    if (!sheet)
        return;
    // Must come before close, whose closed signal would otherwise lead back here.
    sheet->disconnect(this);
    // A download it started still ends in its file.
    sheet->close();
    // Deleted later because this can run inside a signal of the sheet itself.
    sheet->deleteLater();
    Q_EMIT searchSheetChanged();
}

// The choice is shown at once, without waiting for the player; the next track list settles it
// through recordShownTracks. The signal is emitted even for the same track.
void VideoSubtitleController::selectAudio(const PlayerTrack& track)
{
    m_inputs.run([selection = track.selection()](MediaPlayer& player) { return player.selectAudioTrack(selection); });
    m_audio = track;
    Q_EMIT tracksChanged();
}

void VideoSubtitleController::selectSubtitle(const PlayerTrack& track)
{
    m_inputs.run([selection = track.selection()](MediaPlayer& player) { return player.selectSubtitleTrack(selection); });
    m_subtitle = track;
    Q_EMIT tracksChanged();
}

// Used both to build the menu and to resolve a chosen value, so the two follow the same rules.
// Without a player, only the files beside the media are offered.
TrackMenuInputs VideoSubtitleController::menuInputs() const
{
    const QList<PlayerTrack> tracks = m_player ? playerTracks(*m_player) : QList<PlayerTrack>();
    // Files the player has loaded are offered as the files beside the media.
    QList<PlayerTrack> embedded = tracksOfType(tracks, QStringLiteral("sub"));
    embedded.removeIf([](const PlayerTrack& track) { return track.external; });
    return {tracksOfType(tracks, QStringLiteral("audio")), embedded, m_external, m_audio, m_subtitle, m_delayMs};
}

QList<TrackMenuItem> VideoSubtitleController::menuItems() const
{
    return buildTrackMenu(menuInputs());
}

void VideoSubtitleController::choose(const QString& value)
{
    using K = TrackMenuChoice::Kind;
    // Resolved against the tracks as they are now, not as they were when the menu was built.
    const TrackMenuChoice choice = chooseTrackMenuValue(value, menuInputs());
    switch (choice.kind) {
    case K::none: return;
    case K::audio: selectAudio(choice.track); return;
    case K::subtitle: selectSubtitle(choice.track); return;
    case K::delay: Q_EMIT delayDialogRequested(); return;
    case K::loadFile: detach(loadSubtitleFile(), this); return;
    case K::searchOnline: searchOnline(); return;
    case K::appearance: Q_EMIT appearanceDialogRequested(); return;
    }
}

void VideoSubtitleController::stepDelay(int stepMs) { setDelay(double(steppedSubtitleDelay(m_delayMs, stepMs))); }

void VideoSubtitleController::setDelay(double delayMs)
{
    // A step of 0 sends the rounded value through the same rule as the stepping buttons, so
    // entered, stored and stepped delays all end up alike.
    const qint64 next = steppedSubtitleDelay(qint64(std::llround(delayMs)), 0);
    if (next == m_delayMs)
        return;
    m_delayMs = next;
    Q_EMIT delayChanged();
    // The property takes seconds as text with three decimals: 250 ms becomes "0.250" and -1500 ms
    // "-1.500". The number is formatted with a point in every locale.
    m_inputs.run([seconds = QByteArray::number(double(next) / 1000.0, 'f', 3)](MediaPlayer& player) {
        return setPlayerProperty(player, QByteArrayLiteral("sub-delay"), seconds);
    });
}

// The size is stored twice: at once as the shared look, and a second later in this download's
// preferences through appearanceChanged.
void VideoSubtitleController::setFontSize(double size)
{
    if (size == m_look.fontSize)
        return;
    m_look.fontSize = size;
    Q_EMIT appearanceChanged();
    saveLook(fontSizeKey, size);
}

void VideoSubtitleController::setTextColor(const QColor& color)
{
    if (color == m_look.textColor)
        return;
    m_look.textColor = color;
    Q_EMIT appearanceChanged();
    // The cast to qint64 is needed, as saveLook does not store an unsigned 32-bit value.
    saveLook(textColorKey, qint64(quint32(color.rgba())));
}

void VideoSubtitleController::setBackgroundEnabled(bool enabled)
{
    if (enabled == m_look.backgroundEnabled)
        return;
    m_look.backgroundEnabled = enabled;
    Q_EMIT appearanceChanged();
    saveLook(backgroundEnabledKey, enabled);
}

// Unlike the font size, the padding is kept only in the shared look and is not part of the
// download's preferences.
void VideoSubtitleController::setBottomPadding(double padding)
{
    if (padding == m_look.bottomPadding)
        return;
    m_look.bottomPadding = padding;
    Q_EMIT appearanceChanged();
    saveLook(bottomPaddingKey, padding);
}

void VideoSubtitleController::setBackgroundOpacity(double preset)
{
    // Replaces the whole background colour, not just its alpha, and saves it as one value.
    m_look.backgroundColor = backgroundForOpacityPreset(preset);
    Q_EMIT appearanceChanged();
    saveLook(backgroundColorKey, qint64(quint32(m_look.backgroundColor.rgba())));
}

// Writes the defaults over all five keys instead of removing them. The delay is not part of the
// look and stays.
void VideoSubtitleController::resetAppearance()
{
    m_look = SubtitleAppearance{};
    Q_EMIT appearanceChanged();
    saveLook(fontSizeKey, m_look.fontSize);
    saveLook(textColorKey, qint64(quint32(m_look.textColor.rgba())));
    saveLook(backgroundColorKey, qint64(quint32(m_look.backgroundColor.rgba())));
    saveLook(backgroundEnabledKey, m_look.backgroundEnabled);
    saveLook(bottomPaddingKey, m_look.bottomPadding);
}

QList<QColor> VideoSubtitleController::textColors() const
{
    QList<QColor> colors;
    // fromRgba keeps the alpha; the plain QColor constructor would drop it.
    for (const QRgb color : subtitleTextColors)
        colors.append(QColor::fromRgba(color));
    return colors;
}

QList<double> VideoSubtitleController::opacityPresets() const
{
    return QList<double>(std::cbegin(backgroundOpacityPresets), std::cend(backgroundOpacityPresets));
}

} // namespace korvel
