/*
 * Runs one libmpv core for the player object that owns it. libmpv's threads only queue a call;
 * drainEvents then reads the waiting events on the player's own thread, and the handlers turn them
 * into cached state and signals. Property writes and most commands go straight to the core and
 * throw when it refuses, while seeks and asynchronous writes are answered later by events. The
 * coroutines that wait for an answer keep their latch in their own frame and are woken by
 * loadFinished or propertyReplied. dispose ends the core and emits both of these, so no waiter
 * stays behind, and from then on live() throws.
 */
#include "features/player/data/mpv_player.h"

#include "core/utils/async/lifetime.h"
#include "core/utils/process/latch.h"
#include "core/logging/app_logger.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/player/data/mpv_video_renderer.h"
#include "features/player/data/player_heap_release.h"

#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <mpv/client.h>

namespace korvel {

namespace {

// When this runs out, open finds no reason recorded, which is how it tells a timeout from a load
// that failed.
constexpr auto openLimit = std::chrono::seconds(30);
// The demuxer's read-ahead: 32 MiB.
constexpr const char* demuxerCacheBytes = "33554432";
// Handed to FFmpeg's demuxer, which refuses any protocol not named here. The square brackets quote
// the value: without them libmpv would split the option list at each comma.
const char* const protocolWhitelist = "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]";

// Several wake-ups may queue several calls, and a call may find nothing left to read. That does no
// harm, as drainEvents reads until the queue is empty.
void wakeUp(void* player)
{
    // libmpv's own thread: the events are read on the player's thread.
    QMetaObject::invokeMethod(static_cast<QObject*>(player), "drainEvents", Qt::QueuedConnection);
}

// One row of libmpv's track-list. The id is kept as text, the form in which it is written back to
// "aid" or "sid".
struct TrackEntry {
    QString id;
    QString type;
    QString externalFile;
    bool selected = false;
    bool external = false;
};

// An integer node becomes its decimal text, so a track id of 2 gives "2". Any other kind of node
// gives an empty string.
QString nodeText(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING: return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_INT64: return QString::number(node.u.int64);
    default: return {};
    }
}

// Fetches the whole list in one read, so the rows belong to the same moment. The list is empty
// when the property cannot be read.
QList<TrackEntry> tracksOf(mpv_handle* handle)
{
    QList<TrackEntry> tracks;
    mpv_node list;
    // A failed read fills in no node, so there is nothing to free on this way out.
    if (mpv_get_property(handle, "track-list", MPV_FORMAT_NODE, &list) < 0)
        return tracks;
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node& item = list.u.list->values[i];
            if (item.format != MPV_FORMAT_NODE_MAP)
                continue;
            TrackEntry track;
            for (int k = 0; k < item.u.list->num; ++k) {
                const QByteArray key(item.u.list->keys[k]);
                const mpv_node& value = item.u.list->values[k];
                // Keys may come in any order and may be missing; a missing one leaves the field's
                // default, such as selected = false.
                if (key == "id")
                    track.id = nodeText(value);
                else if (key == "type")
                    track.type = nodeText(value);
                else if (key == "external-filename")
                    track.externalFile = nodeText(value);
                else if (key == "selected" && value.format == MPV_FORMAT_FLAG)
                    track.selected = value.u.flag != 0;
                else if (key == "external" && value.format == MPV_FORMAT_FLAG)
                    track.external = value.u.flag != 0;
            }
            tracks.append(track);
        }
    }
    // The node tree is the caller's to free. Each text was copied into a QString above, so nothing
    // in tracks points into it.
    mpv_free_node_contents(&list);
    return tracks;
}

// Gives 0 when the property has no value, as with the duration while no file is open.
double readDouble(mpv_handle* handle, const char* name)
{
    double value = 0;
    return mpv_get_property(handle, name, MPV_FORMAT_DOUBLE, &value) < 0 ? 0 : value;
}

// Adding 0.5 before the cut rounds to the nearest millisecond: 1.2346 s is 1234.6, then 1235.1,
// and gives 1235.
qint64 toMs(double seconds) { return qint64(seconds * 1000.0 + 0.5); }

void setOption(mpv_handle* handle, const char* name, const char* value) { mpv_set_option_string(handle, name, value); }

} // namespace

// The options are set between mpv_create and mpv_initialize because several of them count only
// before the core starts. If a later step throws, the destructor does not run, so each failure
// path here frees the handle itself.
MpvPlayer::MpvPlayer(Options options, QObject* parent)
    : MediaPlayer(parent)
{
    // Owned by whoever holds it; views only borrow it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    m_handle = mpv_create();
    if (!m_handle)
        throw StateError(QStringLiteral("The player library could not start"));
    // Frames reach the screen only through the video controller.
    setOption(m_handle, "vo", "libmpv");
    setOption(m_handle, "osc", "no");
    // A configuration that names no decoder means software decoding. libmpv copies the text, so
    // the temporary bytes need to live only for this call.
    setOption(m_handle, "hwdec", options.video.hwdec.value_or(QStringLiteral("no")).toUtf8().constData());
    setOption(m_handle, "demuxer-max-bytes", demuxerCacheBytes);
    setOption(m_handle, "demuxer-lavf-o", protocolWhitelist);
    // At its end a file stays loaded on its last frame instead of being closed. That is what lets
    // "eof-reached" turn true and drive m_completed.
    setOption(m_handle, "keep-open", "yes");
    // Keeps the core running while no file is loaded: before the first open and after stop.
    setOption(m_handle, "idle", "yes");
    // A file opens paused and waits for play(), in line with m_paused starting as true.
    setOption(m_handle, "pause", "yes");
    // Without a usable sound device the video still plays, against a silent output.
    setOption(m_handle, "audio-fallback-to-null", "yes");
    if (!options.audio)
        setOption(m_handle, "ao", "null");
    // Plays local files only: no network fetches, user scripts or terminal.
    setOption(m_handle, "ytdl", "no");
    setOption(m_handle, "load-scripts", "no");
    // Nor libmpv's own scripts: the stats overlay and the console answer
    // only key bindings this player never installs, yet each ran a Lua
    // thread that woke on every event.
    setOption(m_handle, "load-stats-overlay", "no");
    setOption(m_handle, "load-osd-console", "no");
    setOption(m_handle, "load-auto-profiles", "no");
    setOption(m_handle, "terminal", "no");
    setOption(m_handle, "input-default-bindings", "no");
    if (mpv_initialize(m_handle) < 0) {
        mpv_terminate_destroy(std::exchange(m_handle, nullptr));
        throw StateError(QStringLiteral("The player library could not start"));
    }
    // Each message let through arrives as an event and is passed on by errorOccurred, so a lower
    // level here would also report harmless lines as errors.
    mpv_request_log_messages(m_handle, "error");
    // libmpv reports each observed property once at the start and then on each change, so the
    // cached values need no first read. The formats must match the casts in handlePropertyChange.
    // "track-list" asks for no value, as only the news of a change is used.
    for (const auto& [name, format] : {std::pair{"time-pos", MPV_FORMAT_DOUBLE},
                                       {"duration", MPV_FORMAT_DOUBLE},
                                       {"pause", MPV_FORMAT_FLAG},
                                       {"eof-reached", MPV_FORMAT_FLAG},
                                       {"paused-for-cache", MPV_FORMAT_FLAG},
                                       {"volume", MPV_FORMAT_DOUBLE},
                                       {"speed", MPV_FORMAT_DOUBLE},
                                       {"dwidth", MPV_FORMAT_INT64},
                                       {"dheight", MPV_FORMAT_INT64},
                                       {"track-list", MPV_FORMAT_NONE},
                                       {"sub-text", MPV_FORMAT_STRING}})
        mpv_observe_property(m_handle, 0, name, format);
    mpv_set_wakeup_callback(m_handle, &wakeUp, this);
    // The video output needs its render context before a file opens.
    try {
        m_renderer = std::make_unique<MpvVideoRenderer>(m_handle, options.video);
    } catch (...) {
        // The callback holds a pointer to this object, which is about to vanish, so it is taken
        // away before the core is shut down.
        mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
        mpv_terminate_destroy(std::exchange(m_handle, nullptr));
        throw;
    }
}

MpvPlayer::~MpvPlayer() { dispose(); }

// May be called more than once; the destructor calls it again and finds the handle already null.
// The order matters: views let go, then the renderer, then the callback, then the core. The
// closing signals come last, when disposed() is already true for whoever hears them.
void MpvPlayer::dispose()
{
    if (!m_handle)
        return;
    Q_EMIT aboutToDispose();
    // The render context goes before the core it belongs to.
    m_renderer.reset();
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    // Every thread of the player has ended here.
    mpv_terminate_destroy(std::exchange(m_handle, nullptr));
    releaseHeapAfterPlayer();
    // An open() still waiting gets a reason and ends now instead of at its time limit.
    if (std::exchange(m_loading, false))
        Q_EMIT loadFinished(QStringLiteral("Player has been disposed"));
    // Real reply numbers start at 1, so 0 belongs to no write. Each waiting setPropertyAsync takes
    // it as the end of the player.
    Q_EMIT propertyReplied(0, MPV_ERROR_UNINITIALIZED);
    Q_EMIT playbackChanged();
}

VideoFrameSource* MpvPlayer::videoController() const { return m_renderer.get(); }

// The gate for calls that need a running core: it gives a handle that is not null or throws
// StateError.
mpv_handle* MpvPlayer::live() const
{
    if (!m_handle)
        throw StateError(QStringLiteral("Player has been disposed"));
    return m_handle;
}

void MpvPlayer::drainEvents()
{
    // The handle is checked on each round because a slot that hears one of these events may
    // dispose the player.
    while (m_handle) {
        // A timeout of 0 returns at once instead of blocking the thread. The event stays valid
        // only until the next mpv_wait_event, so it is handled before the loop goes on.
        const mpv_event* event = mpv_wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handlePropertyChange(const mpv_event_property& property)
{
    const QByteArray name(property.name);
    // libmpv reports a property that has lost its value, for example when a file closes, with no
    // format and no data.
    const bool present = property.format != MPV_FORMAT_NONE && property.data;
    const auto flag = [&] { return present && *static_cast<int*>(property.data) != 0; };
    const auto real = [&] { return present ? *static_cast<double*>(property.data) : 0.0; };
    if (name == "time-pos" || name == "duration") {
        (name == "time-pos" ? m_positionMs : m_durationMs) = toMs(real());
        Q_EMIT progressChanged();
    } else if (name == "pause") {
        // A missing value counts as paused. playbackChanged goes out on each report, but
        // playingChanged only when the state really turned.
        const bool paused = !present || flag();
        const bool changed = std::exchange(m_paused, paused) != paused;
        Q_EMIT playbackChanged();
        if (changed)
            Q_EMIT playingChanged(!paused);
    } else if (name == "paused-for-cache") {
        const bool waiting = flag();
        if (std::exchange(m_buffering, waiting) != waiting)
            Q_EMIT bufferingChanged(waiting);
    } else if (name == "eof-reached") {
        const bool completed = flag();
        if (std::exchange(m_completed, completed) != completed)
            Q_EMIT completedChanged(completed);
    } else if (name == "volume" && present) {
        Q_EMIT volumeChanged(real());
    } else if (name == "speed" && present) {
        Q_EMIT rateChanged(real());
    } else if (name == "dwidth" || name == "dheight") {
        // Width and height arrive as two events. From a fresh, invalid size (-1 x -1), a width of
        // 1920 first gives 1920 x -1, which still counts as empty; a height of 1080 then completes
        // it. A missing value counts as 0.
        const int value = present ? int(*static_cast<int64_t*>(property.data)) : 0;
        QSize size = m_videoSize;
        (name == "dwidth" ? size.rwidth() : size.rheight()) = value;
        if (size != m_videoSize) {
            m_videoSize = size;
            if (m_renderer)
                m_renderer->setVideoSize(size);
            Q_EMIT videoSizeChanged(size);
        }
    } else if (name == "track-list") {
        Q_EMIT tracksChanged();
    } else if (name == "sub-text") {
        const QString text = present ? QString::fromUtf8(*static_cast<char**>(property.data)) : QString();
        if (std::exchange(m_subtitleText, text) != text)
            Q_EMIT subtitleTextChanged();
    }
}

// Runs on the player's thread, called by drainEvents. Signals are emitted from here directly, so
// their slots run before the next event is read.
void MpvPlayer::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(*static_cast<const mpv_event_property*>(event.data));
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        const QString text = QStringLiteral("[%1] %2").arg(QString::fromUtf8(message->prefix),
                                                           QString::fromUtf8(message->text).trimmed());
        appLogger().debug(QStringLiteral("Player: ") + text);
        Q_EMIT errorOccurred(text);
        break;
    }
    // Only seeks are sent as asynchronous commands. A reply without an error means the seek was
    // accepted, not that it has landed; that is told by the playback restart.
    case MPV_EVENT_COMMAND_REPLY:
        // A seek libmpv refused lands nowhere: the next one may go.
        if (event.error < 0 && m_seekInFlight)
            seekLanded();
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        Q_EMIT propertyReplied(event.reply_userdata, event.error);
        break;
    // Also comes when a newly loaded file starts, where seekLanded finds nothing in flight or
    // waiting and does nothing.
    case MPV_EVENT_PLAYBACK_RESTART:
        seekLanded();
        break;
    case MPV_EVENT_FILE_LOADED:
        // Clearing m_loading while testing it lets loadFinished go out at most once for each open.
        // An empty reason means success.
        if (std::exchange(m_loading, false))
            Q_EMIT loadFinished(QString());
        break;
    case MPV_EVENT_END_FILE: {
        // Both targets belong to the file that ended; kept, they would hold back or misplace seeks
        // in the next one.
        m_seekInFlight.reset();
        m_seekWaiting.reset();
        const auto* ended = static_cast<const mpv_event_end_file*>(event.data);
        // Opening a file over another ends the old one with a different reason. Only an error may
        // settle the load, or the new open would end on the old file's event.
        if (ended->reason == MPV_END_FILE_REASON_ERROR && std::exchange(m_loading, false))
            Q_EMIT loadFinished(QString::fromUtf8(mpv_error_string(ended->error)));
        break;
    }
    default: break;
    }
}

void MpvPlayer::setFlag(const char* name, bool value)
{
    int flag = value ? 1 : 0;
    const int status = mpv_set_property(live(), name, MPV_FORMAT_FLAG, &flag);
    if (status < 0)
        throw StateError(QStringLiteral("The player refused %1: %2").arg(QLatin1String(name), QString::fromUtf8(mpv_error_string(status))));
}

void MpvPlayer::setDouble(const char* name, double value)
{
    const int status = mpv_set_property(live(), name, MPV_FORMAT_DOUBLE, &value);
    if (status < 0)
        throw StateError(QStringLiteral("The player refused %1: %2").arg(QLatin1String(name), QString::fromUtf8(mpv_error_string(status))));
}

// Runs the command and waits for its result. The list must not be empty, as its first entry names
// the command in the error.
void MpvPlayer::command(const QStringList& arguments)
{
    // Owns the UTF-8 text that argv points into, so it has to live until mpv_command returns. argv
    // itself ends with a null pointer.
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.append(argument.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& argument : bytes)
        argv.push_back(argument.constData());
    argv.push_back(nullptr);
    const int status = mpv_command(live(), argv.data());
    if (status < 0)
        throw StateError(QStringLiteral("The player refused %1: %2").arg(arguments.first(), QString::fromUtf8(mpv_error_string(status))));
}

// There is nothing to wait for: the write is done when the call returns, and a refusal is thrown
// to whoever awaits the task.
QCoro::Task<> MpvPlayer::pause()
{
    setFlag("pause", true);
    co_return;
}

QCoro::Task<> MpvPlayer::play()
{
    setFlag("pause", false);
    co_return;
}

void MpvPlayer::stop()
{
    if (m_handle)
        command({QStringLiteral("stop")});
}

void MpvPlayer::togglePause()
{
    // The new pause flag equals the current playing state: playing gives pause = true, paused
    // gives pause = false.
    if (m_handle)
        setFlag("pause", playing());
}

qint64 MpvPlayer::positionMs() const
{
    // Until a seek lands, libmpv's position is missing or stale: the target stands for it.
    mpv_handle* handle = live();
    // The waiting target is the newer one and wins. With a seek to 60000 in flight and 90000
    // waiting, the answer is 90000.
    if (m_seekWaiting)
        return m_seekWaiting->positionMs;
    if (m_seekInFlight)
        return m_seekInFlight->positionMs;
    return toMs(readDouble(handle, "time-pos"));
}

qint64 MpvPlayer::durationMs() const { return toMs(readDouble(live(), "duration")); }

bool MpvPlayer::playing() const
{
    if (!m_handle)
        return false;
    // Starts as paused, so a failed read answers "not playing". The core is asked directly because
    // m_paused lags until its event is read.
    int paused = 1;
    mpv_get_property(m_handle, "pause", MPV_FORMAT_FLAG, &paused);
    return paused == 0;
}

double MpvPlayer::volume() const { return readDouble(live(), "volume"); }

double MpvPlayer::rate() const { return readDouble(live(), "speed"); }

// The value is not clamped here; one that libmpv refuses comes back as a StateError.
QCoro::Task<> MpvPlayer::setVolume(double volume)
{
    setDouble("volume", volume);
    co_return;
}

QCoro::Task<> MpvPlayer::setRate(double rate)
{
    setDouble("speed", rate);
    co_return;
}

// Seeks asked for at 10000, 20000 and 30000 while the first is still running send 10000, drop
// 20000 and send 30000 once the first lands.
void MpvPlayer::requestSeek(qint64 positionMs, bool exact)
{
    // Called for its check alone: a disposed player throws before any target is stored.
    live();
    if (m_seekInFlight) {
        m_seekWaiting = SeekTarget{positionMs, exact};
        return;
    }
    issueSeek(positionMs, exact);
}

void MpvPlayer::issueSeek(qint64 positionMs, bool exact)
{
    m_seekInFlight = SeekTarget{positionMs, exact};
    // Milliseconds become seconds with three decimals, so 83456 is sent as "83.456".
    const QByteArray target = QByteArray::number(double(positionMs) / 1000.0, 'f', 3);
    const char* argv[] = {"seek", target.constData(), exact ? "absolute+exact" : "absolute+keyframes", nullptr};
    const int status = mpv_command_async(live(), m_nextReply++, argv);
    if (status < 0) {
        // No event will follow a seek that was never accepted. Left set, it would keep later seeks
        // waiting for a landing.
        m_seekInFlight.reset();
        throw StateError(QStringLiteral("The player refused seek: ") + QString::fromUtf8(mpv_error_string(status)));
    }
}

// Frees the slot before sending the waiting target, which issueSeek then records as the one in
// flight.
void MpvPlayer::seekLanded()
{
    m_seekInFlight.reset();
    if (const std::optional<SeekTarget> waiting = std::exchange(m_seekWaiting, std::nullopt))
        issueSeek(waiting->positionMs, waiting->exact);
}

// The task is complete once the seek is sent or queued, not when it lands; until then positionMs
// reports the target.
QCoro::Task<> MpvPlayer::seek(qint64 positionMs)
{
    requestSeek(positionMs, true);
    co_return;
}

void MpvPlayer::seekKeyframe(qint64 positionMs) { requestSeek(positionMs, false); }

std::optional<QString> MpvPlayer::property(const char* name) const
{
    char* value = mpv_get_property_string(live(), name);
    if (!value)
        return std::nullopt;
    const QString text = QString::fromUtf8(value);
    // libmpv allocated the text, so it goes back through mpv_free after it has been copied.
    mpv_free(value);
    return text;
}

// Name and value are taken by value so that the coroutine's frame owns them, whatever the caller
// does meanwhile.
QCoro::Task<int> MpvPlayer::setPropertyAsync(QByteArray name, QByteArray value)
{
    const Lifetime life(this);
    const quint64 reply = m_nextReply++;
    const char* text = value.constData();
    const int status = mpv_set_property_async(live(), reply, name.constData(), MPV_FORMAT_STRING, &text);
    // A write refused at once gets no reply event, so waiting for one would never end.
    if (status < 0)
        co_return status;
    // As in open: the wait lives in this frame, so a player destroyed while
    // libmpv still works on the write ends the call instead of stranding it.
    Latch answered;
    std::optional<int> answer;
    // Connecting after the write is early enough, as replies are read later from this thread's
    // event loop. The latch is the connection's context, so the slot goes when this frame does.
    connect(this, &MpvPlayer::propertyReplied, &answered, [&answered, &answer, reply](quint64 replied, int result) {
        if (answered.isOpen() || (replied != reply && replied != 0))
            return;
        if (replied == reply)
            answer = result;
        answered.open();
    });
    co_await answered.wait();
    // life is asked first because the player may be gone. A missing answer means that reply 0
    // opened the latch.
    if (!life || !answer)
        throw StateError(QStringLiteral("Player has been disposed"));
    co_return *answer;
}

QCoro::Task<> MpvPlayer::setHwdec(QString value)
{
    auto setting = setPropertyAsync(QByteArrayLiteral("hwdec"), value.toUtf8());
    const int status = co_await std::move(setting);
    if (status < 0)
        throw StateError(QStringLiteral("The player refused hwdec: ") + QString::fromUtf8(mpv_error_string(status)));
}

// Ends in one of three ways: an empty reason is success, a text is libmpv's or dispose's failure,
// and no reason at all is the time limit.
QCoro::Task<> MpvPlayer::open(QString path)
{
    // An absolute path is never read as a protocol or an option.
    const QString file = QFileInfo(path).absoluteFilePath();
    live();
    const Lifetime life(this);
    // Set before the command so that the file's events find a load to settle.
    m_loading = true;
    m_seekInFlight.reset();
    m_seekWaiting.reset();
    if (std::exchange(m_completed, false))
        Q_EMIT completedChanged(false);
    const QStringList loading{QStringLiteral("loadfile"), file};
    command(loading);
    // The wait lives in this frame, not on the player: a player destroyed
    // mid-open (its window closed) still ends it, where a queued resume aimed
    // at the player would be dropped with it.
    Latch settled;
    std::optional<QString> error;
    connect(this, &MpvPlayer::loadFinished, &settled, [&settled, &error](const QString& reason) {
        // The first to open the latch decides; a reason that comes after the timeout is ignored.
        if (settled.isOpen())
            return;
        error = reason;
        settled.open();
    });
    // With the latch as context, a load that finishes early takes the timer's callback away with
    // it.
    QTimer::singleShot(openLimit, &settled, [&settled] { settled.open(); });
    co_await settled.wait();
    if (!life)
        throw StateError(QStringLiteral("Player has been disposed"));
    if (!error) {
        // Only reached while the player lives. Clearing the flag keeps a late file event from
        // being reported as the end of this load.
        m_loading = false;
        throw StateError(QStringLiteral("The player did not open ") + file + QStringLiteral(" in time"));
    }
    if (!error->isEmpty())
        throw StateError(QStringLiteral("The player cannot open ") + file + QStringLiteral(": ") + *error);
}

// A selected external file is given by its path, the form selectTrack accepts to find or load it;
// an embedded track is given by its id.
PipTrack MpvPlayer::selectedTrack(const char* property, const char* type) const
{
    mpv_handle* handle = live();
    for (const TrackEntry& track : tracksOf(handle)) {
        if (track.type == QLatin1String(type) && track.selected)
            return track.external && !track.externalFile.isEmpty() ? PipTrack{track.externalFile, true}
                                                                   : PipTrack{track.id, false};
    }
    // With no track selected the property's own text is the answer, such as "no" or "auto".
    // mpv_free accepts the null of a failed read.
    char* value = mpv_get_property_string(handle, property);
    PipTrack none{value ? QString::fromUtf8(value) : QStringLiteral("no"), false};
    mpv_free(value);
    return none;
}

QStringList MpvPlayer::trackIds(const char* type) const
{
    QStringList ids;
    for (const TrackEntry& track : tracksOf(live())) {
        if (track.type == QLatin1String(type))
            ids.append(track.id);
    }
    return ids;
}

PipTrack MpvPlayer::audioTrack() const { return selectedTrack("aid", "audio"); }

PipTrack MpvPlayer::subtitleTrack() const { return selectedTrack("sid", "sub"); }

QStringList MpvPlayer::audioTrackIds() const { return trackIds("audio"); }

QStringList MpvPlayer::subtitleTrackIds() const { return trackIds("sub"); }

// A URI track is looked up among the loaded external files and added only if absent; anything else
// is written as an id, where "no" switches the kind off. The two names are kept as bare pointers,
// so callers pass string literals.
QCoro::Task<> MpvPlayer::selectTrack(const char* property, const char* addCommand, PipTrack track)
{
    if (track.isUri) {
        // A file loaded before is chosen again, not loaded a second time.
        const QLatin1String type(qstrcmp(property, "sid") == 0 ? "sub" : "audio");
        for (const TrackEntry& loaded : tracksOf(live())) {
            if (loaded.external && loaded.type == type && loaded.externalFile == track.id) {
                mpv_set_property_string(live(), property, loaded.id.toUtf8().constData());
                co_return;
            }
        }
        // "select" makes libmpv switch to the file as it adds it, so no second write is needed.
        const QStringList adding{QString::fromLatin1(addCommand), track.id, QStringLiteral("select")};
        command(adding);
        co_return;
    }
    const int status = mpv_set_property_string(live(), property, track.id.toUtf8().constData());
    if (status < 0)
        throw StateError(QStringLiteral("The player refused track %1: %2").arg(track.id, QString::fromUtf8(mpv_error_string(status))));
}

QCoro::Task<> MpvPlayer::selectAudioTrack(PipTrack track) { return selectTrack("aid", "audio-add", std::move(track)); }

QCoro::Task<> MpvPlayer::selectSubtitleTrack(PipTrack track) { return selectTrack("sid", "sub-add", std::move(track)); }

} // namespace korvel
