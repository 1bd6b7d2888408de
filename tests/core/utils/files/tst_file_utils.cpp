/*
 * Exercises the FileUtils helpers that clean and shorten names, confine paths, format sizes and
 * work on the disk, plus the errno mapping in osErrorCode. Table-driven cases come in pairs: Qt
 * Test calls the slot ending in _data first, then runs the slot of the same name once per row, and
 * that slot fetches its columns by name. The disk cases build what they need in a QTemporaryDir of
 * their own, so no files pass from one test to the next. Calls that return a task go through
 * test::waitTask, which hands back the result or lets the error reach the test.
 */
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/file_utils.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace korvel;

namespace {

// Writes a one-byte file. The QFile destructor closes it, so the byte is on disk once the helper
// returns. A failed QVERIFY marks the running test as failed but leaves only this helper.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class FileUtilsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sanitize_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        // Once dots and blanks are trimmed from the ends nothing is left, so the fallback name
        // applies, as it does for an empty name.
        QTest::newRow("only dots and blanks") << QStringLiteral(" . .. ") << QStringLiteral("download");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("download");
        // Each slash becomes an underscore and the leading dots go, while the dots in the middle
        // stay: without a separator they can no longer climb out of a folder.
        QTest::newRow("parent path") << QStringLiteral("../../etc/passwd")
                                     << QStringLiteral("_.._etc_passwd");
        // Windows reserves device names whatever their case or extension, so "lpt1.txt" needs the
        // prefix just as "CON" does. "console.txt" merely starts like one and stays as it is.
        QTest::newRow("reserved") << QStringLiteral("CON") << QStringLiteral("_CON");
        QTest::newRow("reserved with extension") << QStringLiteral("lpt1.txt") << QStringLiteral("_lpt1.txt");
        QTest::newRow("not reserved") << QStringLiteral("console.txt") << QStringLiteral("console.txt");
        QTest::newRow("tab") << QStringLiteral("two\twords") << QStringLiteral("two words");
        // A NUL is dropped, whereas the tab above turns into a blank. The + binds tighter than <<,
        // so the pieces are joined before they enter the column.
        QTest::newRow("nul removed") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                                     << QStringLiteral("ab");
        QTest::newRow("windows characters")
            << QStringLiteral("a<b>c:d\"e/f\\g|h?i*j") << QStringLiteral("a_b_c_d_e_f_g_h_i_j");
        QTest::newRow("blank runs and trailing dot") << QStringLiteral("  a   b .") << QStringLiteral("a b");
        QTest::newRow("empty") << QString() << QStringLiteral("download");
    }

    void sanitize() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(FileUtils::sanitizeFilename(raw), expected);
    }

    void sanitizeBoundsUtf8Bytes() {
        // U+4E2D takes three bytes in UTF-8, so 68 of them fill 204 bytes exactly, the length at
        // which the ASCII name below is cut too.
        const QString chinese = QString(300, QChar(0x4E2D));
        QCOMPARE(FileUtils::sanitizeFilename(chinese), QString(68, QChar(0x4E2D)));
        // 202 bytes of ASCII, then a 4-byte emoji that would end at byte 206.
        const QString emoji = QString(202, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("b");
        // The emoji is dropped whole rather than split, and the "b" behind it does not move up
        // into the two bytes left free.
        QCOMPARE(FileUtils::sanitizeFilename(emoji), QString(202, u'a'));
        QCOMPARE(FileUtils::sanitizeFilename(QString(300, u'x')).size(), 204);
    }

    void bound_data() {
        QTest::addColumn<int>("folderLength");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        // The expected values agree on a path of 212 UTF-16 units: folder 200, separator 1, "_001"
        // 4 and ".mp4" 4 leave 3 for the stem, hence "abc".
        QTest::newRow("budget of 3") << 200 << QStringLiteral("abcdefgh.mp4") << QStringLiteral("_001")
                                     << QStringLiteral("abc_001.mp4");
        // With a folder of 205 the separator, suffix and extension already reach 214, so no stem
        // fits and there is no result.
        QTest::newRow("cannot fit") << 205 << QStringLiteral("abcdefgh.mp4") << QStringLiteral("_001")
                                    << QString();
        QTest::newRow("fits unchanged")
            << 10 << QStringLiteral("clip.mp4") << QString() << QStringLiteral("clip.mp4");
        // The emoji is two UTF-16 units. A budget of 3 would end between them, so the cut moves
        // back to "ab".
        QTest::newRow("surrogate pair not split") << 200 << QStringLiteral("ab\U0001F600cd.mp4")
                                                  << QStringLiteral("_001") << QStringLiteral("ab_001.mp4");
        // The three units kept would be "...", which is no usable name, and "download" needs 8, so
        // the call gives up.
        QTest::newRow("cut to dots only, small budget")
            << 200 << QStringLiteral("...xyz.mp4") << QStringLiteral("_001") << QString();
        // Here 212 - 190 - 1 - 4 leaves 17 units. The cut again holds nothing but dots, but now
        // the 8 letters of "download" fit.
        QTest::newRow("cut to dots only, budget for fallback")
            << 190 << QString(20, u'.') + QStringLiteral("xyz.mp4") << QString()
            << QStringLiteral("download.mp4");
    }

    void bound() {
        QFETCH(int, folderLength);
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        // Only the folder's length matters, so a run of f will do. A missing result becomes an
        // empty string, which equals the QString() in the rows that expect none.
        const auto result = FileUtils::boundFilenameToPathLimit({QString(folderLength, u'f')}, name, suffix);
        QCOMPARE(result.value_or(QString()), expected);
    }

    void boundKeepsLinuxNameLimit() {
        // Fits the Windows budget in UTF-16 units but not 255 bytes of UTF-8.
        const QString stem = QString(150, QChar(0x4E2D));
        // The name has 154 UTF-16 units, well within the path budget behind "/d", but 150 * 3 + 4
        // = 454 bytes, so the byte limit alone forces the cut. The extension must survive it.
        const auto result = FileUtils::boundFilenameToPathLimit({QStringLiteral("/d")}, stem + ".mp4");
        QVERIFY(result);
        QVERIFY(result->toUtf8().size() <= 255);
        QVERIFY(result->endsWith(QStringLiteral(".mp4")));
        // With no folder there is no path length to keep to, and the suffix still goes between
        // stem and extension.
        QCOMPARE(FileUtils::boundFilenameToPathLimit({}, QStringLiteral("a.mp4"), QStringLiteral(" (1)")),
                 QStringLiteral("a (1).mp4"));
    }

    void trimFilenamesArgs() {
        // The separator counts: 212 - 195 - 1 = 16. One more folder character would leave 15, and
        // then the option is left out altogether, as it is without a folder.
        QCOMPARE(FileUtils::windowsTrimFilenamesArgs({QString(195, u'f')}),
                 (QStringList{QStringLiteral("--trim-filenames"), QStringLiteral("16")}));
        QCOMPARE(FileUtils::windowsTrimFilenamesArgs({QString(196, u'f')}), QStringList());
        QCOMPARE(FileUtils::windowsTrimFilenamesArgs({}), QStringList());
    }

    void extensionsAndKinds() {
        QCOMPARE(FileUtils::getExtension(QStringLiteral("/a/b/Clip.MP4")), QStringLiteral(".mp4"));
        // A leading dot marks a hidden file, not an extension, and a dot in a folder name does not
        // count either. Of several extensions the last one is taken, in lower case.
        QCOMPARE(FileUtils::getExtension(QStringLiteral("/a/.hidden")), QString());
        QCOMPARE(FileUtils::getExtension(QStringLiteral("/a.b/name")), QString());
        QCOMPARE(FileUtils::getExtension(QStringLiteral("clip.tar.GZ")), QStringLiteral(".gz"));
        QVERIFY(FileUtils::isVideoFile(QStringLiteral("x.webm")));
        QVERIFY(FileUtils::isAudioFile(QStringLiteral("x.OPUS")));
        QVERIFY(FileUtils::isImageFile(QStringLiteral("x.svg")));
        QVERIFY(!FileUtils::isImageFile(QStringLiteral("x.txt")));
    }

    void uniqueFilename() {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("clip")));
        touch(dir.filePath(QStringLiteral("a.mp4")));
        touch(dir.filePath(QStringLiteral("a (1).mp4")));
        // A folder that bears the wanted name does not make it taken, so "folder.mp4" comes back
        // without a number below.
        QDir(dir.path()).mkdir(QStringLiteral("folder.mp4"));
        QCOMPARE(test::waitTask(FileUtils::getUniqueFilename(dir.path(), QStringLiteral("clip"))),
                 QStringLiteral("clip (1)"));
        // Both "a.mp4" and "a (1).mp4" exist, so counting goes on to 2.
        QCOMPARE(test::waitTask(FileUtils::getUniqueFilename(dir.path(), QStringLiteral("a.mp4"))),
                 QStringLiteral("a (2).mp4"));
        QCOMPARE(test::waitTask(FileUtils::getUniqueFilename(dir.path(), QStringLiteral("folder.mp4"))),
                 QStringLiteral("folder.mp4"));
    }

    void resolveWithinRoot_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside") << QStringLiteral("a/b.mp4") << QStringLiteral("/root/lib/a/b.mp4");
        QTest::newRow("dot dot inside") << QStringLiteral("a/../b.mp4") << QStringLiteral("/root/lib/b.mp4");
        QTest::newRow("leaves root") << QStringLiteral("../other/x") << QString();
        // "/root/lib2/x" starts with the text "/root/lib" yet lies outside it, so comparing bare
        // prefixes would let it through.
        QTest::newRow("sibling prefix") << QStringLiteral("../lib2/x") << QString();
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QString();
        QTest::newRow("the root itself") << QStringLiteral(".") << QString();
        QTest::newRow("blank") << QStringLiteral("  ") << QString();
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QString();
    }

    void resolveWithinRoot() {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        // The root is passed with a trailing slash, which must not double up in the result. A
        // refused path shows as an empty string.
        QCOMPARE(FileUtils::resolvePathWithinRoot(relative, QStringLiteral("/root/lib/")).value_or(QString()),
                 expected);
    }

    void subtitleLanguageCodes() {
        QVERIFY(FileUtils::isSafeSubtitleLanguageCode(QStringLiteral("en")));
        QVERIFY(FileUtils::isSafeSubtitleLanguageCode(QStringLiteral("zh-Hans.auto")));
        QVERIFY(!FileUtils::isSafeSubtitleLanguageCode(QStringLiteral("en..x")));
        QVERIFY(!FileUtils::isSafeSubtitleLanguageCode(QStringLiteral("../en")));
        QVERIFY(!FileUtils::isSafeSubtitleLanguageCode(QStringLiteral("-en")));
        QVERIFY(!FileUtils::isSafeSubtitleLanguageCode(QString(36, u'a')));
    }

    void formatBytes() {
        QCOMPARE(FileUtils::formatBytes(0), QStringLiteral("0 B"));
        // Zero and negative sizes share one plain text without decimals, unlike 512 below.
        QCOMPARE(FileUtils::formatBytes(-5), QStringLiteral("0 B"));
        QCOMPARE(FileUtils::formatBytes(512), QStringLiteral("512.00 B"));
        QCOMPARE(FileUtils::formatBytes(1536), QStringLiteral("1.50 KB"));
        // TB is the largest unit, so 1024 to the fifth power stays at 1024 TB instead of moving
        // up.
        QCOMPARE(FileUtils::formatBytes(1024LL * 1024 * 1024 * 1024 * 1024), QStringLiteral("1024.00 TB"));
        // 1536 / 1024 is 1.5, which rounds up to 2 when no decimals are asked for.
        QCOMPARE(FileUtils::formatBytes(1536, 0), QStringLiteral("2 KB"));
    }

    void folderOperations() {
        QTemporaryDir dir;
        QVERIFY(test::waitTask(FileUtils::canWriteToDirectory(dir.path())));
        // The write check must leave nothing behind; hidden entries are listed too, so a leftover
        // dot file would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!test::waitTask(FileUtils::canWriteToDirectory(dir.filePath(QStringLiteral("missing")))));

        const QString nested = dir.filePath(QStringLiteral("a/b/c"));
        QCOMPARE(test::waitTask(FileUtils::ensureDirectoryExists(nested)), nested);
        QVERIFY(QFileInfo(nested).isDir());
        touch(dir.filePath(QStringLiteral("file")));
        // A plain file sits where a parent folder is needed, so creation fails and the error
        // reaches the caller through the task.
        QVERIFY_THROWS_EXCEPTION(FileSystemException, test::waitTask(FileUtils::ensureDirectoryExists(
                                                          dir.filePath(QStringLiteral("file/sub")))));

        const QString file = dir.filePath(QStringLiteral("file"));
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(file, link));
        QVERIFY(test::waitTask(FileUtils::deleteFile(link)));
        QVERIFY(QFile::exists(file)); // the link went, not its target
        QVERIFY(test::waitTask(FileUtils::deleteFile(file)));
        // Deleting a file that is already gone counts as success, while a folder is refused.
        QVERIFY(test::waitTask(FileUtils::deleteFile(file)));
        QVERIFY(!test::waitTask(FileUtils::deleteFile(nested)));
    }

    void freeSpaceComesFromTheFileSystem() {
        QTemporaryDir dir;
        const auto available = test::waitTask(FileUtils::getAvailableBytes(dir.path()));
        QVERIFY(available && *available > 0);
        QVERIFY(!test::waitTask(FileUtils::getAvailableBytes(dir.filePath(QStringLiteral("missing")))));
        QVERIFY(test::waitTask(FileUtils::hasEnoughSpace(1, dir.path())));
        // The margin of 2^50 bytes keeps the answer false even if other programs free some space
        // between the two calls.
        QVERIFY(!test::waitTask(FileUtils::hasEnoughSpace(*available + (qint64(1) << 50), dir.path())));
    }

    // The codes the rest of the system matches: a missing file or folder,
    // a full disk or quota, a taken name, another volume.
    void errnoMapsToTheCodeThatMeansTheSame_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("code");
        QTest::newRow("no such file") << ENOENT << kErrorFileNotFound;
        QTest::newRow("a file where a folder was") << ENOTDIR << kErrorFileNotFound;
        QTest::newRow("disk full") << ENOSPC << kErrorDiskFull;
        QTest::newRow("quota reached") << EDQUOT << kErrorDiskFull;
        QTest::newRow("name taken") << EEXIST << kErrorFileExists;
        QTest::newRow("other volume") << EXDEV << kErrorNotSameDevice;
        QTest::newRow("refused") << EACCES << kErrorAccessDenied;
        // A value without a counterpart passes through unchanged.
        QTest::newRow("anything else") << EIO << EIO;
    }
    void errnoMapsToTheCodeThatMeansTheSame() {
        QFETCH(int, error);
        QFETCH(int, code);
        QCOMPARE(osErrorCode(error), code);
    }
};

KORVEL_TEST_CLASS(FileUtilsTest);
#include "tst_file_utils.moc"
