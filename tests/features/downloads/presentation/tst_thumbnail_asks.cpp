#include "notifier_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

void createEmptyFile(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

DownloadEntity rowIn(const QTemporaryDir& dir, qint64 id, DownloadStatus status) {
    DownloadEntity row = makeRow(id, status);
    row.savePath = dir.path();
    createEmptyFile(dir.filePath(row.filename));
    return row;
}

// A completed row in the vault's inbox.
DownloadEntity inVault(qint64 id) {
    DownloadEntity row = makeRow(id, DownloadStatus::completed);
    row.savePath = QStringLiteral("/home/u/.local/share/korvel/vault/inbox/d1");
    return row;
}

// The ids asked for since the last call, sorted, as "1 3".
QString takeAsked(RecordingEffects& effects) {
    QList<qint64> ids = effects.thumbnailsAskedFor;
    effects.thumbnailsAskedFor.clear();
    std::sort(ids.begin(), ids.end());
    QStringList text;
    for (const qint64 id : ids)
        text << QString::number(id);
    return text.join(' ');
}

} // namespace

class ThumbnailAsksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each step changes the table as "<change> <id>"; each answer is the rows
    // a thumbnail is asked for after it. They are the rows the thumbnail
    // queue would have found something new for had every completed row
    // without a thumbnail been asked for again: other rows would only have
    // been read again to give the same answer.
    void asksOnlyForRowsWhoseAnswerMayHaveChanged_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("a new completed row") << QStringList{"add 4"} << QStringList{"4"};
        QTest::newRow("a new row in front moves every row") << QStringList{"front 5"} << QStringList{"5"};
        QTest::newRow("a completion") << QStringList{"complete 2"} << QStringList{"2"};
        QTest::newRow("the thumbnail path cleared") << QStringList{"clear 3"} << QStringList{"3"};
        QTest::newRow("the thumbnail link changed") << QStringList{"link 1"} << QStringList{"1"};
        QTest::newRow("the file renamed") << QStringList{"rename 1"} << QStringList{"1"};
        QTest::newRow("another row changes") << QStringList{"pause 2"} << QStringList{""};
        QTest::newRow("the same list again") << QStringList{"same 0", "pause 2"} << QStringList{"", ""};
        QTest::newRow("a row removed and added again")
            << QStringList{"remove 1", "pause 2", "readd 1"} << QStringList{"", "", "1"};
        QTest::newRow("a completed row that failed again and completed")
            << QStringList{"fail 1", "complete 1"} << QStringList{"", "1"};
    }
    void asksOnlyForRowsWhoseAnswerMayHaveChanged() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, asked);
        QTemporaryDir dir;
        NotifierFixture f;
        f.settings.autoStartDownloads = false;
        DownloadEntity withThumbnail = rowIn(dir, 3, DownloadStatus::completed);
        withThumbnail.localThumbnailPath = dir.filePath("3.jpg");
        createEmptyFile(*withThumbnail.localThumbnailPath);
        f.store->rows = {rowIn(dir, 1, DownloadStatus::completed), rowIn(dir, 2, DownloadStatus::downloading),
                         withThumbnail};
        f.create();
        f.advance(0ms);
        // The first list asks for every completed row without a thumbnail.
        QVERIFY(f.effects->thumbnailsAskedFor.contains(1));
        takeAsked(*f.effects);

        std::optional<DownloadEntity> removed;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QStringList step = steps[i].split(' ');
            const qint64 id = step[1].toLongLong();
            const QString& change = step[0];
            if (change == "add")
                f.store->rows << rowIn(dir, id, DownloadStatus::completed);
            else if (change == "front")
                f.store->rows.prepend(rowIn(dir, id, DownloadStatus::completed));
            else if (change == "remove") {
                removed = *f.store->find(id);
                f.store->rows.removeIf([id](const DownloadEntity& row) { return row.id == id; });
            }
            else if (change == "readd")
                f.store->rows << *removed;
            else if (change == "complete")
                f.store->find(id)->status = DownloadStatus::completed;
            else if (change == "pause")
                f.store->find(id)->status = DownloadStatus::paused;
            else if (change == "fail")
                f.store->find(id)->status = DownloadStatus::failed;
            else if (change == "clear")
                f.store->find(id)->localThumbnailPath.reset();
            else if (change == "link")
                f.store->find(id)->thumbnail = QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(id);
            else if (change == "rename")
                f.store->find(id)->filename = QStringLiteral("renamed.mp4");
            f.store->emitRows();
            f.settle();
            QCOMPARE(takeAsked(*f.effects), asked[i]);
        }
    }

    // Rows of the vault's inbox are never asked for, whether their folder
    // comes in a run of rows or between rows of other folders.
    void vaultRowsAreNotAskedForWhereverTheirFolderStands() {
        QTemporaryDir dir;
        QTemporaryDir other;
        NotifierFixture f;
        f.settings.autoStartDownloads = false;
        f.vault = std::make_shared<FakeVault>();
        f.store->rows = {rowIn(dir, 1, DownloadStatus::completed),   inVault(2), inVault(3),
                         rowIn(dir, 4, DownloadStatus::completed),   rowIn(dir, 5, DownloadStatus::completed),
                         rowIn(other, 6, DownloadStatus::completed), inVault(7),
                         rowIn(dir, 8, DownloadStatus::completed)};
        f.create();
        f.advance(0ms);
        // The start-up check hands every row to the thumbnail queue's own
        // test; a list in which every row's thumbnail link moved is asked
        // for by the list alone.
        takeAsked(*f.effects);
        for (DownloadEntity& row : f.store->rows)
            row.thumbnail = QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(row.id);
        f.store->emitRows();
        f.settle();
        QCOMPARE(takeAsked(*f.effects), QStringLiteral("1 4 5 6 8"));
    }

    // A list whose every row may now get one asks for each row once,
    // whether or not a row that gets none stands first.
    void aListOfRowsAllAskedForAsksForEachOnce_data() {
        QTest::addColumn<bool>("vaultRowFirst");
        QTest::newRow("every row asked for") << false;
        QTest::newRow("a vault row first") << true;
    }
    void aListOfRowsAllAskedForAsksForEachOnce() {
        QFETCH(bool, vaultRowFirst);
        QTemporaryDir dir;
        NotifierFixture f;
        f.settings.autoStartDownloads = false;
        f.vault = std::make_shared<FakeVault>();
        f.store->rows = {rowIn(dir, 1, DownloadStatus::completed), rowIn(dir, 2, DownloadStatus::completed),
                         rowIn(dir, 3, DownloadStatus::completed)};
        if (vaultRowFirst)
            f.store->rows.prepend(inVault(4));
        f.create();
        f.advance(0ms);
        takeAsked(*f.effects);
        for (DownloadEntity& row : f.store->rows)
            row.thumbnail = QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(row.id);
        f.store->emitRows();
        f.settle();
        QCOMPARE(takeAsked(*f.effects), QStringLiteral("1 2 3"));
    }

    // A media file missing at the last scan is asked for with every later
    // list, so its thumbnail is made once the file is back.
    void aMissingFileIsAskedForAgainWithLaterLists() {
        QTemporaryDir dir;
        NotifierFixture f;
        f.settings.autoStartDownloads = false;
        DownloadEntity gone = makeRow(1, DownloadStatus::completed);
        gone.savePath = dir.path();
        f.store->rows = {gone, rowIn(dir, 2, DownloadStatus::downloading), rowIn(dir, 3, DownloadStatus::completed)};
        f.create();
        f.advance(0ms);
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->state().fileMissingIds, QSet<qint64>{1}, 10000);
        takeAsked(*f.effects);
        createEmptyFile(dir.filePath(gone.filename));
        f.store->find(2)->status = DownloadStatus::paused;
        f.store->emitRows();
        QCOMPARE(takeAsked(*f.effects), QStringLiteral("1"));
    }

    // A file found again by a check of its own, before any list, is looked at
    // at once: no later list would ask for a row no longer flagged.
    void aMissingFileFoundByItsOwnCheckIsAskedForAtOnce() {
        QTemporaryDir dir;
        NotifierFixture f;
        f.settings.autoStartDownloads = false;
        DownloadEntity gone = makeRow(1, DownloadStatus::completed);
        gone.savePath = dir.path();
        f.store->rows = {gone, rowIn(dir, 3, DownloadStatus::completed)};
        f.create();
        f.advance(0ms);
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->state().fileMissingIds, QSet<qint64>{1}, 10000);
        takeAsked(*f.effects);
        createEmptyFile(dir.filePath(gone.filename));
        f.notifier->revalidateFile(1, gone.savePath, gone.filename);
        QVERIFY(f.notifier->state().fileMissingIds.isEmpty());
        QCOMPARE(takeAsked(*f.effects), QStringLiteral("1"));
    }
};

KORVEL_TEST_CLASS(ThumbnailAsksTest);
#include "tst_thumbnail_asks.moc"
