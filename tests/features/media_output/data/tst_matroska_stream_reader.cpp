/*
 * Holds MatroskaStreamReader to ffprobe's answers on files made by ffmpeg, then feeds it input
 * that it has to decline. Accepted files are compared as copyFacts text, so a difference in one
 * field, in the order or in the number of streams fails. Declining means an empty result, tested
 * through read for files on disk and through parse for header bytes altered in memory. All clips
 * share one temporary folder, so two clips need different names to stand side by side.
 */
#include "features/media_output/data/matroska_stream_reader.h"
#include "features/media_output/data/media_header_reader.h"
#include "media_clips.h"
#include "stream_facts.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace korvel;
using namespace korvel::test;

class TestMatroskaStreamReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_clips;

private Q_SLOTS:
    // The reader names every stream as ffprobe does, for the files ffmpeg
    // writes with the codecs downloads bring.
    void readsTheStreamsFfprobeReports_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("encode");
        const QStringList vp9{QStringLiteral("-c:v"),      QStringLiteral("libvpx-vp9"),
                              QStringLiteral("-deadline"), QStringLiteral("realtime"),
                              QStringLiteral("-cpu-used"), QStringLiteral("8")};
        const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                               QStringLiteral("ultrafast")};
        // The codec options come after both inputs. Between them, ffmpeg would apply them to the
        // reading of the second input and not to the output.
        QTest::newRow("vp9 and opus in webm")
            << QStringLiteral("a.webm") << testVideo() + audioOf(QStringLiteral("libopus")) + vp9;
        QTest::newRow("opus alone in webm") << QStringLiteral("b.webm") << audioOf(QStringLiteral("libopus"));
        QTest::newRow("aac alone in mka") << QStringLiteral("c.mka") << audioOf(QStringLiteral("aac"));
        QTest::newRow("mpeg4 in mkv")
            << QStringLiteral("d.mkv")
            << testVideo() + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4")};
        // The flags are cleared on the video and three are set on the audio, so neither track can
        // pass on default values alone. The s:a:0 form addresses the first audio stream of the
        // output.
        QTest::newRow("h264, aac, a titled language and flags")
            << QStringLiteral("e.mkv")
            << testVideo() + audioOf(QStringLiteral("aac")) + h264 +
                   QStringList{QStringLiteral("-metadata:s:a:0"),  QStringLiteral("language=fra"),
                               QStringLiteral("-metadata:s:a:0"),  QStringLiteral("title=Commentaire"),
                               QStringLiteral("-disposition:v:0"), QStringLiteral("0"),
                               QStringLiteral("-disposition:a:0"), QStringLiteral("default+forced+comment")};
    }

    void readsTheStreamsFfprobeReports() {
        QFETCH(QString, name);
        QFETCH(QStringList, encode);
        const QString path = makeClip(m_clips.path(), name, encode);
        const std::optional<MediaOutputSource> read = MatroskaStreamReader::read(path);
        QVERIFY(read);
        QCOMPARE(read->formatName, QStringLiteral("matroska,webm"));
        QCOMPARE(copyFacts(read->streams), copyFacts(probedStreams(path)));
    }

    // Anything it does not fully understand is left to ffprobe.
    void leavesWhatItDoesNotKnowToFfprobe() {
        // An MP4 file is whole and playable but another container, so read has to decline it
        // without an error.
        const QString mp4 = h264Aac(m_clips.path());
        QVERIFY(!MatroskaStreamReader::read(mp4));
        const QString webm = vp9Video(m_clips.path());
        QByteArray header;
        {
            QFile file(webm);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Reads at most kMediaHeaderBytes; a shorter file simply gives fewer bytes.
            header = file.read(kMediaHeaderBytes);
        }
        // The unaltered header has to be accepted first, or the refusals below would prove nothing
        // about the alterations.
        QVERIFY(MatroskaStreamReader::parse(webm, header));
        // The tracks cut short, bytes that are no element, a document of another type.
        const qsizetype tracks = header.indexOf(QByteArray::fromHex("1654ae6b"));
        // These four bytes are the ID of Matroska's Tracks element. It cannot stand at 0, where
        // the file's own header is, and -1 would mean it was not found.
        QVERIFY(tracks > 0);
        // Keeps the four ID bytes and eight more, so the element has begun but its entries are
        // incomplete.
        QVERIFY(!MatroskaStreamReader::parse(webm, header.left(tracks + 12)));
        // Every cut of the header up to past its tracks is read within its bytes.
        for (qsizetype length = 0; length < std::min(header.size(), tracks + 512); ++length)
            MatroskaStreamReader::parse(webm, header.left(length));
        QVERIFY(!MatroskaStreamReader::parse(webm, QByteArray(64, '\0')));
        QByteArray other = header;
        // The replacement is as long as the original, so the element sizes in the header still
        // hold and the document type is what makes the reader decline.
        other.replace(QByteArrayLiteral("webm"), QByteArrayLiteral("wabm"));
        QVERIFY(!MatroskaStreamReader::parse(webm, other));
        // A file that cannot be opened gives the same empty result as one that is not understood.
        QVERIFY(!MatroskaStreamReader::read(QDir(m_clips.path()).filePath(QStringLiteral("missing.webm"))));
        // A cover attached to the file is a stream ffprobe lists: the reader declines.
        const QString cover = pngCover(m_clips.path());
        const QString covered = QDir(m_clips.path()).filePath(QStringLiteral("covered.mkv"));
        // Copies the streams and attaches the picture. The mimetype is needed because ffmpeg's
        // Matroska muxer refuses an attachment without one.
        runTool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                 QStringLiteral("error"), QStringLiteral("-i"), webm, QStringLiteral("-c"),
                 QStringLiteral("copy"), QStringLiteral("-attach"), cover, QStringLiteral("-metadata:s:t"),
                 QStringLiteral("mimetype=image/png"), covered});
        // The header of the source clip was accepted above, which leaves the attachment as the
        // reason to decline here.
        QVERIFY(!MatroskaStreamReader::read(covered));
    }
};

KORVEL_TEST_CLASS(TestMatroskaStreamReader);
#include "tst_matroska_stream_reader.moc"
