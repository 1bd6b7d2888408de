/*
 * Checks what the shell makes of dropped items and when it asks the native window to show its
 * caption surface. The drop tests put real files, a FIFO and names that are not UTF-8 into a
 * temporary folder, then compare the item counts and the joined text. The caption tests feed route
 * pushes, pops and replacements to the observer and compare the on and off requests recorded by a
 * fake switch.
 */
#include "features/shell/domain/dropped_url_collector.h"
#include "features/shell/domain/native_caption_surface_observer.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed or short write ends the run at once, so a broken setup cannot pass for a result of
    // the collector.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A switch that records its requests and fails the ones it is told to.
struct RecordingSwitch {
    QList<bool> requests;
    int failuresLeft = 0;
    NativeCaptionSurfaceObserver::Switch function()
    {
        // The lambda keeps a pointer to this recorder, so the recorder has to outlive the
        // observer; the tests declare it first. A request is noted before the failure is thrown,
        // so refused ones are in the list too.
        return [this](bool on) -> QCoro::Task<> {
            requests << on;
            if (failuresLeft > 0) {
                --failuresLeft;
                throw std::runtime_error("the native side refused");
            }
            co_return;
        };
    }
};

int route(int n) { return n; }
// A route is known by the address of its variable, not by its number. Pass a named variable: the
// address of a temporary would dangle after the call.
const void* r(const int& n) { return &n; }

} // namespace

// Drops and the native caption surface: what reaches the intake and what is
// asked of the native window.
class ShellIntakeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dropsCountSupportedAndSkippedItems()
    {
        QStringList many;
        // One item more than the 100 that are taken. The last one counts as skipped and unusable,
        // and the 100 kept lines are joined by 99 line breaks.
        for (int i = 0; i < 101; ++i)
            many << QStringLiteral("https://example.com/v%1").arg(i);
        const DroppedItemsSummary summary = waitTask(collectDroppedUrlText(many));
        QCOMPARE(summary.supportedItems, 100);
        QCOMPARE(summary.skippedItems, 1);
        QCOMPARE(summary.unusableItems, 1);
        QCOMPARE(summary.text.count(QLatin1Char('\n')), 99);

        // An image path and a URL with its scheme in capitals are both skipped, yet neither counts
        // as unusable, so the two counts must be kept apart.
        const DroppedItemsSummary images =
            waitTask(collectDroppedUrlText({QStringLiteral("/pictures/a.png"), QStringLiteral("HTTPS://EXAMPLE.COM/v")}));
        QCOMPARE(images.supportedItems, 0);
        QCOMPARE(images.skippedItems, 2);
        QCOMPARE(images.unusableItems, 0);
    }

    void listFilesAreReadWithinTheirLimit()
    {
        QTemporaryDir dir;
        const QString upper = writeFile(dir, QStringLiteral("LIST.TXT"), "https://a.example/1\nhttps://a.example/2");
        QByteArray exact(maxDroppedListBytes, 'a');
        // Swaps 20 bytes for 20 others, so the file stays exactly at the limit while it begins
        // with a URL.
        exact.replace(0, 20, "https://b.example/x\n");
        const QString fits = writeFile(dir, QStringLiteral("fits.txt"), exact);
        // A single byte over the limit is enough for the whole file to be refused.
        const QString tooLarge = writeFile(dir, QStringLiteral("large.txt"), exact + 'b');
        const QString notUtf8 = writeFile(dir, QStringLiteral("latin1.txt"), QByteArray("https://c.example/\xE9\xFF"));
        const DroppedItemsSummary summary = waitTask(collectDroppedUrlText(
            {QStringLiteral("https://first.example/"), upper, fits, tooLarge, notUtf8, dir.filePath("gone.txt")}));
        // All six count as supported by their kind. The three that give no text, being too large,
        // not UTF-8 or missing, are counted again as skipped and unusable.
        QCOMPARE(summary.supportedItems, 6);
        QCOMPARE(summary.skippedItems, 3);
        QCOMPARE(summary.unusableItems, 3);
        QVERIFY(summary.text.startsWith(QStringLiteral("https://first.example/\nhttps://a.example/1\nhttps://a.example/2\n"
                                                       "https://b.example/x")));
        QVERIFY(!summary.text.contains(QStringLiteral("c.example")));
        // The first URL has 22 characters, the two-line list 19 + 1 + 19 = 39, and the list at the
        // limit adds its full size, with a line break between the parts.
        QCOMPARE(summary.text.size(), 22 + 1 + 39 + 1 + maxDroppedListBytes);
    }

    void aFifoNamedLikeAListIsNeverOpened()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opening a FIFO with no writer would block this read for ever.
        const DroppedItemsSummary summary = waitTask(collectDroppedUrlText({fifo, QStringLiteral("https://x.example/")}));
        // The FIFO counts as supported because of its name and as unusable because it is not a
        // regular file.
        QCOMPARE(summary.supportedItems, 2);
        QCOMPARE(summary.unusableItems, 1);
        QCOMPARE(summary.text, QStringLiteral("https://x.example/"));
    }

    // A list dropped from a folder whose name, like its own, is not UTF-8:
    // the drop hands its address percent-encoded, and the list is read.
    void aListNamedInOtherBytesIsRead_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("file") << QByteArray("lists") << QByteArray("caf\xe9 list.txt");
        QTest::newRow("folder") << QByteArray("caf\xe9 \xff") << QByteArray("list.txt");
        QTest::newRow("both") << QByteArray("\xfe") << QByteArray("\xff.txt");
    }
    void aListNamedInOtherBytesIsRead()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        // The path is put together as bytes, since these names do not survive a trip through
        // QString.
        const QByteArray folderBytes = QFile::encodeName(dir.path()) + '/' + folder;
        const QByteArray fileBytes = folderBytes + '/' + name;
        QCOMPARE(::mkdir(folderBytes.constData(), 0700), 0);
        {
            // The inner scope closes the file, so its buffered text is on disk before the list is
            // collected.
            QFile list;
            const int fd = ::open(fileBytes.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            // With AutoCloseHandle the descriptor belongs to the QFile, which closes it.
            QVERIFY(fd >= 0 && list.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle));
            list.write("https://a.example/1\nhttps://a.example/2");
        }
        // Qt names neither entry, so its temporary folder cannot remove them.
        const auto remove = qScopeGuard([&] {
            ::unlink(fileBytes.constData());
            ::rmdir(folderBytes.constData());
        });
        // Slashes are left as they are and a byte such as 0xE9 becomes %E9. The result is plain
        // ASCII, so reading it as Latin-1 loses nothing.
        const QString dropped = QStringLiteral("file://") + QString::fromLatin1(fileBytes.toPercentEncoding("/"));
        QCOMPARE(droppedItemPath(dropped), QFile::decodeName(fileBytes));
        const DroppedItemsSummary summary = waitTask(collectDroppedUrlText({dropped}));
        QCOMPARE(summary.unusableItems, 0);
        // The path check above compares Qt's decoded form; only the text read here shows that the
        // file was found by its real bytes.
        QCOMPARE(summary.text, QStringLiteral("https://a.example/1\nhttps://a.example/2"));
    }

    void captionSurfaceFollowsTheRouteStack()
    {
        RecordingSwitch recorder;
        NativeCaptionSurfaceObserver observer(recorder.function());
        const int root = route(1), menu = route(2), dialog = route(3);
        observer.didPush(r(root));
        QCOMPARE(recorder.requests, QList<bool>{true});
        // The splash reports its surface hidden, then the shell shows it.
        observer.setShellSurfaceExposed(false);
        observer.setShellSurfaceExposed(false);
        observer.setShellSurfaceExposed(true);
        // Three calls make two requests, because the repeated false changes nothing.
        QCOMPARE(recorder.requests, (QList<bool>{true, false, true}));
        recorder.requests.clear();
        observer.didPush(r(menu));
        observer.didPush(r(dialog));
        observer.didPop(r(dialog));
        observer.didPop(r(menu));
        // Only the bottom route shows the surface. The menu turns it off, the dialog above it
        // changes nothing, and the surface returns when the menu is popped.
        QCOMPARE(recorder.requests, (QList<bool>{false, true}));
        recorder.requests.clear();
        const int replacement = route(4);
        // The new route takes the place of the bottom one, so the surface stays on and nothing is
        // asked.
        observer.didReplace(r(replacement), r(root));
        QVERIFY(recorder.requests.isEmpty());
        // An empty stack turns the surface off. The menu pushed next is then the bottom route
        // itself and turns it on.
        observer.didPop(r(replacement));
        QCOMPARE(recorder.requests, QList<bool>{false});
        observer.didPush(r(menu));
        QCOMPARE(recorder.requests, (QList<bool>{false, true}));
    }

    void aRefusedSwitchIsAskedAgain()
    {
        RecordingSwitch recorder;
        NativeCaptionSurfaceObserver observer(recorder.function());
        const int root = route(1), menu = route(2);
        recorder.failuresLeft = 1;
        observer.didPush(r(root));
        // The refused request is not remembered as made. Pushing the menu therefore still asks for
        // off, and popping it asks for on a second time.
        QVERIFY(!observer.lastRequested());
        observer.didPush(r(menu));
        observer.didPop(r(menu));
        QCOMPARE(recorder.requests, (QList<bool>{true, false, true}));
    }
};

KORVEL_TEST_CLASS(ShellIntakeTest);
#include "tst_shell_intake.moc"
