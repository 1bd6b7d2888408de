// What the player's screens take to come up, on the real overlays and the
// real media player over clips and pictures ffmpeg makes in a temporary
// folder: the full video screen from its open to its first frame, the
// picture-in-picture window from its start to ready and back to the card
// playing, and the image viewer's peak memory on a 40-megapixel picture and
// its time to show the next 24-megapixel one beside a bare scaled decode,
// and the frames of the playing card while a person drags it and pulls its
// grip. Offscreen with software rendering by default; KORVEL_PLAYER_RENDER and
// QT_QPA_PLATFORM pick another path.
#include "core/utils/async/detach.h"
#include "features/player/domain/media_player.h"
#include "features/player/domain/video_frame_source.h"
#include "features/player/presentation/mpv_video_item.h"
#include "features/player/presentation/pip_child_window.h"
#include "playback_fixture.h"
#include "support/resident_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QQuickItem>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <benchmark/benchmark.h>

namespace {

using namespace korvel;
using namespace korvel::test;

QTemporaryDir& mediaFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Made once by ffmpeg from these arguments; empty when it failed.
QString made(const QString& name, const QStringList& arguments)
{
    const QString path = mediaFolder().filePath(name);
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments + QStringList{path});
    ffmpeg.waitForFinished(-1);
    return ffmpeg.exitCode() == 0 ? path : QString();
}

// A 20 s 1080p30 testsrc2 clip with 2 s keyframes and AAC sound.
QString fullHdClip()
{
    return made(QStringLiteral("trip-1080p30.mp4"),
                {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-f", "lavfi", "-i", "sine=frequency=440",
                 "-t", "20", "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

// A testsrc2 picture of that size as a JPEG, drawn at a moment of its own.
QString picture(const QString& size, int moment)
{
    return made(QStringLiteral("picture-%1-%2.jpg").arg(size).arg(moment),
                {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=1").arg(size), "-ss", QString::number(moment),
                 "-frames:v", "1", "-q:v", "3"});
}

DownloadEntity finished(qint64 id, const QString& file)
{
    DownloadEntity download;
    download.id = id;
    download.status = DownloadStatus::completed;
    download.savePath = QFileInfo(file).absolutePath();
    download.filename = QFileInfo(file).fileName();
    download.title = QFileInfo(file).completeBaseName();
    return download;
}

// The 1080p clip with the players' media and texts ready; empty, with the
// benchmark skipped, when ffmpeg could not make them.
QString preparedClip(benchmark::State& state)
{
    const QString clip = fullHdClip();
    if (clip.isEmpty() || !preparePlaybackMedia().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the media");
        return {};
    }
    return clip;
}

// Turns the event loop, a millisecond at a time, until the condition holds
// or the limit passes.
bool waitUntil(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

double milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

void reportMedian(benchmark::State& state, const char* name, QList<double> values)
{
    if (values.isEmpty())
        return;
    std::sort(values.begin(), values.end());
    state.counters[name] = values[values.size() / 2];
}

// The time from opening the full video screen on a local 1080p clip to
// its player's first frame: what the screen's "first frame rendered" line
// reports. Each open is another download, so none resumes.
void BM_VideoScreenOpenToFirstFrame(benchmark::State& state)
{
    const QString clip = preparedClip(state);
    if (clip.isEmpty())
        return;
    VideoScreenFixture app;
    qint64 id = 100;
    QList<double> firstFrames;
    for (auto _ : state) {
        QElapsedTimer timer;
        bool drawn = false;
        timer.start();
        app.host()->openVideoScreen({finished(++id, clip), nullptr, std::nullopt, true});
        MediaPlayer* player = app.host()->fullPlayer();
        VideoFrameSource* renderer = player ? player->videoController() : nullptr;
        if (!renderer) {
            state.SkipWithError("the screen made no video player");
            return;
        }
        double firstFrameMs = 0;
        QObject::connect(renderer, &VideoFrameSource::frameReady, renderer, [&] {
            if (!drawn)
                firstFrameMs = milliseconds(timer);
            drawn = true;
        }, Qt::DirectConnection);
        if (!waitUntil([&] { return drawn; })) {
            state.SkipWithError("no first frame within 10 s");
            return;
        }
        state.SetIterationTime(firstFrameMs / 1e3);
        firstFrames.append(firstFrameMs);
        state.PauseTiming();
        app.host()->closeVideoScreen();
        waitUntil([&] { return !app.screen(); });
        state.ResumeTiming();
    }
    reportMedian(state, "first_frame_ms", firstFrames);
    state.counters["first_frame_max_ms"] = *std::max_element(firstFrames.cbegin(), firstFrames.cend());
}

// Picture-in-picture from the playing card: the start to the window's
// ready (the session turning active: the window has drawn and shown) and
// "back to app" to the card playing its first frame again.
void BM_PictureInPicture(benchmark::State& state)
{
    const QString clip = preparedClip(state);
    if (clip.isEmpty())
        return;
    PlaybackFixture app;
    if (waitTask(app.playback.playOnOverlay(finished(200, clip))) != PlaybackSurfaceRouteOutcome::routed
        || !waitUntil([&] { return app.hostPlayer() && app.hostPlayer()->playing(); })) {
        state.SkipWithError("the card did not play");
        return;
    }
    QList<double> ready;
    QList<double> back;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        detach(app.playback.togglePip(), app.host());
        if (!waitUntil([&] { return app.window()->phase() == DesktopPipSessionPhase::active; })) {
            state.SkipWithError("the window never became ready");
            return;
        }
        ready.append(milliseconds(timer));
        PipChildWindow* child = app.window()->child();
        waitUntil([&] { return child->player() && child->player()->positionMs() > 0; });
        const std::shared_ptr<PipPlayer> before = app.hostPlayer();
        timer.restart();
        child->backToApp();
        bool drawn = false;
        QMetaObject::Connection frames;
        const bool playing = waitUntil([&] {
            const std::optional<MiniVideoPlayerState> card = app.host()->state();
            if (!card || card->pipSessionId || !card->player || !app.miniShown() || !card->player->playing())
                return false;
            auto* renderer = qobject_cast<MediaPlayer*>(card->player.get())
                                 ? qobject_cast<MediaPlayer*>(card->player.get())->videoController()
                                 : nullptr;
            if (renderer && !frames)
                frames = QObject::connect(renderer, &VideoFrameSource::frameReady, renderer, [&] { drawn = true; },
                                          Qt::DirectConnection);
            return drawn || !renderer;
        });
        QObject::disconnect(frames);
        if (!playing) {
            state.SkipWithError("the card did not play again");
            return;
        }
        back.append(milliseconds(timer));
        state.SetIterationTime((ready.last() + back.last()) / 1e3);
        state.PauseTiming();
        waitUntil([&] { return app.window()->phase() == DesktopPipSessionPhase::idle; });
        // Settles the restored card before the next start.
        QElapsedTimer pause;
        pause.start();
        waitUntil([&] { return pause.elapsed() > 500; });
        state.ResumeTiming();
        benchmark::DoNotOptimize(before);
    }
    reportMedian(state, "open_to_ready_ms", ready);
    reportMedian(state, "back_to_playing_ms", back);
}

// The viewer's shown page and its picture's load state (1: ready).
QQuickItem* shownPicture(const PlaybackFixture& app)
{
    QQuickItem* pages = app.item(QStringLiteral("image_viewer_pages"));
    auto* page = pages ? pages->property("currentItem").value<QQuickItem*>() : nullptr;
    return page ? findItem(page, QStringLiteral("image_viewer_image")) : nullptr;
}
bool pictureShown(const PlaybackFixture& app)
{
    QQuickItem* image = shownPicture(app);
    return image && image->property("status").toInt() == 1;
}

void sizeWindow(PlaybackFixture& app)
{
    app.view.rootObject()->setSize(QSizeF(1280, 800));
    app.view.resize(1280, 800);
    waitUntil([&] { return app.view.width() == 1280; });
}

// Every frame of a window while it lives: from the start of its turn on
// the main thread (animating, the drag's layout) to its swap, so a frame's
// time holds laying out, the sync with the render thread, drawing (the
// video's texture included) and putting it up.
class FrameTimes final {
public:
    explicit FrameTimes(QQuickWindow& window)
    {
        m_clock.start();
        QObject::connect(&window, &QQuickWindow::afterAnimating, &m_listening,
                         [this] { m_turnAt = m_clock.nsecsElapsed(); }, Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::afterSynchronizing, &m_listening,
                         [this] { m_drawnFrom = m_turnAt.load(); }, Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &m_listening, [this] {
            const qint64 from = m_drawnFrom.exchange(-1);
            if (from < 0)
                return;
            const std::lock_guard lock(m_guard);
            m_frames.push_back(double(m_clock.nsecsElapsed() - from) / 1e6);
        }, Qt::DirectConnection);
    }
    std::vector<double> taken()
    {
        const std::lock_guard lock(m_guard);
        return std::exchange(m_frames, {});
    }

private:
    QElapsedTimer m_clock;
    QObject m_listening;
    std::atomic<qint64> m_turnAt = -1;
    std::atomic<qint64> m_drawnFrom = -1;
    std::mutex m_guard;
    std::vector<double> m_frames;
};

double percentileOf(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

void reportFrames(benchmark::State& state, const std::string& prefix, const std::vector<double>& frames)
{
    state.counters[prefix + "p50_ms"] = percentileOf(frames, 0.50);
    state.counters[prefix + "p95_ms"] = percentileOf(frames, 0.95);
    state.counters[prefix + "max_ms"] = percentileOf(frames, 1.0);
    state.counters[prefix + "frames"] = double(frames.size());
}

// Moves the pointer, held down from `from`, by `by` in `steps` moves a
// display refresh (16 ms) apart, as a hand drags, and lets go.
void dragHeld(QQuickWindow& window, QPoint from, QPoint by, int steps)
{
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    QElapsedTimer paced;
    paced.start();
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(&window, from + by * i / steps);
        waitUntil([&] { return paced.elapsed() >= 16 * i; }, 1000);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, from + by);
}

// The playing 1080p card dragged across the window and back, then its
// grip pulled out and back in, each move a refresh apart: every frame's
// time while the card moves, and while it is resized, with the video
// playing on. Under an X display with KORVEL_PLAYER_RENDER=opengl the card
// draws through OpenGL:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb KORVEL_PLAYER_RENDER=opengl \
//     bench/bench_player_screens --benchmark_filter=FloatingCard
void BM_FloatingCardDragAndResize(benchmark::State& state)
{
    const QString clip = preparedClip(state);
    if (clip.isEmpty())
        return;
    PlaybackFixture app;
    sizeWindow(app);
    if (waitTask(app.playback.playOnOverlay(finished(500, clip))) != PlaybackSurfaceRouteOutcome::routed
        || !waitUntil([&] { return app.hostPlayer() && app.hostPlayer()->playing() && app.miniShown(); })) {
        state.SkipWithError("the card did not play");
        return;
    }
    QQuickItem* card = app.item(QStringLiteral("mini_video_player"));
    QQuickItem* grip = app.item(QStringLiteral("mini_video_resize"));
    FrameTimes times(app.view);
    std::vector<double> dragged;
    std::vector<double> resized;
    for (auto _ : state) {
        const auto centre = [&](QQuickItem* item) {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        times.taken();
        dragHeld(app.view, centre(card), QPoint(-600, -300), 60);
        dragHeld(app.view, centre(card), QPoint(600, 300), 60);
        for (double ms : times.taken())
            dragged.push_back(ms);
        dragHeld(app.view, centre(grip), QPoint(240, 0), 30);
        dragHeld(app.view, centre(grip), QPoint(-240, 0), 30);
        for (double ms : times.taken())
            resized.push_back(ms);
        if (!app.hostPlayer() || !app.hostPlayer()->playing()) {
            state.SkipWithError("the card stopped playing");
            return;
        }
        state.SetIterationTime(percentileOf(dragged, 0.95) / 1e3);
    }
    reportFrames(state, "drag_", dragged);
    reportFrames(state, "resize_", resized);
    // The path the card's video took, which the environment only asks for.
    if (auto* surface = qobject_cast<MpvVideoItem*>(app.item(QStringLiteral("mini_video_surface"))))
        state.SetLabel(surface->renderPath().toStdString());
}

// Resets the peak resident size, so that the next look finds the peak
// since now.
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        qWarning("the peak resident size could not be reset");
}
qint64 peakKiB() { return procFigureKiB(QStringLiteral("/proc/self/status"), "VmHWM:"); }

// A 40-megapixel JPEG opened alone in a 1280x800 window: the peak of the
// resident memory over the open, against the picture's full decode (32-bit
// pixels) and the peak of a bare full decode.
void BM_ImageViewerLargePicturePeak(benchmark::State& state)
{
    const QString large = picture(QStringLiteral("7744x5164"), 1);
    if (large.isEmpty() || !preparePlaybackMedia().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the picture");
        return;
    }
    PlaybackFixture app;
    sizeWindow(app);
    QList<double> growth;
    for (auto _ : state) {
        const qint64 before = residentKiB();
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        app.host()->openImageViewer(finished(300, large));
        if (!waitUntil([&] { return pictureShown(app); })) {
            state.SkipWithError("the picture never showed");
            return;
        }
        state.SetIterationTime(milliseconds(timer) / 1e3);
        growth.append(double(peakKiB() - before) / 1024);
        if (growth.size() == 1)
            shoot(app.view, QStringLiteral("bench_image_viewer_40mp"));
        state.PauseTiming();
        app.host()->closeImageViewer();
        waitUntil([&] { return !app.item(QStringLiteral("image_viewer_screen")); });
        state.ResumeTiming();
    }
    const QSize size = QImageReader(large).size();
    const double fullMiB = double(size.width()) * size.height() * 4 / (1024 * 1024);
    reportMedian(state, "peak_growth_MiB", growth);
    // The first open finds no freed memory of an earlier one to reuse.
    state.counters["first_peak_growth_MiB"] = growth.first();
    state.counters["full_decode_MiB"] = fullMiB;
    // The reader refuses so large a picture under its allocation limit,
    // which the viewer keeps; the bare decode lifts it.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    const qint64 before = residentKiB();
    resetPeakMemory();
    {
        const QImage full = QImageReader(large).read();
        benchmark::DoNotOptimize(full.constBits());
        if (full.isNull())
            state.SkipWithError("the bare full decode failed");
    }
    state.counters["bare_full_decode_peak_MiB"] = double(peakKiB() - before) / 1024;
    QImageReader::setAllocationLimit(limit);
}

// Paging a carousel of 24-megapixel JPEGs: the click to the next picture
// shown in a 1280x800 window, and a bare QImageReader decode of each at
// the size the page shows it (its area times the pixel ratio). Each turn
// starts once the last one has come to rest. One pass:
// a second would find the pictures in the scene's picture cache.
void BM_ImageViewerNextPicture(benchmark::State& state)
{
    constexpr int pictures = 8;
    QList<DownloadEntity> carousel;
    for (int i = 0; i < pictures; ++i) {
        const QString file = picture(QStringLiteral("6000x4000"), i + 1);
        if (file.isEmpty()) {
            state.SkipWithError("ffmpeg could not make the pictures");
            return;
        }
        carousel.append(finished(400 + i, file));
    }
    if (!preparePlaybackMedia().isEmpty()) {
        state.SkipWithError("the texts are missing");
        return;
    }
    PlaybackFixture app;
    sizeWindow(app);
    QList<double> viewer;
    QList<double> bare;
    for (auto _ : state) {
        state.PauseTiming();
        app.host()->openImageViewer(carousel.first(), carousel);
        if (!waitUntil([&] { return pictureShown(app); })) {
            state.SkipWithError("the first picture never showed");
            return;
        }
        state.ResumeTiming();
        double total = 0;
        for (int next = 1; next < pictures; ++next) {
            // As a person pages: once the last turn has come to rest.
            waitUntil([&] {
                QQuickItem* pages = app.item(QStringLiteral("image_viewer_pages"));
                return qAbs(pages->property("contentX").toDouble() - (next - 1) * pages->width()) < 1;
            });
            QElapsedTimer timer;
            timer.start();
            app.host()->imageViewer()->goTo(next);
            if (!waitUntil([&] { return app.host()->imageViewer()->currentIndex() == next && pictureShown(app); })) {
                state.SkipWithError("the next picture never showed");
                return;
            }
            viewer.append(milliseconds(timer));
            total += viewer.last();
            QQuickItem* shown = shownPicture(app);
            const qreal ratio = app.view.devicePixelRatio();
            QImageReader reader(carousel[next].savePath + QLatin1Char('/') + carousel[next].filename);
            const QSize area(qRound(shown->width() * ratio), qRound(shown->height() * ratio));
            reader.setScaledSize(reader.size().scaled(area, Qt::KeepAspectRatio));
            QElapsedTimer decode;
            decode.start();
            const QImage image = reader.read();
            bare.append(milliseconds(decode));
            benchmark::DoNotOptimize(image.constBits());
        }
        state.SetIterationTime(total / 1e3 / (pictures - 1));
        state.PauseTiming();
        app.host()->closeImageViewer();
        waitUntil([&] { return !app.item(QStringLiteral("image_viewer_screen")); });
        state.ResumeTiming();
    }
    reportMedian(state, "next_shown_ms", viewer);
    reportMedian(state, "bare_scaled_decode_ms", bare);
}

} // namespace

BENCHMARK(BM_VideoScreenOpenToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureInPicture)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageViewerLargePicturePeak)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatingCardDragAndResize)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageViewerNextPicture)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
