/*
 * Imports files and whole folders from outside the library and checks what arrives, what stays at
 * the source and which message a refusal gives. Each case writes its sources under the outside
 * folder, runs the import through ImportFixture and compares sorted listings of both ends. The
 * number in the report is the count of files that arrived, so skipped entries show up as a lower
 * count and not as a failure. An empty collection id sends the import to the library root.
 */
#include "features/library/data/library_import.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QDirIterator>

using namespace korvel;
using namespace korvel::test;

namespace {

// The base fixture is constructed first, so its repository and temporary directory are ready when
// service and outside are initialised from them. The outside folder comes into being with the
// first file written to it.
struct ImportFixture : LibraryFixture {
    LibraryImportService service{repository, {}};
    QString outside = QDir(dir.path()).filePath(QStringLiteral("outside"));

    QString source(const QString& relative) const { return QDir(outside).filePath(relative); }

    Result<LibraryImportReport> files(std::optional<QString> collection, LibraryImportMode mode, QStringList paths)
    {
        return waitTask(service.importFiles(std::move(collection), root, mode, std::move(paths)));
    }
    Result<LibraryImportReport> tree(std::optional<QString> collection, LibraryImportMode mode, QString path)
    {
        return waitTask(service.importFolder(std::move(collection), root, mode, std::move(path)));
    }

    // Lists files at every depth, relative to top. Hidden and System bring in dot names, links to
    // directories are not entered, and sorting is needed because the iterator promises no order.
    QStringList filesUnder(const QString& top) const
    {
        QStringList out;
        QDirIterator it(top, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(top).relativeFilePath(it.next());
        out.sort();
        return out;
    }
};

} // namespace

class LibraryImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chosenFilesArriveUnderFreeNames_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void chosenFilesArriveUnderFreeNames()
    {
        QFETCH(bool, move);
        ImportFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        LibraryFixture::writeFile(f.source(QStringLiteral("song.mp3")), "new song");
        LibraryFixture::writeFile(f.folder(QStringLiteral("Music/song.mp3")), "old song");
        LibraryFixture::writeFile(f.folder(QStringLiteral("Music/here.mp3")));
        QVERIFY(QFile::link(f.source(QStringLiteral("song.mp3")), f.source(QStringLiteral("link.mp3"))));
        const auto mode = move ? LibraryImportMode::move : LibraryImportMode::copy;
        // Six paths give two imports. The second is the first spelled differently, the third is a
        // link, the fourth does not exist and the fifth is a folder, which leaves song.mp3 and
        // here.mp3.
        const auto result = f.files(music.id, mode,
                                    {f.source(QStringLiteral("song.mp3")), f.source(QStringLiteral("./song.mp3")),
                                     f.source(QStringLiteral("link.mp3")), f.source(QStringLiteral("gone.mp3")),
                                     f.outside, f.folder(QStringLiteral("Music/here.mp3"))});
        QCOMPARE(result.dataOrThrow(), LibraryImportReport{2});
        QFile arrived(f.folder(QStringLiteral("Music/song (1).mp3")));
        QVERIFY(arrived.open(QIODevice::ReadOnly));
        QCOMPARE(arrived.readAll(), QByteArray("new song"));
        // here.mp3 already lies in the destination and still gets a free name: a move turns it
        // into "here (1).mp3", a copy leaves both. The space sorts before the dot, so the numbered
        // name comes first.
        const QStringList expected = move ? QStringList{QStringLiteral("here (1).mp3"), QStringLiteral("song (1).mp3"), QStringLiteral("song.mp3")}
                      : QStringList{QStringLiteral("here (1).mp3"), QStringLiteral("here.mp3"), QStringLiteral("song (1).mp3"),
                                    QStringLiteral("song.mp3")};
        QCOMPARE(f.filesUnder(f.folder(QStringLiteral("Music"))), expected);
        QCOMPARE(QFileInfo::exists(f.source(QStringLiteral("song.mp3"))), !move);
    }

    void aFolderArrivesWithinItsLimits()
    {
        ImportFixture f;
        // The limit counts path parts below the selected folder: 8.mp3 is the eighth part and
        // arrives, 9.mp3 is the ninth and is left behind.
        const QString deep = QStringLiteral("1/2/3/4/5/6/7/8.mp3");
        const QString tooDeep = QStringLiteral("1/2/3/4/5/6/7/8/9.mp3");
        for (const QString& file : {QStringLiteral("Trip/a.mp4"), QStringLiteral("Trip/sub/b.jpg"),
                                    QStringLiteral("Trip/") + deep, QStringLiteral("Trip/") + tooDeep})
            LibraryFixture::writeFile(f.source(file));
        QDir().mkpath(f.source(QStringLiteral("Trip/empty")));
        // With Trip taken in the library, the import lands in "Trip (2)". Folders are numbered
        // from 2, while files in the case above start at 1.
        QDir().mkpath(f.folder(QStringLiteral("Trip")));
        QCOMPARE(f.tree({}, LibraryImportMode::move, f.source(QStringLiteral("Trip"))).dataOrThrow(), LibraryImportReport{3});
        const QStringList arrived{deep, QStringLiteral("a.mp4"), QStringLiteral("sub/b.jpg")};
        QCOMPARE(f.filesUnder(f.folder(QStringLiteral("Trip (2)"))), arrived);
        // filesUnder lists no folders, so the empty one needs its own check.
        QVERIFY(QFileInfo(f.folder(QStringLiteral("Trip (2)/empty"))).isDir());
        // What was too deep stays, and so do the folders holding it.
        QCOMPARE(f.filesUnder(f.source(QStringLiteral("Trip"))), QStringList{tooDeep});
        QVERIFY(!QFileInfo::exists(f.source(QStringLiteral("Trip/sub"))));

        // Emptied whole, the selected folder goes too.
        LibraryFixture::writeFile(f.source(QStringLiteral("Clean/a.mp4")));
        QCOMPARE(f.tree({}, LibraryImportMode::move, f.source(QStringLiteral("Clean"))).dataOrThrow(), LibraryImportReport{1});
        QVERIFY(!QFileInfo::exists(f.source(QStringLiteral("Clean"))));
        // No file may be left under a temporary name, in the root or below it.
        QCOMPARE(f.filesUnder(f.root).filter(QStringLiteral(".dunvale-")), QStringList());
    }

    void aFolderHoldingTheDestinationIsRefused()
    {
        ImportFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        // The root contains Music, so copying it there would put the library inside itself. The
        // next check makes sure the refusal came before anything was created.
        const auto result = f.tree(music.id, LibraryImportMode::copy, f.root);
        QCOMPARE(libraryFailureText(result), QStringLiteral("The selected folder contains the Library destination"));
        QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("Music/Library"))));
        QCOMPARE(libraryFailureText(f.tree({}, LibraryImportMode::copy, f.source(QStringLiteral("none")))),
                 QStringLiteral("The selected folder is unavailable"));
    }

    void thePathLimitStopsTheImportKeepingWhatArrived()
    {
        ImportFixture f;
        // No collection is created in this case, so the root has to be made by hand.
        QDir().mkpath(f.root);
        LibraryFixture::writeFile(f.source(QStringLiteral("Long/a.mp4")));
        // 250 letters and the extension make 254 characters. That fits the usual limit of 255 for
        // a single name, so the source can be written, but together with the library path it
        // passes the Windows limit of 260.
        const QString longName = QString(250, QLatin1Char('x')) + QStringLiteral(".mp4");
        LibraryFixture::writeFile(f.source(QStringLiteral("Long/") + longName));
        const auto result = f.tree({}, LibraryImportMode::copy, f.source(QStringLiteral("Long")));
        QCOMPARE(libraryFailureText(result), QStringLiteral("An item in this Collection would exceed the Windows path limit."));
        // Directory order is not fixed, so a.mp4 may or may not have been copied before the long
        // name stopped the import. Both zero and one are correct.
        QCOMPARE(f.filesUnder(f.folder(QStringLiteral("Long"))).size() <= 1, true);

        LibraryFixture::writeFile(f.source(QStringLiteral("OnlyLong/") + longName));
        QVERIFY(f.tree({}, LibraryImportMode::copy, f.source(QStringLiteral("OnlyLong"))).isFailure());
        // When nothing arrived, the destination folder must not be left behind empty.
        QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("OnlyLong"))));
    }
};

KORVEL_TEST_CLASS(LibraryImportTest);
#include "tst_library_import.moc"
