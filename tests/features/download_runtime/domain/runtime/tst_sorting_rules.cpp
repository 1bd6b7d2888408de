/*
 * Exercises a service that picks a sorting rule for a download, expands its rename template and
 * moves the file. The matching and renaming cases work on entities built in memory, while the move
 * cases use real files in temporary directories and run the coroutine to its end through waitTask.
 * Two helpers supply a baseline rule and download, and a test then changes the fields it is about.
 * In the move cases applyRule answers with the path the file now has, which is the old path when
 * nothing could be moved.
 */
#include "features/download_runtime/domain/runtime/sorting_rule_service.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::waitTask;

namespace {

// The condition stays at its default, which restricts nothing, so a rule built here fits a
// download until a test narrows it.
SortingRule rule(QString name, qint64 order, QString folder, QString renameTemplate = {}, bool enabled = true)
{
    SortingRule r;
    r.name = std::move(name);
    r.order = order;
    r.destFolder = std::move(folder);
    r.renameTemplate = std::move(renameTemplate);
    r.isEnabled = enabled;
    return r;
}

DownloadEntity download(const QString& folder, const QString& filename)
{
    DownloadEntity d;
    d.savePath = folder;
    d.filename = filename;
    d.platform = QStringLiteral("YouTube");
    d.url = QStringLiteral(" https://www.youtube.com/watch?v=1 ");
    return d;
}

// WriteOnly truncates an existing file, and the local QFile flushes and closes on return, so the
// bytes are on disk before a rule is applied. QVERIFY leaves only this helper: a failed open is
// recorded, but the calling test runs on.
void touch(const QString& path, const QByteArray& bytes = "data")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class SortingRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosesTheFirstApplicableRule()
    {
        SortingRuleService service;
        auto d = download("/x", "a.MP4");
        // The list is deliberately not sorted by order. The two rules with order 0 drop out, one
        // disabled and one with a blank folder and a blank template, so it has nothing to do. Of
        // the rest, order 1 beats order 5, and the tie between "first" and "second" goes to the
        // earlier list position.
        QList<SortingRule> rules{rule("disabled", 0, "/d", {}, false), rule("no action", 0, "  ", " "),
                                 rule("later", 5, "/l"), rule("first", 1, "/f"), rule("second", 1, "/s")};
        // Indexes 3 and 4 are "first" and "second". Both conditions fit a.MP4 from YouTube only
        // when case is ignored.
        rules[3].condition.fileExtension = "mp4";
        rules[4].condition.platform = "youtube";
        QCOMPARE(service.findMatchingRule(d, rules)->name, "first");
        // The url has no "vimeo" in it, so "first" falls out and the other rule with order 1 is
        // next, still ahead of "later".
        rules[3].condition.urlContains = "vimeo";
        QCOMPARE(service.findMatchingRule(d, rules)->name, "second");
        QVERIFY(!service.findMatchingRule(d, {rule("off", 0, "/o", {}, false)}));
    }

    void matches_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("urlContains");
        QTest::addColumn<QString>("sourceUrl");
        QTest::addColumn<bool>("matches");
        QTest::newRow("no condition matches all") << "" << "" << "" << "" << true;
        QTest::newRow("platform ignores case") << "youtube" << "" << "" << "" << true;
        QTest::newRow("other platform") << "vimeo" << "" << "" << "" << false;
        QTest::newRow("extension ignores case") << "" << "mp4" << "" << "" << true;
        // The file is a.MP4, so the suffix compared is mp4, and the longer text tar.mp4 is not
        // equal to it.
        QTest::newRow("extension is the last suffix") << "" << "tar.mp4" << "" << "" << false;
        QTest::newRow("other extension") << "" << "mkv" << "" << "" << false;
        QTest::newRow("link text in the url, any case") << "" << "" << "WATCH?V=1" << "" << true;
        // Once a source url is set, url is no longer searched: "watch" occurs in url but not in
        // the source url, so the rule must not match.
        QTest::newRow("source url wins over url") << "" << "" << "watch" << "https://youtu.be/shorts/2" << false;
        QTest::newRow("link text in the source url") << "" << "" << "shorts" << "https://youtu.be/shorts/2" << true;
        // Platform and extension both fit here; the absent link text alone turns the answer to
        // false.
        QTest::newRow("every condition must hold") << "YouTube" << "MP4" << "vimeo" << "" << false;
    }

    void matches()
    {
        QFETCH(QString, platform);
        QFETCH(QString, extension);
        QFETCH(QString, urlContains);
        QFETCH(QString, sourceUrl);
        auto d = download("/x", "a.MP4");
        d.sourceUrl = sourceUrl;
        auto r = rule("r", 0, "/d");
        // Filled by position with three strings, so the order must follow the members of the
        // condition; swapping two would still compile.
        r.condition = {platform, extension, urlContains};
        QTEST(SortingRuleService().matchesRule(d, r), "matches");
    }

    void renames_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("name");
        // The title is "A/B:   c": slash and colon each become an underscore and the three blanks
        // shrink to one, giving "A_B_ c". The template names no extension, so that of x.mp4 is
        // appended.
        QTest::newRow("title and uploader") << "{title} - {uploader}" << "A_B_ c - Me.mp4";
        QTest::newRow("explicit ext") << "{title}.{ext}" << "A_B_ c.mp4";
        // The dot at the end is dropped before the extension is added, otherwise the name would
        // hold two dots in a row.
        QTest::newRow("trailing dot") << "{title}." << "A_B_ c.mp4";
        QTest::newRow("spaces only") << "   " << "x.mp4";
        QTest::newRow("download date") << "{download_date}" << "20240305.mp4";
        QTest::newRow("quality and platform") << "{platform} {quality}" << "YouTube 1080p.mp4";
    }
    void renames()
    {
        QFETCH(QString, templ);
        QFETCH(QString, name);
        auto d = download("/x", "x.mp4");
        d.title = "A/B:   c";
        d.uploader = "Me";
        d.qualityLabel = "1080p";
        // Noon UTC is still 5 March in zones up to twelve hours behind and just under twelve
        // ahead, so 20240305 holds there whether the stamp is read as UTC or local time.
        d.updatedAt = fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));
        QCOMPARE(SortingRuleService().applyRename(templ, d), name);
    }

    void movesWithoutReplacing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("sorted");
        QDir().mkpath(target);
        touch(target + "/clip.mp4", "theirs");
        touch(target + "/clip (1).mp4", "theirs");
        touch(dir.filePath("clip.mp4"), "mine");
        QStringList log;
        // The callback holds log by reference, so log is declared before the service and outlives
        // it.
        SortingRuleService service([&](LogLevel, const QString& line) { log << line; });
        const QString moved = waitTask(service.applyRule(download(dir.path(), "clip.mp4"), rule("r", 0, target)));
        // clip.mp4 and clip (1).mp4 are both taken, so the first free name carries the number 2.
        QCOMPARE(moved, target + "/clip (2).mp4");
        QVERIFY(!QFile::exists(dir.filePath("clip.mp4")));
        QFile existing(target + "/clip.mp4");
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), "theirs");
        // A template-only rule renames inside the save folder.
        touch(dir.filePath("b.mp4"));
        auto d = download(dir.path(), "b.mp4");
        d.title = "Named";
        QCOMPARE(waitTask(service.applyRule(d, rule("r", 0, {}, "{title}"))), dir.filePath("Named.mp4"));
        // Missing source: the old path comes back with a warning.
        QCOMPARE(waitTask(service.applyRule(download(dir.path(), "gone.mp4"), rule("r", 0, target))),
                 dir.filePath("gone.mp4"));
        QVERIFY(log.last().startsWith("[SortingRule] Source file not found: "));
    }

    void templatesNeverLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::newRow("parent") << "../{title}";
        QTest::newRow("absolute") << "/etc/{title}";
        // The literal yields two backslashes at run time.
        QTest::newRow("backslashes") << "..\\\\{title}";
    }
    void templatesNeverLeaveTheFolder()
    {
        QFETCH(QString, templ);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("in"));
        touch(dir.filePath("in/a.mp4"));
        auto d = download(dir.filePath("in"), "a.mp4");
        d.title = "t";
        const QString result = waitTask(SortingRuleService().applyRule(d, rule("r", 0, {}, templ)));
        // A separator in the template itself makes the whole rename fall away: the file keeps its
        // name instead of becoming t.mp4.
        QCOMPARE(result, dir.filePath("in/a.mp4"));
        QVERIFY(QFile::exists(dir.filePath("in/a.mp4")));
        // Only files are listed, so the subdirectory "in" does not count, while a file that had
        // escaped to the parent would.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }

    void exhaustedNamesKeepTheFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("t");
        QDir().mkpath(target);
        touch(target + "/f.txt");
        // The plain name plus the numbers 1 to maxCandidateNames - 1 make exactly
        // maxCandidateNames occupied names, so no candidate is left.
        for (int n = 1; n < SortingRuleService::maxCandidateNames; ++n)
            touch(target + QStringLiteral("/f (%1).txt").arg(n));
        touch(dir.filePath("f.txt"));
        QCOMPARE(waitTask(SortingRuleService().applyRule(download(dir.path(), "f.txt"), rule("r", 0, target))),
                 dir.filePath("f.txt"));
        QVERIFY(QFile::exists(dir.filePath("f.txt")));
    }

    void crossVolumeMoveCopiesThroughAHiddenTemporary()
    {
        // A second file system is needed, since within one a plain rename could do the move. A
        // path that does not exist is not writable either, so systems without /dev/shm skip the
        // test.
        if (QFileInfo("/dev/shm").isWritable() == false)
            QSKIP("no second volume");
        QTemporaryDir source;
        QTemporaryDir other(QStringLiteral("/dev/shm/korvel-sorting-XXXXXX"));
        QByteArray bytes(300000, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, which divides no power of two, so a block of such a
        // size that is repeated, lost or misplaced shows up in the comparison.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 % 251);
        touch(source.filePath("v.mp4"), bytes);
        const QString moved = waitTask(SortingRuleService().applyRule(download(source.path(), "v.mp4"), rule("r", 0, other.path())));
        QCOMPARE(moved, other.filePath("v.mp4"));
        QFile copied(moved);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QVERIFY(copied.readAll() == bytes);
        QVERIFY(!QFile::exists(source.filePath("v.mp4")));
        // Hidden entries are listed too, so a temporary left behind would raise the count to 2.
        QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

KORVEL_TEST_CLASS(SortingRulesTest);
#include "tst_sorting_rules.moc"
