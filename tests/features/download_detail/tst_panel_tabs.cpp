/*
 * Checks the tabs under the panel player: which tab opens first, what the queue, chapter and track
 * lists show, and what a tap on a line does. A test sets the fixture's download, queue and track
 * source, then opens the player and hangs a tabs model on it, since the first tab is picked from
 * what is there at that moment. After that it acts through the tabs model and reads the result
 * from the shared queue, panel, choice cells and fake player. Two helpers, for timestamps and
 * viewport height, are checked by plain tables, one test reads tracks from a file made by ffmpeg,
 * and the last draws each tab to a picture.
 */
#include "features/download_detail/domain/panel_tabs.h"
#include "features/download_detail/presentation/panel_chapter_list.h"
#include "features/download_detail/presentation/panel_queue_list.h"
#include "features/download_detail/presentation/panel_tabs_model.h"
#include "features/download_detail/presentation/panel_track_list.h"
#include "features/download_detail/presentation/panel_track_source.h"
#include "features/download_model/domain/entities/listed_download.h"
#include "features/player/data/mpv_player.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "panel_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QSignalSpy>
#include <cmath>

using namespace korvel;
using namespace korvel::test;

namespace {

// The boundary at 12.3456 s is not a whole millisecond on purpose of the seek check: it becomes
// 12,346 ms when sought and 0:12 when written as a timestamp.
const QString threeChapters =
    uR"([{"title":"Intro","startTime":0,"endTime":12.3456},{"title":"Middle","startTime":12.3456,"endTime":40},{"title":"End","startTime":40,"endTime":60}])"_qs;

// The panel player of the fixture's download with its tabs, and the queue
// filled with finished clips on disk.
struct TabsFixture : PanelFixture {
    // These objects are shared with the tabs model, so a test can change or read them after the
    // model is built. Both choice cells begin at "no", which is why the off line is the marked one
    // until a subtitle is chosen.
    std::shared_ptr<RightPanelNotifier> panel = std::make_shared<RightPanelNotifier>();
    std::shared_ptr<StateCell<PipTrack>> audioChoice = std::make_shared<StateCell<PipTrack>>(PipTrack{u"no"_qs});
    std::shared_ptr<StateCell<PipTrack>> subtitleChoice = std::make_shared<StateCell<PipTrack>>(PipTrack{u"no"_qs});
    std::shared_ptr<FakeTrackSource> trackSource = std::make_shared<FakeTrackSource>();
    std::shared_ptr<FakeStoredRows> stored = std::make_shared<FakeStoredRows>();

    // The download belongs to the base fixture, so its status can only be assigned here in the
    // body, not in an initialiser list. Clips made by fillQueue copy it and are completed too.
    TabsFixture() { download.status = DownloadStatus::completed; }

    // The fixture's download first, then clips 8, 9... on disk.
    void fillQueue(int count)
    {
        // The list starts with the fixture's download, so a count of 1 adds no clip and a count of
        // 3 adds clips 8 and 9. Each clip is a copy of the download as it stands now; fields such
        // as the uploader or chapters must be set before this call to reach the clips.
        QList<DownloadEntity> items{download};
        for (int i = 1; i < count; ++i) {
            DownloadEntity item = download;
            item.id = 7 + i;
            item.filename = u"clip %1.mp4"_qs.arg(item.id);
            item.title = u"Clip %1"_qs.arg(item.id);
            // An empty file is enough, because the queue tests depend on whether the file exists
            // and not on its content. If it can't be created, QVERIFY leaves this helper before
            // the queue is replaced.
            QFile file(dir.filePath(item.filename));
            QVERIFY(file.open(QIODevice::WriteOnly));
            items << item;
        }
        // Replaces the whole queue and makes the fixture's download, at index 0, the current item.
        queue->setQueue(items, 0);
    }

    // Set up the download, stored rows and first queue before calling this, as the tabs model
    // takes the download and chooses its tab when it is built. The player comes first because the
    // tabs model is given a reference to it.
    std::unique_ptr<PanelPlayerModel> openWithTabs(PanelPlayerModel::Start start = {true, false})
    {
        auto model = open(start);
        model->setTabs(new PanelTabsModel({queue, panel, audioChoice, subtitleChoice, trackSource, stored}, download, *model,
                                          model.get()));
        return model;
    }

    // Draws frames and then waits until the player view is shown. Tests that seek or choose tracks
    // call this first; before it, the tracks tab reports NotReady.
    void becomeReady(PanelPlayerModel& model)
    {
        drawFrames();
        QTRY_COMPARE(model.view(), PanelPlayerModel::View::Player);
    }
};

// Turns each line into "kind:label", with a star when it is selected, so a whole list can be
// compared at once and a mismatch prints readable text. The kind is the enumerator's name taken
// from the meta-object system: a selected off line reads "Off:Off*".
QStringList trackLines(const PanelTrackList& list)
{
    QStringList lines;
    for (const PanelTrackList::Line& line : list.lines()) {
        const QString kind = QVariant::fromValue(line.kind).toString();
        lines << kind + u":"_qs + line.label + (line.selected ? u"*"_qs : QString());
    }
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. The class is declared in a .cpp file, so its moc output has to be included at
// the bottom.
class TstPanelTabs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void viewportHeight_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("height");
        // The result stays within 240 and 720: three items keep their own 246, one item is raised
        // to 240 and twenty are cut to 720.
        QTest::newRow("room 460, list 246") << 3 << 320.0 << 900.0 << 246.0;
        QTest::newRow("one item: at least 240") << 1 << 320.0 << 900.0 << 240.0;
        QTest::newRow("twenty items: at most 720") << 20 << 320.0 << 1400.0 << 720.0;
        // NaN stands for an available height that is not known; the three items then get the same
        // 246 as with 900 available.
        QTest::newRow("no room: the list") << 3 << 320.0 << qQNaN() << 246.0;
    }
    void viewportHeight()
    {
        QFETCH(int, items);
        QFETCH(double, width);
        QFETCH(double, available);
        QFETCH(double, height);
        QCOMPARE(rightPanelTabViewportHeight(items, width, available), height);
    }

    void chapterTimestamps_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("75 s") << 75.0 << u"1:15"_qs;
        QTest::newRow("59.4 s rounds down") << 59.4 << u"0:59"_qs;
        // Rounding has to come before the split into hours, minutes and seconds. 3,599.6 becomes
        // 3,600 and so 1:00:00; splitting first could give 59:59 or a field of 60.
        QTest::newRow("3,599.6 s rounds to the hour") << 3599.6 << u"1:00:00"_qs;
        QTest::newRow("3,725 s") << 3725.0 << u"1:02:05"_qs;
    }
    void chapterTimestamps()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatChapterTimestamp(seconds), text);
    }

    void defaultTab_data()
    {
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<int>("queue");
        QTest::addColumn<int>("tab");
        QTest::newRow("chapters beat a queue of ten") << threeChapters << 10 << int(PanelTab::chapters);
        // The choice rests on chapter text being present, not on its being readable, so this row
        // opens the chapters tab although its list would be empty.
        QTest::newRow("undecodable chapters still count") << u"not json"_qs << 1 << int(PanelTab::chapters);
        QTest::newRow("a queue of two") << QString() << 2 << int(PanelTab::queue);
        // One item is just the download already shown, so the queue tab needs at least two to be
        // chosen.
        QTest::newRow("a queue of one") << QString() << 1 << int(PanelTab::tracks);
    }
    void defaultTab()
    {
        QFETCH(QString, chapters);
        QFETCH(int, queue);
        QFETCH(int, tab);
        TabsFixture f;
        // An empty text in the row means the download's chapters are left as the fixture made
        // them.
        if (!chapters.isEmpty())
            f.download.chaptersJson = chapters;
        f.fillQueue(queue);
        auto model = f.openWithTabs();
        PanelTabsModel* tabs = model->tabs();
        QCOMPARE(tabs->currentTab(), tab);
        // A later queue does not move the chosen tab.
        f.fillQueue(3);
        // The row with a queue of one is the telling case: choosing again with three items would
        // move it from tracks to queue.
        QCOMPARE(tabs->currentTab(), tab);
    }

    // Chapters the list's record holds elided are read from the stored row
    // and listed whole; chapters the record holds are not read again.
    void elidedChaptersAreReadWhole()
    {
        TabsFixture f;
        // The marker takes the place of the chapter text in the list's record. It still counts as
        // having chapters, so the right tab is open at once, while the lines arrive only after the
        // stored row is read; hence the waiting check on the row count.
        f.download.chaptersJson = ListedDownload::kChaptersElided;
        DownloadEntity whole = f.download;
        whole.chaptersJson = threeChapters;
        f.stored->rows.insert(f.download.id, whole);
        auto model = f.openWithTabs();
        PanelTabsModel* tabs = model->tabs();
        QCOMPARE(tabs->currentTab(), int(PanelTab::chapters));
        QTRY_COMPARE(tabs->chapters()->rowCount(), 3);
        QCOMPARE(tabs->chapters()->data(tabs->chapters()->index(2), PanelChapterList::TitleRole).toString(), u"End"_qs);

        TabsFixture listed;
        listed.download.chaptersJson = threeChapters;
        auto shown = listed.openWithTabs();
        QCOMPARE(shown->tabs()->chapters()->rowCount(), 3);
        // The counter proves that no read was made, which the three lines alone would not show.
        QCOMPARE(listed.stored->reads, 0);
    }

    void queueMeta_data()
    {
        QTest::addColumn<QString>("uploader");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("meta");
        QTest::newRow("all parts") << u"  Some Channel "_qs << u"1080p"_qs << u"a.mkv"_qs << u"Some Channel · 1080p · MKV"_qs;
        QTest::newRow("extension only") << QString() << QString() << u"a.webm"_qs << u"WEBM"_qs;
        // A blank uploader has to be trimmed to nothing and left out with its separator. With no
        // quality and no extension either, the translated status is what remains.
        QTest::newRow("nothing: the status") << u" "_qs << QString() << u"noextension"_qs << u"Completed"_qs;
    }
    void queueMeta()
    {
        QFETCH(QString, uploader);
        QFETCH(QString, quality);
        QFETCH(QString, filename);
        QFETCH(QString, meta);
        EnglishTranslations english;
        DownloadEntity item;
        item.status = DownloadStatus::completed;
        item.filename = filename;
        // Null means the field stays unset, while the single space of the last row is not null and
        // is really stored. Testing with isEmpty would not tell an unset field from an empty one.
        if (!uploader.isNull())
            item.uploader = uploader;
        if (!quality.isNull())
            item.qualityLabel = quality;
        QCOMPARE(queueItemMeta(item), meta);
    }

    // A queue of one shows that item as the current one; tapping it does
    // nothing, tapping another moves the panel there without playing and
    // makes it the queue's current item; an item whose file is gone keeps
    // the panel where it is and says so.
    void theQueueMovesThePanel()
    {
        EnglishTranslations english;
        TabsFixture f;
        // Index 0 is the fixture's download, index 1 is clip 8 and index 2 is clip 9.
        f.fillQueue(3);
        // Clip 9 goes from the disk after it was queued.
        QVERIFY(QFile::remove(f.dir.filePath(u"clip 9.mp4"_qs)));
        auto model = f.openWithTabs();
        PanelTabsModel* tabs = model->tabs();
        PanelQueueList* list = tabs->queue();
        QCOMPARE(list->rowCount(), 3);
        QVERIFY(list->index(0).data(PanelQueueList::CurrentRole).toBool());
        QVERIFY(!list->index(1).data(PanelQueueList::CurrentRole).toBool());
        QCOMPARE(list->index(1).data(PanelQueueList::TitleRole).toString(), u"Clip 8"_qs);
        QCOMPARE(tabs->queueCountText(), u"3 items"_qs);

        // The spy is in place before the first tap, so a count of one after the second tap also
        // shows that tapping the current item reported no failure.
        QSignalSpy failed(tabs, &PanelTabsModel::failed);
        tabs->openQueueItem(0);
        // An id of 0 means the panel notifier has not been sent to any download yet.
        QCOMPARE(f.panel->downloadId(), qint64(0));
        tabs->openQueueItem(2);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), u"The file was moved or deleted."_qs);
        QCOMPARE(f.panel->downloadId(), qint64(0));

        tabs->openQueueItem(1);
        QCOMPARE(f.panel->downloadId(), qint64(8));
        QVERIFY(!f.panel->autoPlay());
        QCOMPARE(f.queue->currentIndex(), 1);
    }

    void anEmptyQueueAndItsToggles()
    {
        TabsFixture f;
        auto model = f.openWithTabs();
        PanelTabsModel* tabs = model->tabs();
        QCOMPARE(tabs->queueCount(), 0);
        // The queue is filled after the tabs model was built, so the count must follow the queue
        // rather than a copy taken at the start.
        f.fillQueue(2);
        QCOMPARE(tabs->queueCount(), 2);
        QCOMPARE(tabs->repeatMode(), u"off"_qs);
        tabs->cycleRepeatMode();
        QCOMPARE(tabs->repeatMode(), u"repeatAll"_qs);
        tabs->cycleRepeatMode();
        QCOMPARE(tabs->repeatMode(), u"repeatOne"_qs);
        tabs->toggleShuffle();
        QVERIFY(tabs->shuffle());
    }

    // The position marks the chapter it lies in; a tap seeks to the
    // chapter's start in whole milliseconds; undecodable chapters list nothing.
    void chaptersFollowThePositionAndSeek()
    {
        TabsFixture f;
        f.download.chaptersJson = threeChapters;
        auto model = f.openWithTabs();
        f.becomeReady(*model);
        PanelChapterList* chapters = model->tabs()->chapters();
        QCOMPARE(chapters->rowCount(), 3);
        QVERIFY(chapters->index(0).data(PanelChapterList::CurrentRole).toBool());
        QCOMPARE(chapters->index(1).data(PanelChapterList::TimestampRole).toString(), u"0:12"_qs);

        model->tabs()->seekToChapter(1);
        // value() gives 0 for an index outside the list, so this can be polled while no seek has
        // been recorded; last() on an empty list would assert. The expected number is 12.3456 s
        // rounded to the nearest millisecond.
        QTRY_COMPARE(f.last()->seeks.value(f.last()->seeks.size() - 1), qint64(12'346));
        // 41 s lies in the third chapter, from 40 to 60 s. The position is a plain field of the
        // fake player, so the manual timers are moved on before the mark is looked for.
        f.last()->position = 41'000;
        f.timers->advance(100ms);
        QTRY_VERIFY(chapters->index(2).data(PanelChapterList::CurrentRole).toBool());
        QVERIFY(!chapters->index(0).data(PanelChapterList::CurrentRole).toBool());

        TabsFixture broken;
        broken.download.chaptersJson = u"[{"_qs;
        auto other = broken.openWithTabs();
        QCOMPARE(other->tabs()->chapters()->rowCount(), 0);
    }

    // No player yet: not ready. One subtitle and no audio: the subtitles
    // header, the track and the off line, which is marked until a track is
    // chosen. A chosen track is recorded once the player took it; a disposed
    // player's refusal leaves the record alone.
    void tracksFollowThePlayer()
    {
        EnglishTranslations english;
        TabsFixture f;
        // The fields are id, language and title. With neither language nor title the line falls
        // back to "Track 1". The track is set before the player is ready, so NotReady below can't
        // be mistaken for a lack of tracks.
        f.trackSource->shown.subtitles = {{u"1"_qs, QString(), QString()}};
        auto model = f.openWithTabs();
        PanelTabsModel* tabs = model->tabs();
        QCOMPARE(tabs->tracksView(), PanelTabsModel::TracksView::NotReady);
        f.becomeReady(*model);
        QCOMPARE(tabs->tracksView(), PanelTabsModel::TracksView::List);
        QCOMPARE(trackLines(*tabs->tracks()),
                 (QStringList{u"Header:Subtitles (1)"_qs, u"Subtitle:Track 1"_qs, u"Off:Off*"_qs}));

        // The "auto" entry is neither listed nor counted, so three audio entries give a header of
        // 2. An audio line prefers the language, "eng" over "Main", whereas a subtitle line
        // prefers the title, "Français" over "fra".
        f.trackSource->shown.audio = {{u"auto"_qs, {}, {}}, {u"1"_qs, u"eng"_qs, u"Main"_qs}, {u"2"_qs, {}, {}}};
        f.trackSource->shown.subtitles = {{u"1"_qs, u"fra"_qs, u"Français"_qs}};
        f.trackSource->publish();
        QCOMPARE(trackLines(*tabs->tracks()),
                 (QStringList{u"Header:Audio tracks (2)"_qs, u"Audio:eng"_qs, u"Audio:Track 2"_qs,
                              u"Header:Subtitles (1)"_qs, u"Subtitle:Français"_qs, u"Off:Off*"_qs}));

        // The argument is a row of the whole list, headers included: rows 0 and 3 are headers, 1
        // and 2 audio, 4 the subtitle and 5 the off line. Row 2 is therefore audio track 2.
        tabs->selectTrack(2);
        QTRY_COMPARE(f.audioChoice->state().id, u"2"_qs);
        QCOMPARE(f.last()->audio.id, u"2"_qs);
        QCOMPARE(tabs->tracks()->lines()[2].selected, true);
        tabs->selectTrack(4);
        QTRY_COMPARE(f.subtitleChoice->state().id, u"1"_qs);
        QVERIFY(!tabs->tracks()->lines()[5].selected);
        // Choosing the off line records the id "no", the same value the cell started with.
        tabs->selectTrack(5);
        QTRY_COMPARE(f.subtitleChoice->state().id, u"no"_qs);

        f.last()->disposedFlag = true;
        tabs->selectTrack(1);
        // Nothing is expected to change, so a waiting comparison would pass at once and prove
        // nothing. Running the event loop first gives a wrong late write the chance to show.
        QCoreApplication::processEvents();
        QCOMPARE(f.audioChoice->state().id, u"2"_qs);

        f.trackSource->shown = {};
        f.trackSource->publish();
        QCOMPARE(tabs->tracksView(), PanelTabsModel::TracksView::Empty);
    }

    // libmpv's track list of a file ffmpeg made with two audio tracks and a
    // subtitle: ids, languages and titles as stored; nothing once disposed.
    void theTracksOfARealFile()
    {
        // Declared first so that it is destroyed last, after the player that opened a file in it.
        QTemporaryDir dir;
        const QString subtitles = dir.filePath(u"subs.srt"_qs);
        writeFile(subtitles, "1\n00:00:00,000 --> 00:00:01,500\nBonjour\n");
        const QString clip = dir.filePath(u"tracks.mkv"_qs);
        QStringList arguments{u"-hide_banner"_qs, u"-loglevel"_qs, u"error"_qs, u"-y"_qs};
        // Each "-f lavfi" applies to the input that follows it. The inputs are numbered by order:
        // 0 the picture, 1 and 2 the tones, 3 the subtitle file; the -map options below use these
        // numbers.
        arguments << u"-f"_qs << u"lavfi"_qs << u"-i"_qs << u"testsrc2=size=160x120:rate=10"_qs;
        arguments << u"-f"_qs << u"lavfi"_qs << u"-i"_qs << u"sine=frequency=330"_qs;
        arguments << u"-f"_qs << u"lavfi"_qs << u"-i"_qs << u"sine=frequency=550"_qs << u"-i"_qs << subtitles;
        arguments << u"-map"_qs << u"0:v"_qs << u"-map"_qs << u"1:a"_qs << u"-map"_qs << u"2:a"_qs << u"-map"_qs << u"3:s"_qs;
        // These specifiers count the output's streams by type, so a:1 is the second mapped tone.
        // The first audio track and the subtitle get no title, which makes the expected titles
        // below empty.
        arguments << u"-metadata:s:a:0"_qs << u"language=eng"_qs << u"-metadata:s:a:1"_qs << u"language=deu"_qs;
        arguments << u"-metadata:s:a:1"_qs << u"title=Commentary"_qs << u"-metadata:s:s:0"_qs << u"language=fra"_qs;
        // The generated picture and tones have no end of their own; this limit on the output is
        // what lets ffmpeg finish.
        arguments << u"-t"_qs << u"2"_qs << u"-c:v"_qs << u"libx264"_qs << u"-preset"_qs << u"ultrafast"_qs;
        arguments << u"-c:a"_qs << u"aac"_qs << u"-c:s"_qs << u"srt"_qs << clip;
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_qs, arguments);
        // waitForFinished is false both on a timeout and when ffmpeg can't be started, so the exit
        // code is read only after a real end. ffmpeg's own error text becomes the failure message.
        QVERIFY2(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());

        MpvPlayer::Options options;
        options.audio = false;
        auto player = std::make_shared<MpvPlayer>(options);
        waitTask(player->open(clip));
        const std::shared_ptr<const PanelTrackSource> source = mediaPlayerTrackSource();
        const PanelTracks tracks = source->tracks(*player);
        // Ids are counted separately for each type, so the first audio track and the subtitle both
        // have id 1.
        QCOMPARE(tracks.audio, (QList<PanelTrack>{{u"1"_qs, u"eng"_qs, QString()}, {u"2"_qs, u"deu"_qs, u"Commentary"_qs}}));
        QCOMPARE(tracks.subtitles, (QList<PanelTrack>{{u"1"_qs, u"fra"_qs, QString()}}));
        player->dispose();
        QCOMPARE(source->tracks(*player), PanelTracks{});
    }

    // Each tab at the panel's width, light and dark; a click on a chapter
    // line seeks there. The pictures go to the screenshot folder.
    void theTabsAsDrawn_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const QString theme = dark ? u"dark"_qs : u"light"_qs;
            // The row name becomes part of the picture's file name, so it must stay unique and fit
            // for a file name. The numbers 0, 1 and 2 are the tab values for queue, tracks and
            // chapters.
            QTest::newRow(qPrintable(u"queue-"_qs + theme)) << 0 << dark;
            QTest::newRow(qPrintable(u"tracks-"_qs + theme)) << 1 << dark;
            QTest::newRow(qPrintable(u"chapters-"_qs + theme)) << 2 << dark;
        }
    }
    void theTabsAsDrawn()
    {
        QFETCH(int, tab);
        QFETCH(bool, dark);
        EnglishTranslations english;
        TabsFixture f;
        f.download.chaptersJson = threeChapters;
        // Set before fillQueue so that the copied clips carry the uploader too and their lines
        // show it.
        f.download.uploader = u"Some Channel"_qs;
        f.fillQueue(3);
        f.trackSource->shown.audio = {{u"1"_qs, u"eng"_qs, {}}, {u"2"_qs, u"deu"_qs, {}}};
        // The title holds markup so that the picture shows how such text is drawn.
        f.trackSource->shown.subtitles = {{u"1"_qs, u"eng"_qs, u"English <b>CC</b>"_qs}};
        auto model = f.openWithTabs();
        f.becomeReady(*model);
        const QByteArray scene = R"(
import QtQuick
import Korvel.DownloadDetail
import Korvel.Theme
Rectangle {
    id: root
    required property PanelTabsModel model
    required property bool dark
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = root.dark }
    PanelTabs {
        x: 16
        y: 16
        width: parent.width - 32
        model: root.model
        availableHeight: 900
    }
})";
        // Both names match required properties of the scene, which can't be created without them.
        // With the root 352 wide, the margins of 16 leave the tabs 320, the width used in the
        // viewportHeight rows. The view is declared after the model and so is destroyed before the
        // object it shows.
        auto view = makeView(scene, {{u"model"_qs, QVariant::fromValue<QObject*>(model->tabs())}, {u"dark"_qs, dark}},
                             QSize(352, 320));
        QVERIFY(view);
        // The download has chapters, so the chapters tab would be open by default; the row's tab
        // has to be set explicitly.
        model->tabs()->setCurrentTab(tab);
        QTRY_VERIFY(findItem(view->rootObject(), u"right_panel_tabs"_qs));
        if (tab == 2) {
            QQuickItem* line = nullptr;
            // The lookup is repeated, and the pointer assigned anew, until the line exists. Lines
            // are numbered from 0, so this is the third chapter, which starts at 40 s.
            QTRY_VERIFY((line = findItem(view->rootObject(), u"right_panel_chapter_2"_qs)));
            // The point is given inside the line and mapped to the scene, because the click is
            // sent to the window.
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, line->mapToScene(QPointF(40, 20)).toPoint());
            QTRY_COMPARE(f.last()->seeks.value(f.last()->seeks.size() - 1), qint64(40'000));
            f.timers->advance(100ms);
        }
        QCoreApplication::processEvents();
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // save() reports failure only by its result, so a folder that can't be written fails the
        // test. A row such as "queue-light" gives right-panel-tab-queue-light.png.
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/right-panel-tab-"_qs + name + u".png"_qs));
    }
};

KORVEL_TEST_CLASS(TstPanelTabs);
#include "tst_panel_tabs.moc"
