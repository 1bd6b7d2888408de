/*
 * Exercises the list-side services directly: the menu actions a row offers, stored filter choices,
 * CSV export and disk-full hints. Two helpers serve the tests: one builds a row from status, file
 * name and method, the other turns an action list into text. The menu cases come from a data
 * table, so its column names and types must match what the test function fetches. The filter test
 * runs in strict order against one in-memory store, since later reads depend on earlier writes.
 * Results are mostly compared as whole strings, so order and punctuation count as well as content.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "../../../downloads/domain/download_status_metatype.h"
#include "core/services/disk_space/disk_space_shortfall.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/domain/runtime/disk_full_hint.h"
#include "features/download_runtime/domain/runtime/download_context_menu_service.h"
#include "features/download_runtime/domain/runtime/download_history_export_service.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using korvel::test::waitTask;
using A = DownloadContextMenuAction;

// Table cells travel as QVariant, which needs this type registered, and the macro has to stand
// outside any namespace. The alias A names the same type, so columns declared with QList<A> are
// covered.
Q_DECLARE_METATYPE(QList<DownloadContextMenuAction>)

namespace {

// The fixed id 4 shows up as the first CSV field below. Fields not set here keep the entity's
// defaults, so a test that depends on a URL, size or message must set it itself.
DownloadEntity listedDownload(DownloadStatus status, const QString& filename = "clip.mp4",
                        const QString& method = DownloadMethod::ytdlp) {
    DownloadEntity row;
    row.id = 4;
    row.status = status;
    row.filename = filename;
    row.downloadMethod = method;
    return row;
}

// Joining in list order makes the comparison strict about the menu's order, and a failure prints
// action names instead of bare enum numbers.
QString names(const QList<A>& actions) {
    QStringList list;
    for (A action : actions)
        list << toString(action);
    return list.join(",");
}

} // namespace

class DownloadListServicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected lists show what a status offers with the other switches of enabledActions
    // turned on; of those switches, the table varies just the missing file.
    void menuActions_data() {
        QTest::addColumn<DownloadEntity>("row");
        QTest::addColumn<bool>("fileMissing");
        QTest::addColumn<QList<A>>("actions");
        QTest::newRow("queued offers a schedule")
            << listedDownload(DownloadStatus::queued) << false
            << QList<A>{A::startNow, A::schedule, A::stopAndSave, A::cancel, A::copyUrl, A::openInBrowser, A::editNote};
        QTest::newRow("pending offers a schedule")
            << listedDownload(DownloadStatus::pending) << false
            << QList<A>{A::startNow, A::schedule, A::stopAndSave, A::cancel, A::copyUrl, A::openInBrowser, A::editNote};
        QTest::newRow("downloading one-shot post")
            << listedDownload(DownloadStatus::downloading, "a.mp4", DownloadMethod::directPostOnce) << false
            << QList<A>{A::stopAndSave, A::cancel, A::copyUrl, A::openInBrowser, A::editNote};
        QTest::newRow("merging") << listedDownload(DownloadStatus::merging) << false
                                 << QList<A>{A::stopAndSave, A::cancel, A::copyUrl, A::openInBrowser,
                                             A::editNote};
        // A paused one-shot post offers the same five actions as a downloading one, with nothing
        // to start it again.
        QTest::newRow("paused one-shot yt-dlp post")
            << listedDownload(DownloadStatus::paused, "a.mp4", DownloadMethod::ytdlpPostOnce) << false
            << QList<A>{A::stopAndSave, A::cancel, A::copyUrl, A::openInBrowser, A::editNote};
        QTest::newRow("completed video")
            << listedDownload(DownloadStatus::completed) << false
            << QList<A>{A::openFile,     A::showInFolder, A::sendToDevice,  A::playNext,
                        A::addToQueue,   A::convert,      A::copyUrl,       A::openInBrowser,
                        A::copyFilePath, A::editNote,     A::addToPlaylist, A::deleteDownload};
        // Differs from the completed video in its file name alone, so the kind of media is read
        // from there. Play next, add to queue and convert drop out: twelve actions become nine.
        QTest::newRow("completed image") << listedDownload(DownloadStatus::completed, "photo.jpg") << false
                                         << QList<A>{A::openFile, A::showInFolder,  A::sendToDevice,
                                                     A::copyUrl,  A::openInBrowser, A::copyFilePath,
                                                     A::editNote, A::addToPlaylist, A::deleteDownload};
        // Whatever needs the file on disk goes, copying its path included, and redownload comes
        // first. Deleting stays, as the row itself still exists.
        QTest::newRow("completed, file missing")
            << listedDownload(DownloadStatus::completed) << true
            << QList<A>{A::redownload, A::copyUrl,       A::openInBrowser,
                        A::editNote,   A::addToPlaylist, A::deleteDownload};
        // A one-shot post cannot be fetched again, so redownload is withheld here too.
        QTest::newRow("missing one-shot post")
            << listedDownload(DownloadStatus::completed, "a.mp4", DownloadMethod::ytdlpPostOnce) << true
            << QList<A>{A::copyUrl, A::openInBrowser, A::editNote, A::addToPlaylist, A::deleteDownload};
        QTest::newRow("failed") << listedDownload(DownloadStatus::failed) << false
                                << QList<A>{A::stopAndSave,   A::retry,    A::reportError,   A::copyUrl,
                                            A::openInBrowser, A::editNote, A::deleteDownload};
        QTest::newRow("cancelled") << listedDownload(DownloadStatus::cancelled) << false
                                   << QList<A>{A::retry, A::copyUrl, A::openInBrowser, A::editNote,
                                               A::deleteDownload};
        // Equals the failed list plus cancel, because this download is still pending and can be
        // called off.
        QTest::newRow("waiting for network")
            << listedDownload(DownloadStatus::waitingForNetwork) << false
            << QList<A>{A::stopAndSave, A::retry,         A::reportError, A::cancel,
                        A::copyUrl,     A::openInBrowser, A::editNote,    A::deleteDownload};
    }
    void menuActions() {
        QFETCH(DownloadEntity, row);
        QFETCH(bool, fileMissing);
        QFETCH(QList<A>, actions);
        QCOMPARE(names(DownloadContextMenuService::enabledActions(row, true, fileMissing, true, true)),
                 names(actions));
    }

    void menuFlagsWithdrawActions() {
        // With the switches off, the seven actions of a queued row shrink to four: start now,
        // schedule and stop-and-save go, while cancel and the link and note actions remain.
        const auto queued = DownloadContextMenuService::enabledActions(listedDownload(DownloadStatus::queued),
                                                                       false, false, false, false);
        QCOMPARE(names(queued), names({A::cancel, A::copyUrl, A::openInBrowser, A::editNote}));
        // Compared with the table's completed video, just the first switch is off, so that one
        // alone governs sending to a device.
        const auto completed = DownloadContextMenuService::enabledActions(listedDownload(DownloadStatus::completed),
                                                                          false, false, true, true);
        QVERIFY(!completed.contains(A::sendToDevice));
    }

    void filterChoicesSurviveRestarts() {
        const auto store = std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
        const FilterPersistenceService filters(store);
        // Nothing has been saved yet, so these two reads show the defaults that the fallbacks
        // further down return to.
        KORVEL_COMPARE_ENUM(filters.getFilterTab(), FilterTab::all);
        KORVEL_COMPARE_ENUM(filters.getSortOption(), SortOption::dateNewest);
        waitTask(filters.saveFilterTab(FilterTab::audio));
        waitTask(filters.saveSortOption(SortOption::nameAZ));
        // The choice is stored as the enumerator's name. Renaming an enumerator would therefore
        // orphan choices already saved.
        QCOMPARE(store->getString(FilterPersistenceService::sortKey), "nameAZ");
        KORVEL_COMPARE_ENUM(filters.getFilterTab(), FilterTab::audio);
        KORVEL_COMPARE_ENUM(filters.getSortOption(), SortOption::nameAZ);
        // Text that matches no tab reads as the default instead of failing.
        waitTask(store->setString(FilterPersistenceService::tabKey, "favourites"));
        KORVEL_COMPARE_ENUM(filters.getFilterTab(), FilterTab::all);
        // An integer under a key that holds text is not taken as an enum index: 3 gives the
        // default order, not the fourth option.
        waitTask(store->setInt(FilterPersistenceService::sortKey, 3));
        KORVEL_COMPARE_ENUM(filters.getSortOption(), SortOption::dateNewest);
    }

    void csv() {
        // A comma or quote makes the field quoted, and inner quotes are doubled: a,"b" becomes
        // "a,""b""". A line break also forces quotes and is kept as it is.
        QCOMPARE(DownloadHistoryExportService::escapeCsv(R"(a,"b")"), R"("a,""b""")");
        QCOMPARE(DownloadHistoryExportService::escapeCsv("two\nlines"), "\"two\nlines\"");
        QCOMPARE(DownloadHistoryExportService::escapeCsv("plain"), "plain");

        auto first = listedDownload(DownloadStatus::completed, "a, b.mp4");
        first.url = "https://e.example/v";
        first.platform = "youtube";
        first.savePath = "/home/u/Videos";
        first.totalBytes = 10;
        first.downloadedBytes = 10;
        auto second = listedDownload(DownloadStatus::failed, "c.mp4");
        second.id = 5;
        second.errorMessage = "network_timeout:Timed out";
        using namespace DownloadHistoryExportService;
        // Header and rows each end in a line break, so three lines split into four pieces, the
        // last one empty. This works because no field used here contains a line break.
        const QStringList lines = (csvHeader() + csvLine(first) + csvLine(second)).split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0],
                 "id,filename,url,platform,status,savePath,totalBytes,downloadedBytes,createdAt,updatedAt,"
                 "errorMessage");
        // Just the start is compared, as the two timestamps follow. The comma in the file name
        // forces quotes around that field alone.
        QVERIFY(lines[1].startsWith(
            R"(4,"a, b.mp4",https://e.example/v,youtube,completed,/home/u/Videos,10,10,)"));
        // A row without an error message still writes its last column, hence the closing comma.
        QVERIFY(lines[1].endsWith(","));
        QVERIFY(lines[2].endsWith(",network_timeout:Timed out"));
        QCOMPARE(lines[3], "");
    }

    void diskFullHints() {
        QStringList asked;
        // Returns the key and its arguments in one string, so a single comparison shows both the
        // chosen text and the formatted sizes. It writes to the asked list by reference, so that
        // list must outlive it.
        const NamedTextLookup tr = [&asked](const QString& key, const QMap<QString, QString>& arguments) {
            asked << key;
            return key + "|" + arguments.value("location") + "|" + arguments.value("available") + "|" +
                   arguments.value("required");
        };
        // The hint gets nothing but the exception's text, so wording and parser must change
        // together. Here 2048 bytes are required and 1024 available, which come back as 2.00 KB
        // and 1.00 KB.
        const QString temporary = QString::fromUtf8(DiskSpaceShortfall(2048, 1024, true, "/tmp/work").what());
        QCOMPARE(diskFullHintFor(temporary, tr), "home.insufficientSpaceTemporary|/tmp/work|1.00 KB|2.00 KB");
        const QString download = QString::fromUtf8(DiskSpaceShortfall(5, 0, false, "/media/v").what());
        // Zero is printed without decimals, as 0 B, while five bytes become 5.00 B.
        QCOMPARE(diskFullHintFor(download, tr), "home.insufficientSpaceDownload|/media/v|0 B|5.00 B");
        const QString noLocation = QString::fromUtf8(DiskSpaceShortfall(5, 0, false, "").what());
        // Clearing first limits the count to the next two calls, which make two lookups between
        // them, neither for the download folder's text.
        asked.clear();
        diskFullHintFor(noLocation, tr);
        diskFullHintFor(std::nullopt, tr);
        QCOMPARE(asked.size(), 2);
        QVERIFY(!asked.contains("home.insufficientSpaceDownload"));
    }

};

// The moc include below has to stay: a Q_OBJECT class defined in a source file needs its generated
// code compiled into the same unit.
KORVEL_TEST_CLASS(DownloadListServicesTest);
#include "tst_download_list_services.moc"
