#include "search_sheet_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
using korvel::test::waitTask;
using korvel::test::Sheet;

class SearchSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Opened on " cats ": the field shows cats, YouTube is searched once the
    // sheet shows, and cats becomes the newest recent term.
    void opensOnTheTrimmedText() {
        Sheet sheet(u" cats "_s);
        QCOMPARE(sheet.model->fieldText(), u"cats"_s);
        QCOMPARE(sheet.model->youtubeView(), u"start"_s);
        QVERIFY(sheet.sources->queries.isEmpty());
        sheet.model->begin();
        QTRY_COMPARE(sheet.model->youtubeView(), u"list"_s);
        QCOMPARE(sheet.sources->queries, QStringList{u"cats"_s});
        QTRY_COMPARE(sheet.model->recentTerms(), QStringList{u"cats"_s});
        QCOMPARE(static_cast<QAbstractItemModel*>(sheet.model->results())->rowCount(), 3);
    }

    void blankTextSearchesNothing() {
        Sheet sheet(u"   "_s);
        sheet.model->begin();
        sheet.model->search();
        QCOMPARE(sheet.model->youtubeView(), u"start"_s);
        QVERIFY(sheet.sources->queries.isEmpty());
    }

    // A video closes the sheet, then hands its URL on; a channel keeps it open.
    void picks() {
        Sheet sheet(u"cats"_s);
        sheet.model->begin();
        QTRY_COMPARE(sheet.model->youtubeView(), u"list"_s);
        sheet.model->pickResult(1);
        QCOMPARE(sheet.channels, QStringList{u"https://www.youtube.com/channel/UCmaker"_s});
        QVERIFY(!sheet.model->isFinished());
        sheet.model->pickResult(0);
        QCOMPARE(sheet.videos, QStringList{u"https://www.youtube.com/watch?v=vid00000001"_s});
        QVERIFY(sheet.model->isFinished());
        // Closed, it searches no more.
        sheet.model->chooseTerm(u"dogs"_s);
        QCOMPARE(sheet.sources->queries, QStringList{u"cats"_s});
    }

    // A row's controls act on the download it shows; rows without one, and
    // a closed sheet, do nothing.
    void rowControlsActOnTheirDownload() {
        Sheet sheet(u"cats"_s);
        sheet.model->begin();
        QTRY_COMPARE(sheet.model->youtubeView(), u"list"_s);
        DownloadEntity done;
        done.id = 5;
        done.url = u"https://youtu.be/vid00000001"_s;
        done.status = DownloadStatus::completed;
        sheet.model->resultList().setDownloads({done});
        for (const QString& action : {u"play"_s, u"folder"_s, u"copy"_s, u"delete"_s, u"retry"_s, u"share"_s})
            sheet.model->downloadAction(0, action, nullptr);
        sheet.model->downloadAction(1, u"play"_s, nullptr);
        sheet.model->downloadAction(2, u"play"_s, nullptr);
        QCOMPARE(sheet.actioned, (QStringList{u"play:5"_s, u"folder:5"_s, u"copy:5"_s, u"delete:5"_s, u"retry:5"_s}));
        sheet.model->dismiss();
        sheet.model->downloadAction(0, u"play"_s, nullptr);
        QCOMPARE(sheet.actioned.size(), 5);
    }

    // Switching tabs searches the new platform once; coming back keeps YouTube's results.
    void platformsKeepTheirSearches() {
        Sheet sheet(u"cats"_s);
        sheet.model->begin();
        QTRY_COMPARE(sheet.model->youtubeView(), u"list"_s);
        sheet.model->selectPlatform(YouTubeSearchSheetModel::tiktok);
        QTRY_COMPARE(sheet.model->tiktokView(), u"empty"_s);
        QCOMPARE(sheet.tiktokAsked, QStringList{u"cats"_s});
        sheet.model->selectPlatform(YouTubeSearchSheetModel::youtube);
        QCOMPARE(sheet.sources->queries, QStringList{u"cats"_s});
        sheet.model->selectPlatform(YouTubeSearchSheetModel::instagram);
        QCOMPARE(sheet.model->instagramView(), u"list"_s);
        sheet.model->pickInstagram(0);
        QCOMPARE(sheet.creators, QStringList{u"https://www.instagram.com/cats/"_s});
        QVERIFY(!sheet.model->isFinished());
        // Every tab's search counts as a recent term.
        QTRY_COMPARE(sheet.model->recentTerms(), QStringList{u"cats"_s});
        // Clearing the field clears every platform.
        sheet.model->textEdited(u" "_s);
        QCOMPARE(sheet.model->instagramView(), u"idle"_s);
        QCOMPARE(sheet.model->tiktokView(), u"idle"_s);
        QCOMPARE(sheet.youtube->state().query, QString());
    }
};

KORVEL_TEST_CLASS(SearchSheetTest);

#include "tst_search_sheet.moc"
