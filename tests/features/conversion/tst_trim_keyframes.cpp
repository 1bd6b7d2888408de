/*
 * Holds the keyframe facts read straight from an MP4's movie header to what ffprobe reports for
 * the same file. Clips are encoded with a known keyframe spacing, read both ways around several
 * trim starts, and compared both as keyframe lists and as the trim facts derived from them. Other
 * files, and headers with one field overwritten, must give an empty result, which leaves the
 * answer to ffprobe.
 */
#include "core/utils/bounded_json.h"
#include "features/conversion/data/mp4_trim_keyframes.h"
#include "features/media_output/data/media_header_reader.h"
#include "features/media_output/data/media_clips.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace korvel {

// QCOMPARE finds this overload through the type's namespace and frees the result with delete[],
// hence qstrdup. A missing frame length prints as -1, and 17 significant digits keep apart two
// lengths that differ in their last bit.
char* toString(const TrimKeyframes& keyframes) {
    QStringList times;
    for (const double time : keyframes.times)
        times << QString::number(time, 'f', 6);
    return qstrdup(qPrintable(u"deep %1, frame %2, start %3, keyframes [%4]"_qs.arg(keyframes.isHighBitDepth)
                                  .arg(keyframes.frameSeconds.value_or(-1), 0, 'g', 17)
                                  .arg(keyframes.formatStart)
                                  .arg(times.join(u", "_qs))));
}

// A missing aligned start prints as -1.
char* toString(const TrimSourceFacts& facts) {
    return qstrdup(qPrintable(u"on keyframe %1, from %2, deep %3"_qs.arg(facts.startsOnKeyframe)
                                  .arg(facts.alignedStartMs.value_or(-1))
                                  .arg(facts.isHighBitDepth)));
}

} // namespace korvel

using namespace korvel;
using namespace korvel::test;

namespace {

// A picture with a keyframe every `gop` frames and a tone, for `seconds`.
QStringList keyframed(const QString& rate, int gop, const QStringList& x264, int seconds = 6) {
    // Equal -g and -keyint_min with scene cuts off pin the spacing: at 25 fps a gop of 25 puts
    // keyframes at 0, 1, 2 s and so on. The encoder options follow the inputs because ffmpeg
    // applies options to the next file named, here the output.
    return QStringList{u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                       u"testsrc2=size=320x240:rate=%1:duration=%2"_qs.arg(rate).arg(seconds)} +
           testAudio(seconds) +
           QStringList{u"-c:v"_qs, u"libx264"_qs, u"-g"_qs, QString::number(gop), u"-keyint_min"_qs,
                       QString::number(gop), u"-sc_threshold"_qs, u"0"_qs, u"-c:a"_qs, u"aac"_qs} +
           x264;
}

Json ffprobeJson(const QString& path, qint64 startMs) {
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_qs, TrimSourceFacts::ffprobeArgs(path, startMs));
    // waitForFinished is also false when ffprobe could not start. There is no JSON to return then,
    // so the run aborts instead of comparing against nothing.
    if (!ffprobe.waitForFinished(60'000) || ffprobe.exitCode() != 0)
        qFatal("ffprobe failed on %s", qPrintable(path));
    return readBoundedJson(ffprobe.readAllStandardOutput()).value;
}

// What ffprobe lists for the check, over the window the reader reads (it
// lists from the keyframe before the window too).
TrimKeyframes windowOf(const Json& probe, qint64 startMs) {
    TrimKeyframes keyframes = TrimKeyframes::fromProbe(probe);
    const double target = double(startMs) / 1000.0;
    // The window is half open, two seconds each way: with a keyframe every second, a start of 2000
    // ms keeps 0, 1, 2 and 3 s but not 4 s.
    keyframes.times.removeIf([target](double time) { return time < target - 2 || time >= target + 2; });
    return keyframes;
}

// `movie` with the 32-bit field `after` bytes into the payload of the first `box` set to `value`.
QByteArray patched(QByteArray movie, const char* box, int after, quint32 value) {
    // The match is on the four-character box type, so the payload starts four bytes further on. In
    // boxes that open with version and flags, `after` 4 is the field behind those.
    const qsizetype at = movie.indexOf(box);
    if (at < 0)
        qFatal("no %s box", box);
    // MP4 fields are big-endian. `movie` was passed by value, so the caller's bytes stay as they
    // were.
    qToBigEndian(value, movie.data() + at + 4 + after);
    return movie;
}

} // namespace

// The keyframe check of a trim read from an MP4's movie header, against
// what ffprobe lists of the same files.
class TrimKeyframesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_clips;

    QString clip(const QString& name, const QStringList& encode, int seconds = 6) {
        return makeClip(m_clips.path(), name, encode, seconds);
    }

private Q_SLOTS:
    void readsWhatFfprobeLists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("encode");
        QTest::addColumn<bool>("deep");
        // The ultrafast preset uses no B-frames, so pictures are shown in the order they are
        // decoded.
        const QStringList fast{u"-preset"_qs, u"ultrafast"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs};
        // The veryfast preset does use B-frames, so display times must be worked out from decoding
        // times plus offsets.
        const QStringList reordered{u"-preset"_qs, u"veryfast"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs};
        QTest::newRow("no reordering, 25 fps") << u"a.mp4"_qs << keyframed(u"25"_qs, 25, fast) << false;
        QTest::newRow("B-frames behind an edit, 30 fps") << u"b.mp4"_qs << keyframed(u"30"_qs, 30, reordered)
                                                         << false;
        // Fifteen frames at 30000/1001 last 0.5005 s, so keyframes fall between whole
        // milliseconds. Fast start moves the movie header ahead of the media data.
        QTest::newRow("NTSC rate, fast start")
            << u"c.mp4"_qs
            << keyframed(u"30000/1001"_qs, 15, reordered + QStringList{u"-movflags"_qs, u"+faststart"_qs})
            << false;
        QTest::newRow("10-bit") << u"d.mp4"_qs
                                << keyframed(u"24"_qs, 24, {u"-preset"_qs, u"ultrafast"_qs, u"-pix_fmt"_qs,
                                                            u"yuv420p10le"_qs})
                                << true;
        // The flag is not about sample depth alone: a PQ transfer sets it on 8-bit pictures too.
        QTest::newRow("PQ transfer on an 8-bit picture")
            << u"e.mp4"_qs << keyframed(u"25"_qs, 25, fast + QStringList{u"-color_trc"_qs, u"smpte2084"_qs})
            << true;
        QTest::newRow("BT.709 marked") << u"f.mp4"_qs
                                       << keyframed(u"25"_qs, 25,
                                                    fast + QStringList{u"-color_trc"_qs, u"bt709"_qs,
                                                                       u"-color_primaries"_qs, u"bt709"_qs,
                                                                       u"-colorspace"_qs, u"bt709"_qs})
                                       << false;
        // Scaling lists lie between the depth and the colour description.
        QTest::newRow("scaling lists before PQ")
            << u"g.mp4"_qs
            << keyframed(u"25"_qs, 25,
                         fast + QStringList{u"-x264-params"_qs, u"cqm=jvt"_qs, u"-color_trc"_qs, u"smpte2084"_qs})
            << true;
    }
    // On keyframes, a frame either side of one and between two, the reader
    // lists the keyframes ffprobe lists and the check decides alike.
    void readsWhatFfprobeLists() {
        QFETCH(QString, name);
        QFETCH(QStringList, encode);
        QFETCH(bool, deep);
        const QString path = clip(name, encode);
        // With a keyframe each second at 25 fps, 1040 and 1960 are one 40 ms frame after and
        // before one, 3017 is off the frame grid and 3999 is a millisecond short. At 5500 the
        // window runs past the end of the six-second clip.
        for (const qint64 startMs : {1000, 1040, 1960, 2000, 2500, 3017, 3999, 5500}) {
            const std::optional<TrimKeyframes> read = Mp4TrimKeyframes::read(path, startMs);
            QVERIFY2(read, qPrintable(u"at %1 ms"_qs.arg(startMs)));
            const Json probe = ffprobeJson(path, startMs);
            // Checked against the row's own value as well, since the two readers could agree on a
            // wrong one.
            QCOMPARE(read->isHighBitDepth, deep);
            QCOMPARE(*read, windowOf(probe, startMs));
            QCOMPARE(TrimSourceFacts::fromKeyframes(*read, startMs), TrimSourceFacts::fromProbe(probe, startMs));
        }
    }

    void leavesOtherFilesToFfprobe_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("encode");
        const QStringList fast{u"-preset"_qs, u"ultrafast"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs};
        QTest::newRow("matroska") << u"a.mkv"_qs << keyframed(u"25"_qs, 25, fast);
        // With these flags the opening movie header describes no samples; they are listed in the
        // fragments that follow.
        QTest::newRow("fragments") << u"b.mp4"_qs
                                   << keyframed(u"25"_qs, 25,
                                                fast + QStringList{u"-movflags"_qs, u"frag_keyframe+empty_moov"_qs});
        // The pictures may carry another transfer than their header names.
        QTest::newRow("BT.2020") << u"c.mp4"_qs
                                 << keyframed(u"25"_qs, 25,
                                              fast + QStringList{u"-color_primaries"_qs, u"bt2020"_qs,
                                                                 u"-color_trc"_qs, u"bt2020-10"_qs});
        QTest::newRow("a picture other than H.264")
            << u"d.mp4"_qs
            << QStringList{u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc2=size=320x240:rate=25"_qs, u"-c:v"_qs,
                           u"mpeg4"_qs};
        // The offset shifts the timestamps by a second, so the file does not begin at zero.
        QTest::newRow("a late start") << u"e.mp4"_qs
                                      << keyframed(u"25"_qs, 25, fast) +
                                             QStringList{u"-output_ts_offset"_qs, u"1"_qs};
    }
    void leavesOtherFilesToFfprobe() {
        QFETCH(QString, name);
        QFETCH(QStringList, encode);
        QVERIFY(!Mp4TrimKeyframes::read(clip(name, encode), 2000));
    }

    // Tables that claim more than the header holds or than a movie has, or
    // that leave the keyframes to the pictures, are declined.
    void declinesBrokenTables_data() {
        // Each row names a box, an offset into its payload and the 32-bit value to put there. In
        // stts, stss and ctts, offset 4 is the entry count and 8 the start of the first entry.
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<int>("after");
        QTest::addColumn<quint32>("value");
        QTest::newRow("decoding times past the box") << QByteArray("stts") << 4 << 0xFFFFFFFFu;
        QTest::newRow("four billion decoding times in one run") << QByteArray("stts") << 8 << 0xFFFFFFFFu;
        QTest::newRow("sync samples past the box") << QByteArray("stss") << 4 << 0xFFFFFFFFu;
        QTest::newRow("no sync samples") << QByteArray("stss") << 4 << 0u;
        // The first sync sample number becomes huge, so the second one is lower than it.
        QTest::newRow("sync samples out of order") << QByteArray("stss") << 8 << 0x7FFFFFFFu;
        QTest::newRow("display offsets past the box") << QByteArray("ctts") << 4 << 0xFFFFFFFFu;
        // Offset 6 in avcC is the 16-bit length of the first parameter set, which becomes 65535;
        // the other two bytes written fall on the set itself.
        QTest::newRow("a parameter set past the box") << QByteArray("avcC") << 6 << 0xFFFF0000u;
        // Offset 12 in a version 0 elst is the first edit's media time. All ones read as -1, which
        // marks an empty edit that delays the track.
        QTest::newRow("a delaying edit") << QByteArray("elst") << 12 << 0xFFFFFFFFu;
    }
    void declinesBrokenTables() {
        QFETCH(QByteArray, box);
        QFETCH(int, after);
        QFETCH(quint32, value);
        // B-frames are needed here: without them the file would have no ctts box for patched() to
        // find, and that aborts the run.
        const QString path = clip(u"whole.mp4"_qs, keyframed(u"30"_qs, 30, {u"-preset"_qs, u"veryfast"_qs}));
        const QByteArray movie = mp4MovieBoxes(path);
        // The untouched header must parse first, so that the refusal below can come only from the
        // patched field.
        QVERIFY(Mp4TrimKeyframes::parse(movie, 2000));
        QVERIFY(!Mp4TrimKeyframes::parse(patched(movie, box.constData(), after, value), 2000));
    }
};

KORVEL_TEST_CLASS(TrimKeyframesTest);

#include "tst_trim_keyframes.moc"
