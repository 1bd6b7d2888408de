/*
 * Tests the rules for joining files: which lists can be joined, whether streams are copied or
 * encoded again, and how entries move. Nothing is read from disk; clip and sound make up the probe
 * results, one per file and in the same order, with an empty one for a failed probe. shape turns
 * the resulting configuration into one line, so a table row can state the whole outcome as text.
 */
#include "features/studio/domain/studio_merge.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

using Probes = QList<std::optional<MediaInfo>>;

namespace {

// A width of 0 leaves the size unset, as when a probe found none, and an empty audio name makes a
// silent clip.
std::optional<MediaInfo> clip(qint64 w, qint64 h, const QString& audio = "aac", const QString& video = "h264") {
    MediaInfo info;
    info.hasVideo = true;
    info.videoCodec = video;
    if (w > 0) {
        info.width = w;
        info.height = h;
    }
    info.hasAudio = !audio.isEmpty();
    if (info.hasAudio)
        info.audioCodec = audio;
    return info;
}

// Has no picture and no size, which is what sets it apart from a clip in the join rules.
std::optional<MediaInfo> sound(const QString& codec) {
    MediaInfo info;
    info.hasAudio = true;
    info.audioCodec = codec;
    return info;
}

// The configuration's shape in one line: format, codecs, size, switches.
QString shape(const ConversionConfig& c) {
    // An unset number prints as "-", so a missing bitrate can be told from a bitrate of 0.
    const auto opt = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    // The first four parts are always there and keep their places; the others follow when set. A
    // crossfaded pair reads "mp4 h264 aac 192 640x360 fade0.7".
    QStringList parts{toString(c.outputFormat), c.videoCodec ? toString(*c.videoCodec) : "-",
                      c.audioCodec ? toString(*c.audioCodec) : "-", opt(c.audioBitrate)};
    // The height is read without a check, so it must be set whenever the width is.
    if (c.customWidth)
        parts << QStringLiteral("%1x%2").arg(*c.customWidth).arg(*c.customHeight);
    if (c.removeAudio)
        parts << "noaudio";
    if (c.removeVideo)
        parts << "novideo";
    if (c.concatWithTransition)
        parts << "fade" + QString::number(c.transitionDuration.value_or(0));
    return parts.join(u' ');
}

} // namespace

// The merge list's edits, which lists can be joined, and how.
class StudioMergeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void configurations_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<Probes>("probes");
        QTest::addColumn<bool>("crossfade");
        QTest::addColumn<QString>("expected");
        // Equal codecs are copied as they are, so there is no bitrate to set.
        QTest::newRow("two mp3 of one codec") << QStringList{"a.mp3", "b.mp3"} << Probes{sound("mp3"), sound("mp3")}
                                              << false << "mp3 copy copy -";
        QTest::newRow("m4a then mp3") << QStringList{"a.m4a", "b.mp3"} << Probes{sound("aac"), sound("mp3")} << false
                                      << "m4a - aac 192 novideo";
        // AAC cannot go into flac: the re-encode writes m4a.
        QTest::newRow("flac then mp3") << QStringList{"a.flac", "b.mp3"} << Probes{sound("flac"), sound("mp3")} << false
                                       << "m4a - aac 192 novideo";
        // Without a probe the codecs cannot be shown to match, so the sound is encoded again.
        QTest::newRow("audio with a failed probe")
            << QStringList{"a.mp3", "b.mp3"} << Probes{sound("mp3"), std::nullopt} << false << "m4a - aac 192 novideo";
        // Containers may differ when the streams match; the result takes the first file's, here
        // mkv.
        QTest::newRow("equal clips") << QStringList{"a.mkv", "b.mp4"} << Probes{clip(640, 360), clip(640, 360)} << false
                                     << "mkv copy copy -";
        // A fade mixes frames of both clips, which copied streams cannot do, so even equal clips
        // are encoded again.
        QTest::newRow("equal clips crossfaded") << QStringList{"a.mkv", "b.mp4"} << Probes{clip(640, 360), clip(640, 360)}
                                                << true << "mp4 h264 aac 192 640x360 fade0.7";
        // The common picture sizes of h264 must be even, so 1279x719 becomes 1280x720. The smaller
        // second clip does not shrink it.
        QTest::newRow("odd and smaller sizes") << QStringList{"a.mp4", "b.mp4"} << Probes{clip(1279, 719), clip(640, 360)}
                                               << false << "mp4 h264 aac 192 1280x720";
        // With no size known, 1280x720 is the fallback.
        QTest::newRow("no sizes") << QStringList{"a.mp4", "b.mp4"} << Probes{clip(0, 0), clip(0, 0, "mp3")} << false
                                  << "mp4 h264 aac 192 1280x720";
        // One clip without sound makes the whole result silent, though the audio codec and bitrate
        // stay in the configuration.
        QTest::newRow("one silent clip") << QStringList{"a.mp4", "b.mp4", "c.mp4"}
                                         << Probes{clip(640, 360), clip(640, 360, ""), clip(640, 360)} << false
                                         << "mp4 h264 aac 192 640x360 noaudio";
        QTest::newRow("codecs differ") << QStringList{"a.mp4", "b.webm"}
                                       << Probes{clip(640, 360), clip(640, 360, "opus", "vp9")} << false
                                       << "mp4 h264 aac 192 640x360";
    }
    void configurations() {
        QFETCH(QStringList, files);
        QFETCH(Probes, probes);
        QFETCH(bool, crossfade);
        QFETCH(QString, expected);
        // The 0.7 s is passed in all rows and shows up just in the crossfaded one.
        const ConversionConfig config = StudioMerge::buildConfig({files, crossfade, 0.7}, probes);
        QCOMPARE(shape(config), expected);
        // The first file is the main input, so the list to append starts at the second: a, b, c
        // leaves b, c.
        QCOMPARE(*config.concatFiles, files.mid(1));
    }

    void whichListsJoin() {
        QVERIFY(StudioMerge::isAudio({"a.MP3", "b.flac"}));
        // An .aiff names no output format: the list is not sound alone, and
        // without a picture it cannot be joined.
        QVERIFY(!StudioMerge::isAudio({"a.aiff", "b.mp3"}));
        QVERIFY(!StudioMerge::canJoin({"a.aiff", "b.mp3"}, {sound("pcm_s16be"), sound("mp3")}));
        // An empty list does not count as sound, although no file in it says otherwise.
        QVERIFY(!StudioMerge::isAudio({}));
        // A picture and a sound file cannot be mixed in one list.
        QVERIFY(!StudioMerge::canJoin({"a.mp4", "b.mp3"}, {clip(640, 360), sound("mp3")}));
        // A failed probe blocks a video list but not a sound list, which can simply be encoded
        // again.
        QVERIFY(!StudioMerge::canJoin({"a.mp4", "b.mp4"}, {clip(640, 360), std::nullopt}));
        QVERIFY(StudioMerge::canJoin({"a.mp3", "b.mp3"}, {sound("mp3"), std::nullopt}));
        QCOMPARE(StudioMerge::kindIcon("x.WAV"), u"audiotrack"_qs);
        QCOMPARE(StudioMerge::kindIcon("x.gif"), u"image"_qs);
        QCOMPARE(StudioMerge::kindIcon("x.mkv"), u"movie"_qs);
    }

    // The arguments are the list, an index and a step. Index 2 with step -1 swaps "c" with "b"; a
    // step past either end, or an index outside the list such as 7, gives the list back unchanged.
    void movesStayInsideTheList() {
        const QStringList files{"a", "b", "c"};
        QCOMPARE(StudioMerge::moved(files, 2, -1), (QStringList{"a", "c", "b"}));
        QCOMPARE(StudioMerge::moved(files, 0, 1), (QStringList{"b", "a", "c"}));
        QCOMPARE(StudioMerge::moved(files, 0, -1), files);
        QCOMPARE(StudioMerge::moved(files, 2, 1), files);
        QCOMPARE(StudioMerge::moved(files, 7, -1), files);
    }
};

KORVEL_TEST_CLASS(StudioMergeTest);
#include "tst_studio_merge.moc"
