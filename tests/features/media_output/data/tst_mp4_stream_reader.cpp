/*
 * Checks a reader that takes stream facts straight from an MP4 or M4A header against what ffprobe
 * reports for the same file. Clips are made in a temporary directory and then read by the MP4
 * reader itself or through the media header functions above it; some are first altered byte by
 * byte. Files in the reader's range must match ffprobe in streams, brands, sample counts, rates
 * and length. For the others an empty result is the right answer, because ffprobe can then be
 * asked instead. Between these lie files whose streams are told while the start time is left
 * unset.
 */
#include "features/media_output/data/media_header_reader.h"
#include "features/media_output/data/mp4_stream_reader.h"
#include "media_clips.h"
#include "stream_facts.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace korvel;
using namespace korvel::test;

namespace {

// These are output options, so callers append them after the arguments that name the inputs.
QStringList h264() {
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("ultrafast")};
}

// A helper that returns a value can't use QVERIFY, which returns from a void function, so a failed
// open ends the whole run through qFatal.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Helpers stay outside the slots section so that they aren't run as tests. The
// directory in m_clips is shared by all of them and is removed with the object.
class TestMp4StreamReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_clips;

    // Clips share one directory, so each case needs a file name of its own. A length other than
    // the default has to be given twice, here and to the test picture's arguments, as the 8 and 20
    // second clips do.
    QString clip(const QString& name, const QStringList& encode, int seconds = 2) {
        return makeClip(m_clips.path(), name, encode, seconds);
    }

private Q_SLOTS:
    // The reader names every stream as ffprobe does, for the files ffmpeg
    // writes with the codecs downloads bring.
    void readsTheStreamsFfprobeReports_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("encode");
        // This becomes input 2, after the test picture as 0 and the first sound as 1. Left to
        // itself ffmpeg keeps a single audio stream, so the maps name all three. Their order makes
        // this sound the output's a:1, which the language, title and disposition options address.
        const QStringList secondAudio{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=frequency=220:sample_rate=44100:duration=2")};
        const QStringList maps{QStringLiteral("-map"), QStringLiteral("0:v"),  QStringLiteral("-map"),
                               QStringLiteral("1:a"),  QStringLiteral("-map"), QStringLiteral("2:a")};
        QTest::newRow("h264 and aac in mp4")
            << QStringLiteral("a.mp4") << testVideo() + audioOf(QStringLiteral("aac")) + h264();
        QTest::newRow("aac alone in m4a") << QStringLiteral("b.m4a") << audioOf(QStringLiteral("aac"));
        QTest::newRow("a second audio track with a language, a title and flags")
            << QStringLiteral("c.mp4")
            << testVideo() + testAudio() + secondAudio + maps + h264() +
                   QStringList{QStringLiteral("-c:a"),
                               QStringLiteral("aac"),
                               QStringLiteral("-metadata:s:a:1"),
                               QStringLiteral("language=fra"),
                               QStringLiteral("-metadata:s:a:1"),
                               QStringLiteral("title=Commentaire"),
                               QStringLiteral("-disposition:a:1"),
                               QStringLiteral("default")};
        // ffmpeg tags HEVC in MP4 as hev1 unless told otherwise; the explicit tag gives the sample
        // entry the hvc1 name.
        QTest::newRow("hevc and opus in mp4")
            << QStringLiteral("d.mp4")
            << testVideo() + audioOf(QStringLiteral("libopus")) +
                   QStringList{QStringLiteral("-c:v"),         QStringLiteral("libx265"),
                               QStringLiteral("-preset"),      QStringLiteral("ultrafast"),
                               QStringLiteral("-x265-params"), QStringLiteral("log-level=none"),
                               QStringLiteral("-tag:v"),       QStringLiteral("hvc1")};
        // The strictness option admits FLAC in MP4 where ffmpeg counts that pairing as
        // experimental.
        QTest::newRow("vp9 and flac in mp4")
            << QStringLiteral("e.mp4")
            << testVideo() + audioOf(QStringLiteral("flac")) +
                   QStringList{QStringLiteral("-strict"), QStringLiteral("-2")} +
                   QStringList{QStringLiteral("-c:v"),      QStringLiteral("libvpx-vp9"),
                               QStringLiteral("-deadline"), QStringLiteral("realtime"),
                               QStringLiteral("-cpu-used"), QStringLiteral("8")};
        QTest::newRow("ac3 in m4a") << QStringLiteral("f.m4a") << audioOf(QStringLiteral("ac3"));
        QTest::newRow("5.1 eac3 in mp4") << QStringLiteral("g.mp4")
                                         << testAudio(2, QStringLiteral("5.1")) +
                                                QStringList{QStringLiteral("-c:a"), QStringLiteral("eac3")};
        QTest::newRow("moved to the front")
            << QStringLiteral("i.mp4")
            << testVideo() + audioOf(QStringLiteral("aac")) + h264() +
                   QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart")};
        // The ultrafast preset turns B-frames off, so this row uses another preset and asks for
        // two. ffmpeg's edit list then cancels the delay of the first picture, which is why the
        // start is still expected to be 0.
        QTest::newRow("pictures shown out of decoding order")
            << QStringLiteral("j.mp4")
            << testVideo() + audioOf(QStringLiteral("aac")) +
                   QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                               QStringLiteral("fast"), QStringLiteral("-bf"),     QStringLiteral("2")};
    }

    void readsTheStreamsFfprobeReports() {
        QFETCH(QString, name);
        QFETCH(QStringList, encode);
        const QString path = clip(name, encode);
        const std::optional<MediaOutputSource> read = readMediaHeader(path);
        // QVERIFY leaves the test on failure, so the dereferences below are reached only with a
        // value.
        QVERIFY(read);
        QCOMPARE(copyFacts(read->streams), copyFacts(probedStreams(path)));
        const MediaOutputSource probed =
            MediaOutputSource::fromFfprobeJson(path, Json::parse(probeJson(path).toStdString()));
        QCOMPARE(read->formatName, probed.formatName);
        QCOMPARE(read->majorBrand, probed.majorBrand);
        // What a copy's check reads: each stream's sample count, a picture's
        // average rate, the file's length and start.
        QCOMPARE(read->streams.size(), probed.streams.size());
        for (qsizetype i = 0; i < read->streams.size(); ++i) {
            const MediaOutputStream& mine = read->streams[i];
            const MediaOutputStream& theirs = probed.streams[i];
            QCOMPARE(mine.frameCount, theirs.frameCount);
            // Both sides must have a rate or both lack one; this also guards the dereference of
            // the second rate below. Rates are then compared as fractions in floating point, so 25
            // against 25.0005 passes and 25 against 25.002 doesn't.
            QCOMPARE(bool(mine.averageFrameRate), bool(theirs.averageFrameRate));
            if (mine.averageFrameRate)
                QVERIFY(qAbs(*mine.averageFrameRate - *theirs.averageFrameRate) < 1e-3);
        }
        QVERIFY(read->duration && probed.duration);
        // Lengths may differ by less than a hundredth of a second: 2.000 against 2.009 passes,
        // 2.000 against 2.020 fails and prints both.
        QVERIFY2(qAbs(*read->duration - *probed.duration) < 0.01,
                 qPrintable(QStringLiteral("%1 against %2").arg(*read->duration).arg(*probed.duration)));
        // An unset start would fail here too, since an empty optional never equals one holding
        // 0.0. The reader must say exactly zero, while ffprobe's own figure is given a millisecond
        // of room.
        QCOMPARE(read->startTime, std::optional<double>(0.0));
        QVERIFY(probed.startTime && qAbs(*probed.startTime) < 1e-3);
        QVERIFY(headerTellsCopyCheck(*read));
    }

    // A track that starts late, or whose first picture is shown after its
    // first decoded one without an edit list to say so, leaves the file's
    // start untold: what ffprobe reports then takes more than the tables.
    void leavesALateStartUntold_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("a delayed track") << QStringLiteral("delay");
        QTest::newRow("reordered pictures without an edit list") << QStringLiteral("reorder");
    }

    void leavesALateStartUntold() {
        QFETCH(QString, edit);
        // The second row writes B-frames but forbids the edit list, so nothing in the file cancels
        // the first picture's delay.
        const QString path =
            edit == QStringLiteral("delay")
                ? delayedAudio()
                : clip(QStringLiteral("reordered.mp4"),
                       testVideo() + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                 QStringLiteral("-bf"), QStringLiteral("2"),
                                                 QStringLiteral("-use_editlist"), QStringLiteral("0")});
        const std::optional<MediaOutputSource> read = Mp4StreamReader::read(path);
        QVERIFY(read);
        // The streams are still told in full; only the start is withheld, and that alone makes the
        // copy check refuse the header.
        QCOMPARE(copyFacts(read->streams), copyFacts(probedStreams(path)));
        QVERIFY(!read->startTime);
        QVERIFY(!headerTellsCopyCheck(*read));
        const MediaOutputSource probed =
            MediaOutputSource::fromFfprobeJson(path, Json::parse(probeJson(path).toStdString()));
        // Shows that the unset start stands for a real delay: ffprobe finds one above 0.01 s, so
        // answering zero would have been wrong.
        QVERIFY(probed.startTime && *probed.startTime > 0.01);
    }

    // Anything it does not fully understand is left to ffprobe.
    void leavesWhatItDoesNotKnowToFfprobe_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("encode");
        QTest::addColumn<int>("seconds");
        // Lossless coding makes the media large, and ffmpeg writes the movie header after it by
        // default, which puts the header out of reach of a read from the front.
        QTest::newRow("the header after more media than is read")
            << QStringLiteral("late.mp4")
            << testVideo(8) + h264() + QStringList{QStringLiteral("-qp"), QStringLiteral("0")} << 8;
        // With these flags the movie header comes first but lists no samples; their tables are
        // spread over the fragments.
        QTest::newRow("fragments") << QStringLiteral("fragmented.mp4")
                                   << testVideo() + h264() +
                                          QStringList{QStringLiteral("-movflags"),
                                                      QStringLiteral("frag_keyframe+empty_moov")}
                                   << 2;
        QTest::newRow("mp3, whose entry's channels are not its frames'")
            << QStringLiteral("mp3.mp4")
            << testAudio() + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                         QStringLiteral("-ac"), QStringLiteral("1")}
            << 2;
        // The chapter file is input 0 and the sound input 1, hence the two map numbers. CHAPTERS
        // is a placeholder that the test body swaps for a path.
        QTest::newRow("chapters") << QStringLiteral("chapters.m4a")
                                  << QStringList{QStringLiteral("-f"), QStringLiteral("ffmetadata"),
                                                 QStringLiteral("-i"), QStringLiteral("CHAPTERS")} +
                                         audioOf(QStringLiteral("aac")) +
                                         QStringList{QStringLiteral("-map"), QStringLiteral("1"),
                                                     QStringLiteral("-map_chapters"), QStringLiteral("0")}
                                  << 2;
        QTest::newRow("a subtitle track")
            << QStringLiteral("subtitled.mp4")
            << testVideo() + QStringList{QStringLiteral("-i"), QStringLiteral("SUBTITLES")} + h264() +
                   QStringList{QStringLiteral("-c:s"), QStringLiteral("mov_text")}
            << 2;
    }

    void leavesWhatItDoesNotKnowToFfprobe() {
        QFETCH(QString, name);
        QFETCH(QStringList, encode);
        QFETCH(int, seconds);
        // The placeholders are filled in here, on the fetched copy of the row, and both files must
        // exist before ffmpeg runs. Matching is case-sensitive, so the option -map_chapters is
        // left alone, and rows without a placeholder pass through unchanged.
        const QString metadata = QDir(m_clips.path()).filePath(QStringLiteral("chapters.txt"));
        const QString subtitles = QDir(m_clips.path()).filePath(QStringLiteral("lines.srt"));
        // With a time base of 1/1000, END=1000 closes the chapter at one second, inside the
        // two-second clip.
        writeText(metadata, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n");
        writeText(subtitles, "1\n00:00:00,000 --> 00:00:01,000\nHello\n");
        encode.replaceInStrings(QStringLiteral("CHAPTERS"), metadata);
        encode.replaceInStrings(QStringLiteral("SUBTITLES"), subtitles);
        const QString path = clip(name, encode, seconds);
        // Both entry points must decline: the general one may not answer from some other header
        // reader.
        QVERIFY(!Mp4StreamReader::read(path));
        QVERIFY(!readMediaHeader(path));
    }

    // A picture the track header turns is left to ffprobe.
    void leavesATurnedPictureToFfprobe() {
        const QString plain = clip(QStringLiteral("upright.mp4"), testVideo() + h264());
        QByteArray bytes = bytesOf(plain);
        const QByteArray identity =
            QByteArray::fromHex("000100000000000000000000000000000001000000000000000000000000000040000000");
        const QByteArray quarterTurn =
            QByteArray::fromHex("0000000000010000000000000000000000000000ffff0000000000000000000040000000");
        // One match belongs to the movie header and one to the header of the only track. Any other
        // count would mean that the bytes also occur elsewhere and the patch could hit the wrong
        // place. The movie header comes before the tracks, so the last match is the track's.
        QCOMPARE(bytes.count(identity), 2);
        bytes.replace(bytes.lastIndexOf(identity), identity.size(), quarterTurn);
        const QString turned = QDir(m_clips.path()).filePath(QStringLiteral("turned.mp4"));
        writeText(turned, bytes);
        // Confirms that ffprobe sees the patched file as turned, so the refusal below is tested on
        // a picture that really has a rotation.
        QVERIFY(probedStreams(turned).value(0).rotation != 0);
        QVERIFY(!Mp4StreamReader::read(turned));
    }

    // A cover in an M4A is a stream ffprobe lists: the reader declines.
    void leavesCoverArtToFfprobe() {
        const QString audio = clip(QStringLiteral("plain.m4a"), audioOf(QStringLiteral("aac")));
        const QString covered = QDir(m_clips.path()).filePath(QStringLiteral("covered.m4a"));
        runTool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                 QStringLiteral("error"), QStringLiteral("-i"), audio, QStringLiteral("-i"),
                 pngCover(m_clips.path()), QStringLiteral("-map"), QStringLiteral("0"),
                 QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("copy"),
                 QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"), covered});
        // The refusal means something only if the cover did become a second stream.
        QCOMPARE(probedStreams(covered).size(), 2);
        QVERIFY(!Mp4StreamReader::read(covered));
    }

    // Cut short anywhere, junk, or another container: declined, never read past the bytes at hand.
    void declinesBrokenHeaders() {
        const QString mp4 = h264Aac(m_clips.path());
        const QByteArray header = bytesOf(mp4);
        QVERIFY(Mp4StreamReader::parse(mp4, header));
        // A box starts with a four-byte big-endian size followed by its four-byte type, so the box
        // begins four bytes before its name. A failed search gives -1 - 4 = -5, which the next
        // check catches.
        const qsizetype moov = header.indexOf("moov") - 4;
        QVERIFY(moov > 0);
        // The size counts the box's own header, so the sum is one past its last byte. A box at
        // 5000 with size 1200 ends at 6200, and the loop tries lengths 0 to 6199, each of which
        // cuts the movie header short.
        const qsizetype moovEnd = moov + qsizetype(qFromBigEndian<quint32>(header.constData() + moov));
        for (qsizetype length = 0; length < moovEnd; ++length)
            QVERIFY2(!Mp4StreamReader::parse(mp4, header.left(length)), qPrintable(QString::number(length)));
        QVERIFY(!Mp4StreamReader::parse(mp4, QByteArray(4096, '\xff')));
        // Damage starts after the movie box's own size and type, so the box is still found and its
        // contents get walked. As 97 leaves 1 when divided by 4, successive hits fall on offsets
        // 0, 1, 2 and 3 of a four-byte field. The result is ignored because the damage may or may
        // not matter to the reader; the call only has to return.
        QByteArray junk = header;
        for (qsizetype at = moov + 8; at < moovEnd; at += 97)
            junk[at] = char(junk[at] ^ 0x5A);
        Mp4StreamReader::parse(mp4, junk);
        QByteArray unknownCodec = header;
        // The new name has the same length, so every box size still holds and only the codec is
        // unknown.
        unknownCodec.replace(QByteArrayLiteral("avc1"), QByteArrayLiteral("xyz1"));
        QVERIFY(!Mp4StreamReader::parse(mp4, unknownCodec));
        QVERIFY(!Mp4StreamReader::read(QDir(m_clips.path()).filePath(QStringLiteral("missing.mp4"))));
        // The same file is refused by the MP4 reader and accepted by the general one, which shows
        // that the refusal concerns the container and not the file.
        QVERIFY(!Mp4StreamReader::read(vp9Video(m_clips.path())));
        QVERIFY(readMediaHeader(vp9Video(m_clips.path())));
    }

    // A movie header after the media, or longer than the file's start, is
    // read whole from wherever it lies; one broken off, or behind a box of
    // another kind, is not.
    void readsTheMovieHeaderWhereverItLies() {
        // Twenty seconds at 2 Mbit/s come to roughly 5 MB of picture, with the movie header behind
        // it.
        const QString atEnd = clip(QStringLiteral("at_end.mp4"),
                                   testVideo(20) + audioOf(QStringLiteral("aac")) + h264() +
                                       QStringList{QStringLiteral("-b:v"), QStringLiteral("2M")},
                                   20);
        // Without this the next check would prove nothing, as a file that fits in the first read
        // has its header within reach.
        QVERIFY(QFileInfo(atEnd).size() > kMediaHeaderBytes);
        QVERIFY(!readMediaHeader(atEnd));
        const std::optional<MediaOutputSource> whole = readWholeMediaHeader(atEnd);
        QVERIFY(whole);
        QCOMPARE(copyFacts(whole->streams), copyFacts(probedStreams(atEnd)));
        QCOMPARE(whole->startTime, std::optional<double>(0.0));
        // Reading the whole header must also serve a short MP4 and a file of another container.
        QVERIFY(readWholeMediaHeader(h264Aac(m_clips.path())));
        QVERIFY(readWholeMediaHeader(vp9Video(m_clips.path())));

        const QByteArray bytes = bytesOf(atEnd);
        // Searches from the end, because the media ahead of the header could hold the same four
        // letters by chance.
        const qsizetype moov = bytes.lastIndexOf("moov") - 4;
        const QString broken = QDir(m_clips.path()).filePath(QStringLiteral("broken.mp4"));
        // Keeps the box's 8 header bytes and 92 more, while its size field still promises the full
        // length.
        writeText(broken, bytes.left(moov + 100));
        QVERIFY(mp4MovieBoxes(broken).isEmpty());
        QByteArray unknown = bytes;
        // Only the type changes, so the box's size would still lead to the movie header. The walk
        // must stop at the unknown type rather than step over it.
        unknown.replace(bytes.indexOf("mdat"), 4, "junk");
        const QString behind = QDir(m_clips.path()).filePath(QStringLiteral("behind.mp4"));
        writeText(behind, unknown);
        QVERIFY(mp4MovieBoxes(behind).isEmpty());
        QVERIFY(!readWholeMediaHeader(behind));
    }

private:
    // An M4A whose audio starts a second in: an empty edit before its media.
    QString delayedAudio() {
        // The offset option applies to the input that follows it, so it has to stand before -i.
        // Copying the stream keeps the samples and changes only their timing.
        const QString audio = clip(QStringLiteral("prompt.m4a"), audioOf(QStringLiteral("aac")));
        const QString delayed = QDir(m_clips.path()).filePath(QStringLiteral("delayed.m4a"));
        runTool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                 QStringLiteral("error"), QStringLiteral("-itsoffset"), QStringLiteral("1"),
                 QStringLiteral("-i"), audio, QStringLiteral("-c"), QStringLiteral("copy"), delayed});
        return delayed;
    }

    // Also writes patched media, so the file is opened without text mode, which would translate
    // line endings on some platforms. A short write counts as failure, and the file is closed on
    // return, before another program reads it.
    static void writeText(const QString& path, const QByteArray& text) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after the
// definition, which the last include does.
KORVEL_TEST_CLASS(TestMp4StreamReader);
#include "tst_mp4_stream_reader.moc"
