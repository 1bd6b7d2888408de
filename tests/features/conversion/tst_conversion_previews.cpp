/*
 * Checks two questions asked about an input, its still image and its media facts, using real clips
 * and the installed ffmpeg. For stills, ffmpeg is wrapped in a shell script that logs when a run
 * begins and ends. The tests read that log back, because the returned path alone can't tell
 * whether a still was made, shared or taken from the cache. The script has to exist before the
 * fixture is built, as the fixture is constructed with it.
 */
#include "conversion_run_fixture.h"
#include "features/conversion/data/probe_media_use_case.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QImage>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// An ffmpeg that notes each run's start and end in `runs.log`, then does
// what `body` says ("$FFMPEG" is the installed one).
QString notingFfmpeg(const QString& folder, const QString& body) {
    const QString log = QDir(folder).filePath(u"runs.log"_qs);
    // The parentheses run the body in a subshell, so an "exit 1" there ends only the subshell. The
    // end line is still logged and the body's status is still passed on.
    return standInFfmpeg(
        folder, u"FFMPEG='%1'\necho \"start $*\" >> '%2'\n(%3)\nrc=$?\necho end >> '%2'\nexit $rc"_qs.arg(
                    installedFfmpeg(), log, body));
}

// No log means ffmpeg was not started, so that reads as an empty list. Dropping empty parts
// removes the piece after the last newline, which would upset the index checks made on the lines.
QStringList runsOf(const QString& folder) {
    QFile log(QDir(folder).filePath(u"runs.log"_qs));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int startsIn(const QStringList& runs) {
    return int(
        std::count_if(runs.begin(), runs.end(), [](const QString& l) { return l.startsWith(u"start"_qs); }));
}

} // namespace

// What the studio screens ask of the engine about an input: its stills and its facts.
class ConversionPreviewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stillsAreSharedCachedAndMadeOneAtATime() {
        QTemporaryDir tools;
        ConversionRunFixture fixture(notingFfmpeg(tools.path(), u"\"$FFMPEG\" \"$@\""_qs));
        const QString a = h264Aac(fixture.dir.path(), u"a.mp4"_qs);
        const QString b = h264Aac(fixture.dir.path(), u"b.mp4"_qs);
        const QString c = h264Aac(fixture.dir.path(), u"c.mp4"_qs);
        auto& repository = *fixture.repository;
        // All four stills are requested before the first wait, so a later request can meet an
        // earlier one that is unfinished. Waiting on them in turn would only test the cache.
        auto first = repository.getOrExtractInputThumbnail(a);
        auto again = repository.getOrExtractInputThumbnail(a);
        auto second = repository.getOrExtractInputThumbnail(b);
        auto third = repository.getOrExtractInputThumbnail(c);
        const auto stillA = waitTask(std::move(first));
        QVERIFY(stillA);
        QCOMPARE(waitTask(std::move(again)), stillA);
        const auto stillB = waitTask(std::move(second));
        const auto stillC = waitTask(std::move(third));
        QVERIFY(stillB && stillC && *stillB != *stillA && *stillC != *stillB);
        QVERIFY(stillA->endsWith(u".jpg"_qs));
        QCOMPARE(QImage(*stillA).width(), 160);
        QCOMPARE(QImage(*stillA).height(), 120);

        // Three separate runs log start, end, start, end, start, end, so starts sit at the even
        // indexes. Two overlapping runs would put two starts side by side and break the pattern.
        const QStringList runs = runsOf(tools.path());
        QCOMPARE(startsIn(runs), 3);
        for (int i = 0; i < runs.size(); ++i)
            QCOMPARE(runs[i].startsWith(u"start"_qs), i % 2 == 0);

        QCOMPARE(waitTask(repository.getOrExtractInputThumbnail(a)), stillA);
        QCOMPARE(startsIn(runsOf(tools.path())), 3);

        // Only the modification time changes, by 60 s. That alone must give a new still under
        // another path, at the cost of a fourth run.
        QFile touched(a);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(
            touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        touched.close();
        const auto newer = waitTask(repository.getOrExtractInputThumbnail(a));
        QVERIFY(newer && *newer != *stillA && QFileInfo(*newer).isFile());
        QCOMPARE(startsIn(runsOf(tools.path())), 4);

        // A missing input yields no still and must not cost a run, so the count stays at 4.
        QCOMPARE(waitTask(repository.getOrExtractInputThumbnail(fixture.path(u"gone.mp4"_qs))), std::nullopt);
        QCOMPARE(startsIn(runsOf(tools.path())), 4);
    }

    void stillAttempts_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("runs");
        // The space after "-ss 1 " keeps the pattern from matching a longer number such as 10.
        QTest::newRow("first second fails, start works")
            << u"case \"$*\" in *\"-ss 1 \"*) exit 1;; esac; \"$FFMPEG\" \"$@\""_qs << true << 2;
        // Exit code 0 without a file counts as a failed attempt too, so the second position is
        // still tried.
        QTest::newRow("first second writes nothing, start works")
            << u"case \"$*\" in *\"-ss 1 \"*) exit 0;; esac; \"$FFMPEG\" \"$@\""_qs << true << 2;
        QTest::newRow("clean exits, nothing written") << u"exit 0"_qs << false << 2;
        QTest::newRow("both fail") << u"exit 1"_qs << false << 2;
    }
    void stillAttempts() {
        QFETCH(QString, body);
        QFETCH(bool, written);
        QFETCH(int, runs);
        QTemporaryDir tools;
        ConversionRunFixture fixture(notingFfmpeg(tools.path(), body));
        const auto still =
            waitTask(fixture.repository->getOrExtractInputThumbnail(h264Aac(fixture.dir.path())));
        QCOMPARE(bool(still), written);
        const QStringList log = runsOf(tools.path());
        QCOMPARE(startsIn(log), runs);
        // Two starts and a final end mean at least three lines, so index 2, the second run's
        // start, can be read below.
        QCOMPARE(log.last(), u"end"_qs);
        if (runs == 2)
            QVERIFY(log[2].contains(u"-ss 0 "_qs));
    }

    void probeComesBackAsAResult() {
        ConversionRunFixture fixture;
        ProbeMediaUseCase probe(fixture.repository);
        const Result<MediaInfo> found = waitTask(probe.call(h264Aac(fixture.dir.path())));
        QVERIFY(found.isSuccess());
        // An absent duration becomes 0 and fails the range check, which allows 100 ms either side
        // of 2 s.
        const qint64 ms = found.dataOrThrow().duration.value_or(std::chrono::milliseconds(0)).count();
        QVERIFY2(ms > 1900 && ms < 2100, qPrintable(QString::number(ms)));
        const Result<MediaInfo> missing = waitTask(probe.call(fixture.path(u"gone.mp4"_qs)));
        QVERIFY(missing.isFailure());
        QVERIFY2(errorText(missing.exceptionOrNull()).contains(u"Failed to probe file"_qs),
                 qPrintable(errorText(missing.exceptionOrNull())));
    }
};

KORVEL_TEST_CLASS(ConversionPreviewsTest);
#include "tst_conversion_previews.moc"
