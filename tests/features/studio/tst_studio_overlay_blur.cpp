/*
 * Checks the overlay and blur tools at two levels: the exact filter texts, option changes and
 * refusals they produce, and the pictures that come out when ffmpeg runs their configurations. For
 * the second level a slot generates a small clip, builds a config through StudioChecks, passes it
 * to convert, which uses the application's own FFmpegCommandBuilder, and reads pixels from frames
 * taken by frameAt. The clips, outputs and frames live in one temporary folder shared by the
 * slots, so each slot uses its own file names. The ffmpeg slots need an ffmpeg program on the path
 * with the lavfi, libx264 and drawtext parts.
 */
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/studio/domain/studio_checks.h"
#include "support/test_registry.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

// hasAudio and the aac codec are set whatever the file holds. Callers pass width and height as 0
// with video off to describe a sound-only input.
StudioInput overlayInput(const QString& path, qint64 ms, qint64 width, qint64 height, bool video = true) {
    MediaInfo info;
    info.path = path;
    info.hasVideo = video;
    info.hasAudio = true;
    info.audioCodec = QStringLiteral("aac");
    info.width = width;
    info.height = height;
    info.duration = std::chrono::milliseconds(ms);
    return {path, 1, info};
}

bool runOverlayTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // The wait comes first because exit status and code mean nothing until the process has ended.
    // A program that cannot start, a crash, a non-zero code and a run over three minutes all count
    // as failure.
    const bool ok = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        qWarning().noquote() << program << p.readAllStandardError().right(800);
    return ok;
}

// The font, size, colour, outline and horizontal place keep OverlayCaption's defaults, which the
// expected filter texts below spell out: Inter, 40, white, a border and 0.5000.
OverlayCaption makeCaption(const QString& text, double y, bool timed, qint64 startMs = 0, qint64 endMs = 0) {
    OverlayCaption c;
    c.text = text;
    c.y = y;
    c.timed = timed;
    c.startMs = startMs;
    c.endMs = endMs;
    return c;
}

// Pixels of a horizontal band, given in fractions of the height, that stray
// from the plain blue the clips are made of.
qint64 markedPixels(const QImage& frame, double top, double bottom) {
    // The top row is included and the bottom one is not: 0.4 to 0.6 of a 180 px frame covers rows
    // 72 to 107. Neighbouring bands therefore share no row.
    qint64 marked = 0;
    for (int y = int(top * frame.height()); y < int(bottom * frame.height()); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            // The limits leave room around pure blue, since encoding to yuv420p and back shifts
            // the colours slightly.
            if (c.red() > 60 || c.green() > 60 || c.blue() < 150)
                ++marked;
        }
    return marked;
}

} // namespace

// The overlay's and the blur's filters and configurations, then captions, a
// logo and blurred boxes burnt into plain clips by real ffmpeg, the frames read back.
class StudioOverlayTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Five seconds of plain blue at 320x180 and 10 frames per second, so whatever a filter draws
    // stands out. The sine gives the clip a sound track to match what overlayInput reports.
    bool makeClip(const QString& name) {
        return runOverlayTool("ffmpeg",
                              {"-hide_banner", "-loglevel", "error", "-y",
                               "-f",           "lavfi",     "-i",    "color=c=0x0000ff:size=320x180:rate=10",
                               "-f",           "lavfi",     "-i",    "sine=frequency=440:sample_rate=48000",
                               "-t",           "5",         "-c:v",  "libx264",
                               "-pix_fmt",     "yuv420p",   "-c:a",  "aac",
                               "-shortest",    path(name)});
    }

    QImage frameAt(const QString& file, double seconds) {
        // The name depends on the time alone, so a later call for the same second overwrites the
        // picture. That does no harm, as the image is loaded before returning. A failed run gives
        // a null image, which callers check for.
        const QString png = path(QStringLiteral("frame_%1.png").arg(seconds));
        if (!runOverlayTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-ss",
                                       QString::number(seconds), "-i", file, "-frames:v", "1", png}))
            return {};
        return QImage(png);
    }

    // in needs its mediaInfo, as the duration is read from it unchecked. in.path is already a full
    // path, while out is a bare name placed in the temporary folder.
    bool convert(const ConversionConfig& config, const StudioInput& in, const QString& out) {
        const QStringList args =
            FFmpegCommandBuilder().buildArgs(config, in.mediaInfo->duration, in.path, path(out));
        return runOverlayTool("ffmpeg", QStringList{"-hide_banner", "-y", "-loglevel", "error"} + args);
    }

private Q_SLOTS:
    // QTest runs this before the other slots and skips them if it fails.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Covers how a caption becomes one drawtext filter. The font size stays an expression of the
    // frame height, 40 px at 640 and 67.5 px at 1080, while the border is a number worked out from
    // the given height: 2 at 640 and 3 at 1080.
    void captionFilter_data() {
        QTest::addColumn<OverlayCaption>("caption");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<QString>("filter");
        QTest::newRow("new caption, timed")
            << makeCaption("Hello", 0.85, true, 0, 3000) << qint64(640)
            << "drawtext=font='Inter':expansion=none:text='Hello':fontsize='40*h/640':"
               "fontcolor=white:x=(w*0.5000-text_w/2):y=(h*0.8500-text_h/2):"
               "borderw=2:bordercolor=black:enable='between(t,0.00,3.00)'";
        // Neither "%" nor "\" expands; the colon and backslash survive both parsers.
        OverlayCaption escaped = makeCaption("50%: it's\nfine C:\\x", 0.1, false);
        // With the outline off no border is written, and being untimed the caption has no enable
        // part. The newline becomes a space and the straight apostrophe a curly one, which cannot
        // end the quoted text.
        escaped.outline = false;
        escaped.font = QStringLiteral("impact");
        QTest::newRow("escaped, untimed")
            << escaped << qint64(0)
            << QString::fromUtf8("drawtext=font='DejaVu Sans\\:style=Condensed Bold':"
                                 "expansion=none:text='50%\\: it’s fine C\\:\\\\x':"
                                 "fontsize='40*h/640':fontcolor=white:"
                                 "x=(w*0.5000-text_w/2):y=(h*0.1000-text_h/2)");
        // Borders grow with the frame as the font size does.
        OverlayCaption boxed = makeCaption("A", 0.5, true, 1500, 1000);
        boxed.box = true;
        // A font name that is not known falls back to Inter. The window is written as given, 1.50
        // to 1.00, without swapping its ends.
        boxed.font = QStringLiteral("unknown");
        QTest::newRow("1080p box, reversed window")
            << boxed << qint64(1080)
            << "drawtext=font='Inter':expansion=none:text='A':fontsize='40*h/640':fontcolor=white:"
               "x=(w*0.5000-text_w/2):y=(h*0.5000-text_h/2):borderw=3:bordercolor=black:box=1:"
               "boxcolor=black@0.5:boxborderw=24:enable='between(t,1.50,1.00)'";
    }
    void captionFilter() {
        QFETCH(OverlayCaption, caption);
        QFETCH(qint64, height);
        QFETCH(QString, filter);
        QCOMPARE(StudioOverlay::captionFilter(caption, height), filter);
    }

    // A new caption starts at the playhead and ends no later than the video: from 59000 it is cut
    // at 60000, and a playhead of 61000 is first pulled back to 60000, leaving an empty window.
    // Without a duration it is untimed and keeps 0 to 3000.
    void addedCaptionTakesThePlayhead_data() {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("playhead");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::newRow("no duration") << qint64(0) << qint64(5000) << false << qint64(0) << qint64(3000);
        QTest::newRow("a second before the end")
            << qint64(60000) << qint64(59000) << true << qint64(59000) << qint64(60000);
        QTest::newRow("at the end") << qint64(60000) << qint64(61000) << true << qint64(60000)
                                    << qint64(60000);
    }
    void addedCaptionTakesThePlayhead() {
        QFETCH(qint64, duration);
        QFETCH(qint64, playhead);
        OverlayOptions options;
        options.playheadMs = playhead;
        // Adding two shows that the newest caption gets selected and that it takes the playhead,
        // not the end of the caption before it.
        options =
            StudioOverlay::withCaptionAdded(StudioOverlay::withCaptionAdded(options, duration), duration);
        QCOMPARE(options.selected, 1);
        const OverlayCaption& c = options.captions.last();
        QFETCH(bool, timed);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QCOMPARE(c.timed, timed);
        QCOMPARE(c.startMs, start);
        QCOMPARE(c.endMs, end);
    }

    // The selection is an index that stays put where it can. Removing the last of three moves it
    // from 2 to 1; removing the first leaves it at 1, now the following caption. An index out of
    // range changes nothing, and an empty list gives -1.
    void removalKeepsASelection() {
        OverlayOptions three;
        for (int i = 0; i < 3; ++i)
            three = StudioOverlay::withCaptionAdded(three, 10000);
        QCOMPARE(StudioOverlay::withCaptionRemoved(three, 2).selected, 1);
        three.selected = 1;
        QCOMPARE(StudioOverlay::withCaptionRemoved(three, 0).selected, 1);
        QCOMPARE(StudioOverlay::withCaptionRemoved(three, 7), three);
        OverlayOptions one = StudioOverlay::withCaptionAdded({}, 10000);
        QCOMPARE(StudioOverlay::withCaptionRemoved(one, 0).selected, -1);
        // With none selected a drag moves nothing; a logo stops at the frame's edge.
        one.selected = -1;
        QCOMPARE(StudioOverlay::withCaptionMoved(one, 0.1, 0.1), one);
        // The logo takes the position given, not a shift: from its default height of 0.9 a shift
        // of -0.2 would give 0.7, while here it stops at 0.
        const OverlayOptions logo = StudioOverlay::withLogoMoved({}, 1.4, -0.2);
        QCOMPARE(logo.logoX, 1.0);
        QCOMPARE(logo.logoY, 0.0);
    }

    void configAndRefusals() {
        const StudioInput in = overlayInput("/m/a.mp4", 60000, 1920, 1080);
        StudioOptions options;
        // options is captured by reference, so each call judges the options as they stand at that
        // moment.
        const auto refusedWith = [&](const StudioInput& input) {
            const auto r = StudioChecks::failedPrecondition(StudioToolId::overlay, input, options);
            return r ? r->key : QString();
        };
        QCOMPARE(refusedWith(overlayInput("/m/a.m4a", 60000, 0, 0, false)), "studio.error.overlayVideoOnly");
        // A caption of spaces alone counts as none. It stays in the list between the two added
        // next, and the chain expected below skips it by joining captions 0 and 2.
        options.overlay.captions = {makeCaption("   ", 0.5, false)};
        QCOMPARE(refusedWith(in), "studio.error.needCaption");
        options.overlay.captions.prepend(makeCaption("One", 0.2, true, 0, 3000));
        options.overlay.captions.append(makeCaption("Two", 0.8, false));
        QCOMPARE(refusedWith(in), QString());
        const ConversionConfig text = StudioChecks::buildConfig(StudioToolId::overlay, in, options);
        QVERIFY(text.outputFormat == OutputFormat::mp4);
        QVERIFY(text.audioCodec == AudioCodecOption::copy);
        QCOMPARE(text.extraArgs->size(), 2);
        QCOMPARE(text.extraArgs->first(), "-vf");
        const QString chain = text.extraArgs->last();
        QCOMPARE(chain, StudioOverlay::captionFilter(options.overlay.captions[0], 1080) + u',' +
                            StudioOverlay::captionFilter(options.overlay.captions[2], 1080));
        QCOMPARE(StudioChecks::suffixFor(StudioToolId::overlay, options), "captioned");

        // The captions are still in the options, yet in logo mode they add no filter: the logo
        // travels in the watermark fields and extraArgs stays unset.
        options.overlay.mode = OverlayMode::logo;
        QCOMPARE(refusedWith(in), "studio.error.needLogo");
        options.overlay.logoPath = QStringLiteral("/m/logo.png");
        const ConversionConfig logo = StudioChecks::buildConfig(StudioToolId::overlay, in, options);
        QVERIFY(!logo.extraArgs);
        QCOMPARE(logo.watermarkPath, options.overlay.logoPath);
        QVERIFY(logo.watermarkPosition == WatermarkPosition::bottomRight);
        QCOMPARE(logo.watermarkX, 0.92);
        QCOMPARE(logo.watermarkY, 0.9);
        QCOMPARE(logo.watermarkScale, 0.2);
        QCOMPARE(StudioChecks::suffixFor(StudioToolId::overlay, options), "watermarked");
        // A new input drops the captions and keeps the logo.
        const OverlayOptions fresh = StudioOverlay::withNewInput(options.overlay);
        QVERIFY(fresh.captions.isEmpty());
        QCOMPARE(fresh.selected, -1);
        QCOMPARE(fresh.logoPath, options.overlay.logoPath);
    }

    // Both captions show inside their window, in their own bands, and neither after it.
    void captionsAreBurntInTheirWindow() {
        QVERIFY(makeClip("plain.mp4"));
        const StudioInput in = overlayInput(path("plain.mp4"), 5000, 320, 180);
        StudioOptions options;
        // The texts hold the characters that need escaping, so a broken escape shows up as a
        // failed run or missing pixels. The frames are read at 1 s, inside the window, and at 4 s,
        // after it.
        options.overlay.captions = {makeCaption("50%: it's fine", 0.25, true, 0, 3000),
                                    makeCaption("C:\\x", 0.75, true, 0, 3000)};
        QVERIFY(convert(StudioChecks::buildConfig(StudioToolId::overlay, in, options), in, "captioned.mp4"));
        const QImage shown = frameAt(path("captioned.mp4"), 1);
        const QImage gone = frameAt(path("captioned.mp4"), 4);
        QVERIFY(!shown.isNull() && !gone.isNull());
        QVERIFY2(markedPixels(shown, 0.15, 0.35) > 100, "the first caption is missing");
        QVERIFY2(markedPixels(shown, 0.65, 0.85) > 50, "the second caption is missing");
        // An empty band between the captions shows that each kept to its own height.
        QCOMPARE(markedPixels(shown, 0.4, 0.6), 0);
        QCOMPARE(markedPixels(gone, 0, 1), 0);
    }

    void aLogoSitsInItsCorner() {
        QVERIFY(makeClip("plain2.mp4"));
        QVERIFY(
            runOverlayTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                      "color=c=0xff0000:size=64x32", "-frames:v", "1", path("logo.png")}));
        // The default place of 0.92 and 0.9 gives 0.92 * 320 = 294 and 0.9 * 180 = 162. The logo
        // is 32 px tall and so starts near row 146, below the band that must stay blue.
        const StudioInput in = overlayInput(path("plain2.mp4"), 5000, 320, 180);
        StudioOptions options;
        options.overlay.mode = OverlayMode::logo;
        options.overlay.logoPath = path("logo.png");
        QVERIFY(convert(StudioChecks::buildConfig(StudioToolId::overlay, in, options), in, "logo.mp4"));
        const QImage frame = frameAt(path("logo.mp4"), 2);
        QVERIFY(!frame.isNull());
        // 20 % of 320 px wide: 64×32 centred at (294, 162).
        const QColor corner = frame.pixelColor(294, 162);
        QVERIFY2(corner.red() > 180 && corner.blue() < 80, qPrintable(corner.name()));
        QCOMPARE(markedPixels(frame, 0, 0.7), 0);
    }
    // The text is an ffmpeg expression of the time t, held between 0 and the largest position
    // given. For the two points it yields 100 before 1 s, 100 + 200 * (2 - 1) / 2 = 200 at 2 s,
    // and 300 from 3 s on.
    void interpExpr_data() {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<QString>("expr");
        QTest::newRow("one point") << QList<double>{2} << QList<double>{50} << "min(880.0,max(0,50.0))";
        QTest::newRow("two points")
            << QList<double>{1, 3} << QList<double>{100, 300}
            << "min(880.0,max(0,if(lt(t,1.000),100.0,if(lt(t,3.000),100.0+(200.0)*(t-1.000)/2.000,300.0))))";
        // A zero span takes the later position, never a division by zero.
        QTest::newRow("same instant")
            << QList<double>{1, 1} << QList<double>{100, 300}
            << "min(880.0,max(0,if(lt(t,1.000),100.0,if(lt(t,1.000),300.0,300.0))))";
    }
    void interpExpr() {
        QFETCH(QList<double>, times);
        QFETCH(QList<double>, positions);
        QFETCH(QString, expr);
        QCOMPARE(StudioBlur::interpExpr(times, positions, 880), expr);
    }

    // Without pins the box's own centre counts. Between pins the centre moves in a straight line,
    // and outside them it rests at the nearest one. The height of 1.4 is cut to 1.0 when pinned,
    // so half way is (0.5 + 1.0) / 2 = 0.75 and not 0.95.
    void trackedBoxMovesBetweenPins() {
        BlurOptions options;
        options.boxes = {FrameRect{0.0, 0.0, 0.2, 0.2}};
        QCOMPARE(StudioBlur::centerAt(options, 500), QPointF(0.1, 0.1));
        options.playheadMs = 1000;
        options = StudioBlur::withKeyAt(options, {0.2, 0.5});
        options.playheadMs = 3000;
        options = StudioBlur::withKeyAt(options, {0.6, 1.4});
        QCOMPARE(options.keys.size(), 2);
        QCOMPARE(StudioBlur::centerAt(options, 0), QPointF(0.2, 0.5));
        QCOMPARE(StudioBlur::centerAt(options, 2000), QPointF(0.4, 0.75));
        QCOMPARE(StudioBlur::centerAt(options, 9000), QPointF(0.6, 1.0));
        // Kept inside the frame at the last pin.
        QCOMPARE(StudioBlur::rectAt(options, 9000).bottom, 1.0);
        // The first pin in time within 200 ms moves, even with a nearer one after it.
        options.playheadMs = 1150;
        // The pins at 1000 and 1300 both lie 150 ms from the playhead at 1150. The earlier one is
        // replaced, time included, so the count stays at three and the pin at 1300 is untouched.
        options.keys.insert(1, BlurKey{1300, 0.9, 0.9});
        options = StudioBlur::withKeyAt(options, {0.3, 0.3});
        QCOMPARE(options.keys.size(), 3);
        QCOMPARE(options.keys[0], (BlurKey{1150, 0.3, 0.3}));
        QCOMPARE(options.keys[1].ms, 1300);
    }

    // Removing the selected last box of three selects the new last one; one
    // in front of the selection passes it to the next box; the only box stays.
    // A tracked box dragged keeps its place for the whole video and pins its centre.
    void boxesAreAddedRemovedAndTracked() {
        // BlurOptions starts with one box, so two additions make three.
        BlurOptions options = StudioBlur::withBoxAdded(StudioBlur::withBoxAdded(BlurOptions{}));
        QCOMPARE(options.boxes.size(), 3);
        QCOMPARE(options.boxes[2], (FrameRect{0.35, 0.35, 0.65, 0.65}));
        QCOMPARE(options.selected, 2);
        BlurOptions last = StudioBlur::withBoxRemoved(options, 2);
        QCOMPARE(last.selected, 1);
        options.selected = 1;
        // Gives the last box a shape of its own, so that it can be recognised after moving from
        // index 2 to 1.
        options.boxes[2] = FrameRect{0.1, 0.1, 0.2, 0.2};
        BlurOptions front = StudioBlur::withBoxRemoved(options, 0);
        QCOMPARE(front.selected, 1);
        QCOMPARE(front.boxes[1], (FrameRect{0.1, 0.1, 0.2, 0.2}));
        QCOMPARE(StudioBlur::withBoxRemoved(BlurOptions{}, 0).boxes.size(), 1);
        QCOMPARE(StudioBlur::withBoxRemoved(options, 7), options);

        // The drag puts the centre at (0.1, 0.2), which goes into a pin at the playhead. The box
        // itself keeps only its size of 0.2 by 0.2, centred in the frame, since the pins decide
        // where it shows.
        BlurOptions tracked;
        tracked.playheadMs = 2000;
        tracked = StudioBlur::withTrackedBox(tracked, FrameRect{0.0, 0.1, 0.2, 0.3});
        const FrameRect kept = tracked.boxes.front();
        QCOMPARE(QRectF(QPointF(kept.left, kept.top), QPointF(kept.right, kept.bottom)), QRectF(0.4, 0.4, 0.2, 0.2));
        QCOMPARE(tracked.keys.size(), 1);
        QCOMPARE(tracked.keys[0].ms, 2000);
        QCOMPARE(QPointF(tracked.keys[0].cx, tracked.keys[0].cy), QPointF(0.1, 0.2));
        QCOMPARE(StudioBlur::withKeyRemoved(tracked, 1).keys.size(), 1);
        QCOMPARE(StudioBlur::withKeyRemoved(tracked, 0).keys.size(), 0);
    }

    // A single still box goes through blurRegion in pixels: the default box starts at 0.3 and
    // spans 0.4 of each side, so 576, 324, 768 and 432. Two boxes do not fit that field and become
    // a filter graph.
    void blurConfigs() {
        const StudioInput hd = overlayInput("/m/a.mp4", 60000, 1920, 1080);
        StudioOptions options;
        const ConversionConfig one = StudioChecks::buildConfig(StudioToolId::blur, hd, options);
        QCOMPARE(one.blurRegion, (BlurRegion{576, 324, 768, 432, QStringLiteral("blur"), 12}));
        QVERIFY(!one.extraArgs);
        QCOMPARE(StudioChecks::suffixFor(StudioToolId::blur, options), "blurred");
        // A box past the frame is moved back inside; a 2 px box pixelates to 1 px first.
        options.blur.type = BlurType::pixelate;
        // Pixelating scales a box down by the strength of 12 and back up: 192x108 becomes 16x9.
        // The second box is 0.001 * 1920 = 1.92, taken as 2 px wide, and 2 / 12 would leave no
        // pixel, so the small size is held at 1.
        options.blur.boxes = {FrameRect{0.9, 0.9, 1.0, 1.0}, FrameRect{0.5, 0.5, 0.501, 0.6}};
        const ConversionConfig chain = StudioChecks::buildConfig(StudioToolId::blur, hd, options);
        QVERIFY(!chain.blurRegion);
        QCOMPARE(chain.extraArgs->mid(2), (QStringList{"-map", "[out]", "-map", "0:a?"}));
        QCOMPARE(
            chain.extraArgs->at(1),
            "[0:v]split[base0][c0];[c0]crop=192:108:1728:972,scale=16:9,scale=192:108:flags=neighbor[bl0];"
            "[base0][bl0]overlay=1728:972[b0];[b0]split[base1][c1];[c1]crop=2:108:960:540,scale=1:9,"
            "scale=2:108:flags=neighbor[bl1];[base1][bl1]overlay=960:540[out]");
        options.blur.tracking = true;
        const auto refusal = StudioChecks::failedPrecondition(StudioToolId::blur, hd, options);
        QCOMPARE(refusal ? refusal->key : QString(), "studio.error.needTrackingPoint");
        // Tracking is still on without a pin, so this also shows that the check for video comes
        // before the one for pins.
        const auto audio = StudioChecks::failedPrecondition(
            StudioToolId::blur, overlayInput("/m/a.m4a", 1, 0, 0, false), options);
        QCOMPARE(audio ? audio->key : QString(), "studio.error.blurVideoOnly");
    }

    // The strongest blur on boxes too small for its radius still runs.
    void strongBlurOnSmallBoxesRuns() {
        // The boxes are 16 px wide and about 8 px tall, far smaller than the strength of 30. The
        // two still boxes take the filter graph, and tracking then takes its own route. A clean
        // ffmpeg exit is the main check; the last line adds that the frame keeps its size.
        QVERIFY(makeClip("small.mp4"));
        const StudioInput in = overlayInput(path("small.mp4"), 5000, 320, 180);
        StudioOptions options;
        options.blur.strength = 30;
        options.blur.boxes = {FrameRect{0.1, 0.1, 0.15, 0.144}, FrameRect{0.5, 0.5, 0.55, 0.544}};
        QVERIFY(convert(StudioChecks::buildConfig(StudioToolId::blur, in, options), in, "chain.mp4"));
        options.blur.tracking = true;
        options.blur.keys = {BlurKey{0, 0.2, 0.2}, BlurKey{4000, 0.8, 0.8}};
        QVERIFY(convert(StudioChecks::buildConfig(StudioToolId::blur, in, options), in, "tracked.mp4"));
        QCOMPARE(frameAt(path("tracked.mp4"), 2).size(), QSize(320, 180));
    }

    // Pinned at 0 s and 4 s, the box blurs a white square's edge half way between them at 2 s.
    void trackedBlurFollowsThePins() {
        // The white square covers 150 to 170 across and 80 to 100 down, so its centre is at (160,
        // 90). This clip has no sound track although its input reports one, so the conversion also
        // has to run without it.
        QVERIFY(runOverlayTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                          "color=c=0x0000ff:size=320x180:rate=10", "-vf",
                                          "drawbox=x=150:y=80:w=20:h=20:color=white:t=fill", "-t", "5",
                                          "-c:v", "libx264", "-pix_fmt", "yuv420p", path("square.mp4")}));
        const StudioInput in = overlayInput(path("square.mp4"), 5000, 320, 180);
        StudioOptions options;
        options.blur.tracking = true;
        options.blur.strength = 20;
        // The box is 80x72 px. At 2 s its centre is at 0.5, or 160 px, and it covers 120 to 200,
        // the whole square. At 0.1 s it is at 0.2 + 0.6 * 0.1 / 4 = 0.215, or about 69 px, and
        // ends near 109, clear of the square.
        options.blur.boxes = {FrameRect{0, 0, 0.25, 0.4}};
        options.blur.keys = {BlurKey{0, 0.2, 0.5}, BlurKey{4000, 0.8, 0.5}};
        QVERIFY(convert(StudioChecks::buildConfig(StudioToolId::blur, in, options), in, "followed.mp4"));
        const QImage mid = frameAt(path("followed.mp4"), 2);
        const QImage early = frameAt(path("followed.mp4"), 0.1);
        QVERIFY(!mid.isNull() && !early.isNull());
        // The square's centre loses its white under the box; away from the box it stays.
        QVERIFY2(mid.pixelColor(160, 90).red() < 200, qPrintable(mid.pixelColor(160, 90).name()));
        QVERIFY2(early.pixelColor(160, 90).red() > 220, qPrintable(early.pixelColor(160, 90).name()));
    }
};

KORVEL_TEST_CLASS(StudioOverlayTest);
#include "tst_studio_overlay_blur.moc"
