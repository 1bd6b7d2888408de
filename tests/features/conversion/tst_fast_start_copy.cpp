/*
 * Runs real conversions with ffmpeg to check that a trimmed stream copy writes its movie header
 * into room reserved at the front of the output. One test covers the decision and the argument
 * change without running anything, one converts and inspects the result, and one forces the
 * reserved room to fail and expects a second copy. The clips are made once in initTestCase and
 * shared by the later tests, which build their own ConversionRunFixture for output and job log.
 * The order of top-level boxes in the written file is the evidence for where the header went.
 */
#include "conversion_run_fixture.h"
#include "features/conversion/domain/movie_header_room.h"
#include "support/test_registry.h"

#include <QTest>
#include <QtEndian>

using namespace korvel;
using namespace korvel::test;

namespace {

// The types of the file's top-level boxes, in order.
QList<QByteArray> topBoxes(const QString& path) {
    // Walks the file from box to box by size, without reading the contents. A file that cannot be
    // opened ends the whole test run through qFatal, because a helper that returns a value cannot
    // use QVERIFY.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QList<QByteArray> types;
    while (!file.atEnd()) {
        // A box starts with a 4-byte big-endian size followed by a 4-byte type.
        const QByteArray head = file.read(8);
        const quint32 size = qFromBigEndian<quint32>(head.constData());
        // The size includes these 8 bytes, so a smaller value cannot lead to the next box. The
        // format gives the sizes 0 and 1 special meanings, and such a box ends the walk here
        // without being listed.
        if (head.size() < 8 || size < 8)
            break;
        types << head.mid(4);
        // The header has already been read, so only the rest is skipped: for a box of 32 bytes at
        // offset 0 the position is 8 and moves to 8 + 32 - 8 = 32.
        file.seek(file.pos() + size - 8);
    }
    return types;
}

// Both streams are copied and a trim is set, which are the conditions for keeping room. The times
// are in milliseconds.
ConversionConfig keptCopy(const char* format, qint64 startMs, qint64 endMs) {
    return ConversionConfig::fromJsonString(
        u"{\"outputFormat\":\"%1\",\"videoCodec\":\"copy\",\"audioCodec\":\"copy\",\"trim\":{\"startMs\":%2,\"endMs\":%3}}"_qs
            .arg(QString::fromLatin1(format))
            .arg(startMs)
            .arg(endMs));
}

} // namespace

// A trim copied into a fast-start file writes its header into room kept at
// the output's start instead of moving the whole file behind it.
class FastStartCopyTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_clips;
    // Paths of the two clips inside m_clips, filled by initTestCase. The files last as long as
    // that directory object.
    QString m_source;
    QString m_tone;

private Q_SLOTS:
    void initTestCase() {
        // B-frames, a keyframe a second and the header after the media.
        m_source = makeClip(m_clips.path(), u"source.mp4"_qs,
                            testVideo(6) + testAudio(6) +
                                QStringList{u"-c:v"_qs, u"libx264"_qs, u"-preset"_qs, u"veryfast"_qs, u"-g"_qs,
                                            u"25"_qs, u"-c:a"_qs, u"aac"_qs},
                            6);
        // Guards the premise of the later tests: the source has its header at the end, so a header
        // found in front of an output was put there by the conversion.
        QCOMPARE(topBoxes(m_source).last(), QByteArray("moov"));
        m_tone = aacAudio(m_clips.path(), u"tone.m4a"_qs, 6);
    }

    void choosesTheCopiesThatKeepRoom_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("keeps");
        // The true rows are copies with a trim into mp4 or m4a. Each false row after them changes
        // one thing: the container, one encoded stream, a missing trim or extra arguments.
        QTest::newRow("mp4 copy") << u"{\"outputFormat\":\"mp4\",\"videoCodec\":\"copy\",\"audioCodec\":\"copy\",\"trim\":{\"startMs\":0,\"endMs\":900}}"_qs << true;
        QTest::newRow("m4a copy") << u"{\"outputFormat\":\"m4a\",\"audioCodec\":\"copy\",\"removeVideo\":true,\"trim\":{\"startMs\":0,\"endMs\":900}}"_qs << true;
        QTest::newRow("mkv copy") << u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"copy\",\"audioCodec\":\"copy\",\"trim\":{\"startMs\":0,\"endMs\":900}}"_qs << false;
        QTest::newRow("audio encoded") << u"{\"outputFormat\":\"mp4\",\"videoCodec\":\"copy\",\"audioCodec\":\"aac\",\"trim\":{\"startMs\":0,\"endMs\":900}}"_qs << false;
        QTest::newRow("video encoded") << u"{\"outputFormat\":\"mp4\",\"videoCodec\":\"h264\",\"audioCodec\":\"copy\",\"trim\":{\"startMs\":0,\"endMs\":900}}"_qs << false;
        QTest::newRow("no trim") << u"{\"outputFormat\":\"mp4\",\"videoCodec\":\"copy\",\"audioCodec\":\"copy\"}"_qs << false;
        QTest::newRow("a tool's own arguments") << u"{\"outputFormat\":\"mp4\",\"videoCodec\":\"copy\",\"audioCodec\":\"copy\",\"trim\":{\"startMs\":0,\"endMs\":900},\"extraArgs\":[\"-map\",\"0\"]}"_qs << false;
    }
    void choosesTheCopiesThatKeepRoom() {
        QFETCH(QString, json);
        QFETCH(bool, keeps);
        QCOMPARE(copiesTrimIntoFastStart(ConversionConfig::fromJsonString(json)), keeps);
        const QStringList args{u"-c"_qs, u"copy"_qs, u"-movflags"_qs, u"+faststart"_qs, u"/o.mp4"_qs};
        // The faststart flag is replaced, not joined, by the reserved size, and the output path
        // stays last, where ffmpeg expects it.
        QCOMPARE(withMovieHeaderRoom(args, 4096),
                 (QStringList{u"-c"_qs, u"copy"_qs, u"-moov_size"_qs, u"4096"_qs, u"/o.mp4"_qs}));
    }

    // The header lands in front, the media plays as long as kept, and the
    // job log shows the room.
    void writesTheHeaderIntoItsRoom_data() {
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<bool>("audioOnly");
        // The source has a keyframe each second, so the video rows start at 2000, 1000 and 0 ms,
        // where a copy can begin exactly. Sound has no such limit and may start at 1500.
        QTest::newRow("from a keyframe") << qint64(2000) << qint64(5000) << false;
        QTest::newRow("a short piece") << qint64(1000) << qint64(1400) << false;
        QTest::newRow("from the start") << qint64(0) << qint64(6000) << false;
        QTest::newRow("sound alone") << qint64(1500) << qint64(4500) << true;
    }
    void writesTheHeaderIntoItsRoom() {
        QFETCH(qint64, startMs);
        QFETCH(qint64, endMs);
        QFETCH(bool, audioOnly);
        ConversionRunFixture fixture;
        ConversionConfig config = keptCopy(audioOnly ? "m4a" : "mp4", startMs, endMs);
        // keptCopy asks for a video copy in either case, so the sound-only row has to drop the
        // video separately.
        config.removeVideo = audioOnly;
        const QString output = audioOnly ? u"kept.m4a"_qs : u"kept.mp4"_qs;
        const auto run = fixture.convert(fixture.job(config, audioOnly ? m_tone : m_source, output));
        QCOMPARE(run->ending(), u"completed"_qs);
        const QList<QByteArray> boxes = topBoxes(fixture.path(output));
        // The box named free directly behind the header is what remains of the reserved room. Its
        // presence tells this result from a file whose header was moved to the front afterwards.
        QCOMPARE(boxes.mid(0, 3), (QList<QByteArray>{"ftyp", "moov", "free"}));
        QVERIFY(boxes.contains("mdat"));
        // A copy ends on whole frames and audio packets, a little past the end.
        const double played = playedSeconds(fixture.path(output));
        // For 2000 to 5000 ms the wanted length is 3.0 seconds, and anything between 2.8 and 3.2
        // passes.
        QVERIFY2(std::abs(played - double(endMs - startMs) / 1000.0) < 0.2, qPrintable(QString::number(played)));
        // A missing log becomes an empty string, so the check fails cleanly instead of reading an
        // empty optional.
        QVERIFY(fixture.repository->getJobLog(u"job"_qs).value_or(QString()).contains(u"-moov_size"_qs));
    }

    // Should the room not suffice, the muxer fails: the copy runs again
    // with the header moved to the front as usual.
    void copiesAgainWhenTheRoomFails() {
        // Declared before the fixture, so it is destroyed after it and the script stays on disk as
        // long as the fixture may call it.
        QTemporaryDir tools;
        // The script fails just for calls that carry -moov_size and hands the rest to the
        // installed ffmpeg with the arguments untouched. The blanks around $* let the pattern
        // match the option as a whole word, even at either end.
        ConversionRunFixture fixture(standInFfmpeg(
            tools.path(), u"case \" $* \" in *\" -moov_size \"*) echo 'reserved_moov_size is too small' >&2; exit 1;; esac\n"
                          "exec '%1' \"$@\""_qs.arg(installedFfmpeg())));
        const auto run = fixture.convert(fixture.job(keptCopy("mp4", 2000, 5000), m_source, u"kept.mp4"_qs));
        QCOMPARE(run->ending(), u"completed"_qs);
        // The second attempt leaves out the reserved size and still has to deliver the header
        // ahead of the media.
        QCOMPARE(topBoxes(fixture.path(u"kept.mp4"_qs)).mid(0, 2), (QList<QByteArray>{"ftyp", "moov"}));
        QVERIFY(fixture.repository->getJobLog(u"job"_qs)
                    .value_or(QString())
                    .contains(u"[kvl] The room kept for the header did not suffice. Copying again."_qs));
    }
};

KORVEL_TEST_CLASS(FastStartCopyTest);

#include "tst_fast_start_copy.moc"
