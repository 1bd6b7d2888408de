#include "features/player/data/mpv_player.h"

#include "core/utils/process/latch.h"
#include "features/downloads/domain/entities/domain_errors.h"

#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <mpv/client.h>
#include <mpv/render.h>

namespace korvel {

namespace {

constexpr auto openLimit = std::chrono::seconds(30);

void announceFrame(void* player)
{
    QMetaObject::invokeMethod(static_cast<QObject*>(player), "frameReady", Qt::QueuedConnection);
}

void wakeUp(void* player)
{
    // libmpv's own thread: the events are read on the player's thread.
    QMetaObject::invokeMethod(static_cast<QObject*>(player), "drainEvents", Qt::QueuedConnection);
}

struct TrackEntry {
    QString id;
    QString type;
    QString externalFile;
    bool selected = false;
    bool external = false;
};

QString nodeText(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING: return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_INT64: return QString::number(node.u.int64);
    default: return {};
    }
}

QList<TrackEntry> tracksOf(mpv_handle* handle)
{
    QList<TrackEntry> tracks;
    mpv_node list;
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
    mpv_free_node_contents(&list);
    return tracks;
}

double readDouble(mpv_handle* handle, const char* name)
{
    double value = 0;
    return mpv_get_property(handle, name, MPV_FORMAT_DOUBLE, &value) < 0 ? 0 : value;
}

qint64 toMs(double seconds) { return qint64(seconds * 1000.0 + 0.5); }

void setOption(mpv_handle* handle, const char* name, const char* value) { mpv_set_option_string(handle, name, value); }

} // namespace

MpvPlayer::MpvPlayer(Options options, QObject* parent)
    : PipPlayer(parent)
{
    // Owned by whoever holds it; views only borrow it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    m_handle = mpv_create();
    if (!m_handle)
        throw StateError(QStringLiteral("The player library could not start"));
    setOption(m_handle, "vo", "libmpv");
    setOption(m_handle, "hwdec", options.hardwareDecode ? "auto-safe" : "no");
    setOption(m_handle, "keep-open", "yes");
    setOption(m_handle, "idle", "yes");
    setOption(m_handle, "pause", "yes");
    setOption(m_handle, "audio-fallback-to-null", "yes");
    if (!options.audio)
        setOption(m_handle, "ao", "null");
    // Plays local files only: no network fetches, user scripts or terminal.
    setOption(m_handle, "ytdl", "no");
    setOption(m_handle, "load-scripts", "no");
    setOption(m_handle, "terminal", "no");
    setOption(m_handle, "input-default-bindings", "no");
    if (mpv_initialize(m_handle) < 0) {
        mpv_terminate_destroy(std::exchange(m_handle, nullptr));
        throw StateError(QStringLiteral("The player library could not start"));
    }
    mpv_observe_property(m_handle, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(m_handle, &wakeUp, this);
    // The video output needs its render context before a file opens.
    char api[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&m_render, m_handle, params) < 0) {
        m_render = nullptr;
        mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
        mpv_terminate_destroy(std::exchange(m_handle, nullptr));
        throw StateError(QStringLiteral("The player library could not start its video output"));
    }
    mpv_render_context_set_update_callback(m_render, &announceFrame, this);
}

bool MpvPlayer::renderFrame(QImage& target, quint64& seen, const QSize& size)
{
    if (!m_render || size.isEmpty())
        return false;
    const bool fresh = (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME) != 0;
    if ((fresh || m_frame.size() != size) && !drawFrame(size))
        return false;
    if (seen == m_frameSerial)
        return false;
    seen = m_frameSerial;
    target = m_frame;
    return true;
}

bool MpvPlayer::drawFrame(const QSize& size)
{
    QImage image(size, QImage::Format_RGBX8888);
    int dimensions[2] = {size.width(), size.height()};
    size_t stride = size_t(image.bytesPerLine());
    char format[] = "rgb0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, dimensions},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(m_render, params) < 0)
        return false;
    m_frame = std::move(image);
    ++m_frameSerial;
    return true;
}

MpvPlayer::~MpvPlayer() { dispose(); }

void MpvPlayer::dispose()
{
    if (!m_handle)
        return;
    Q_EMIT aboutToDispose();
    if (m_render) {
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv_render_context_free(std::exchange(m_render, nullptr));
    }
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    mpv_terminate_destroy(std::exchange(m_handle, nullptr));
    if (std::exchange(m_loading, false))
        Q_EMIT loadFinished(QStringLiteral("Player has been disposed"));
    Q_EMIT playbackChanged();
}

mpv_handle* MpvPlayer::live() const
{
    if (!m_handle)
        throw StateError(QStringLiteral("Player has been disposed"));
    return m_handle;
}

void MpvPlayer::drainEvents()
{
    while (m_handle) {
        const mpv_event* event = mpv_wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        const QByteArray name(property->name);
        const bool present = property->format != MPV_FORMAT_NONE && property->data;
        if (name == "time-pos" || name == "duration") {
            const qint64 ms = present ? toMs(*static_cast<double*>(property->data)) : 0;
            (name == "time-pos" ? m_positionMs : m_durationMs) = ms;
            Q_EMIT progressChanged();
        } else if (name == "pause") {
            m_paused = !present || *static_cast<int*>(property->data) != 0;
            Q_EMIT playbackChanged();
        } else if (name == "paused-for-cache") {
            const bool waiting = present && *static_cast<int*>(property->data) != 0;
            if (std::exchange(m_buffering, waiting) != waiting)
                Q_EMIT bufferingChanged(waiting);
        } else if (name == "eof-reached") {
            const bool completed = present && *static_cast<int*>(property->data) != 0;
            if (completed != m_completed) {
                m_completed = completed;
                Q_EMIT completedChanged(completed);
            }
        }
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        m_seekTargetMs.reset();
        break;
    case MPV_EVENT_FILE_LOADED:
        if (std::exchange(m_loading, false))
            Q_EMIT loadFinished(QString());
        break;
    case MPV_EVENT_END_FILE: {
        m_seekTargetMs.reset();
        const auto* ended = static_cast<const mpv_event_end_file*>(event.data);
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

void MpvPlayer::command(const QStringList& arguments)
{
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

void MpvPlayer::togglePause()
{
    if (m_handle)
        setFlag("pause", playing());
}

qint64 MpvPlayer::positionMs() const
{
    // Until a seek lands, libmpv's position is missing or stale: the target stands for it.
    mpv_handle* handle = live();
    if (m_seekTargetMs)
        return *m_seekTargetMs;
    return toMs(readDouble(handle, "time-pos"));
}

qint64 MpvPlayer::durationMs() const { return toMs(readDouble(live(), "duration")); }

bool MpvPlayer::playing() const
{
    if (!m_handle)
        return false;
    int paused = 1;
    mpv_get_property(m_handle, "pause", MPV_FORMAT_FLAG, &paused);
    return paused == 0;
}

double MpvPlayer::volume() const { return readDouble(live(), "volume"); }

double MpvPlayer::rate() const { return readDouble(live(), "speed"); }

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

void MpvPlayer::seekTo(qint64 positionMs)
{
    m_seekTargetMs = positionMs;
    command({QStringLiteral("seek"), QString::number(double(positionMs) / 1000.0, 'f', 3), QStringLiteral("absolute+exact")});
}

QCoro::Task<> MpvPlayer::seek(qint64 positionMs)
{
    seekTo(positionMs);
    co_return;
}

QCoro::Task<> MpvPlayer::open(QString path)
{
    // An absolute path is never read as a protocol or an option.
    const QString file = QFileInfo(path).absoluteFilePath();
    live();
    QPointer<MpvPlayer> self(this);
    m_loading = true;
    m_seekTargetMs.reset();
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
        if (settled.isOpen())
            return;
        error = reason;
        settled.open();
    });
    QTimer::singleShot(openLimit, &settled, [&settled] { settled.open(); });
    co_await settled.wait();
    if (!self)
        throw StateError(QStringLiteral("Player has been disposed"));
    if (!error) {
        m_loading = false;
        throw StateError(QStringLiteral("The player did not open ") + file + QStringLiteral(" in time"));
    }
    if (!error->isEmpty())
        throw StateError(QStringLiteral("The player cannot open ") + file + QStringLiteral(": ") + *error);
}

PipTrack MpvPlayer::selectedTrack(const char* property, const char* type) const
{
    mpv_handle* handle = live();
    for (const TrackEntry& track : tracksOf(handle)) {
        if (track.type == QLatin1String(type) && track.selected)
            return track.external && !track.externalFile.isEmpty() ? PipTrack{track.externalFile, true}
                                                                   : PipTrack{track.id, false};
    }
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

QCoro::Task<> MpvPlayer::selectTrack(const char* property, const char* addCommand, PipTrack track)
{
    if (track.isUri) {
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
