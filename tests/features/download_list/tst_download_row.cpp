/*
 * Checks which context menu a download row gets and how the row is presented, for the different
 * statuses and contexts. Menu cases hand a download and a DownloadMenuContext to
 * DownloadMenuModel::build and flatten the result with shape(), so a whole menu is compared as one
 * string. Presenter cases go through row(), which fixes the palette so that just the download and
 * its context vary. Slots with a _data partner run once per row of that partner's table, fetching
 * the columns by name.
 */
#include "features/download_list/domain/download_menu_model.h"
#include "features/download_list/domain/download_row_presenter.h"
#include "list_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// QTest stores data columns by metatype, so the context must be declared as one before addColumn
// and QFETCH can use it. The macro specializes a Qt template and has to stand at global scope,
// hence the fully qualified name.
Q_DECLARE_METATYPE(korvel::DownloadMenuContext)

namespace {

// The menu as one line of entry names: groups as name(children), dividers as "|".
QString shape(const QList<DownloadMenuEntry>& entries)
{
    QStringList out;
    for (const DownloadMenuEntry& e : entries) {
        switch (e.kind) {
        case DownloadMenuEntry::Kind::divider: out << QStringLiteral("|"); break;
        // These three kinds print alike and differ in the name put before the bracket.
        case DownloadMenuEntry::Kind::priority:
        case DownloadMenuEntry::Kind::group:
        case DownloadMenuEntry::Kind::playlist: {
            QStringList children;
            // Children are printed one level deep. A checked child gets a star, so a priority
            // group with normal chosen reads priority(low,normal*,high).
            for (const DownloadMenuEntry& c : e.children)
                children << (c.checked ? c.name + QLatin1Char('*') : c.name);
            // Priority and playlist entries print a fixed word; a group prints its own name, such
            // as source or organize.
            const QString name = e.kind == DownloadMenuEntry::Kind::priority  ? QStringLiteral("priority")
                                 : e.kind == DownloadMenuEntry::Kind::playlist ? QStringLiteral("playlist")
                                                                               : e.name;
            out << name + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
            break;
        }
        // Plain entries print just their name: a check mark or children on one of them would not
        // show in the string.
        default: out << e.name;
        }
    }
    return out.join(QLatin1Char(' '));
}

// Presents a download under one fixed palette, so a test that passes no context sees the default
// row for that download.
DownloadRowView row(const DownloadEntity& d, DownloadRowContext c = {})
{
    return DownloadRowPresenter::present(d, c, DownloadListPalette::of(Brand::korvel, false));
}

} // namespace

// Keeps no state between slots: each builds its own downloads, so the slots can run in any order.
class DownloadRowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuForEveryStatus_data()
    {
        // The names given here must match the QFETCH names in the slot, and each row must stream
        // its values in this order and with these types.
        QTest::addColumn<DownloadEntity>("download");
        QTest::addColumn<DownloadMenuContext>("context");
        QTest::addColumn<QString>("expected");
        DownloadEntity pending = download(1, DownloadStatus::pending);
        // Priority 5 is expected to tick normal. Pending is the one status in this table whose
        // menu carries the priority group.
        pending.priority = 5;
        QTest::newRow("pending") << pending << DownloadMenuContext{}
                                 << "startNow schedule | cancel source(copyUrl,openInBrowser) editNote | priority(low,normal*,high)";
        QTest::newRow("downloading") << download(1, DownloadStatus::downloading) << DownloadMenuContext{}
                                     << "pause | cancel source(copyUrl,openInBrowser) editNote";
        // The download stays paused while the context says it waits for a slot. The expected menu
        // then has no action to resume or start it, and begins with cancel without a divider in
        // front.
        DownloadMenuContext waiting;
        waiting.waitsForSlot = true;
        QTest::newRow("paused waiting for a slot")
            << download(1, DownloadStatus::paused) << waiting << "cancel source(copyUrl,openInBrowser) editNote";
        QTest::newRow("completed video")
            << download(1) << DownloadMenuContext{}
            << "openFile file(showInFolder,convert) playback(playNext,addToQueue) "
               "source(copyUrl,openInBrowser,copyFilePath) organize(editNote,addToPlaylist) | delete";
        QTest::newRow("completed image")
            << download(1, DownloadStatus::completed, QStringLiteral("p.jpg")) << DownloadMenuContext{}
            << "openFile showInFolder source(copyUrl,openInBrowser,copyFilePath) organize(editNote,addToPlaylist) | delete";
        // With the file gone, redownload takes the place of openFile, the file and playback groups
        // disappear and copyFilePath drops out of source. Notes, playlists and delete remain.
        DownloadMenuContext missing;
        missing.fileMissing = true;
        QTest::newRow("completed, file missing")
            << download(1) << missing
            << "redownload source(copyUrl,openInBrowser) organize(editNote,addToPlaylist) | delete";
        QTest::newRow("failed") << download(1, DownloadStatus::failed) << DownloadMenuContext{}
                                << "retry reportError source(copyUrl,openInBrowser) editNote | delete";
        QTest::newRow("cancelled") << download(1, DownloadStatus::cancelled) << DownloadMenuContext{}
                                   << "retry source(copyUrl,openInBrowser) editNote | delete";
        QTest::newRow("waiting for network")
            << download(1, DownloadStatus::waitingForNetwork) << DownloadMenuContext{}
            << "retry reportError | cancel source(copyUrl,openInBrowser) editNote | delete";
        // Two playlist entries are enough to be gathered in a playlist group; moveUp is absent
        // because the context does not allow it.
        DownloadMenuContext downOnly;
        downOnly.canMoveDown = true;
        downOnly.canRemoveFromPlaylist = true;
        QTest::newRow("playlist submenu")
            << download(1, DownloadStatus::cancelled) << downOnly
            << "retry source(copyUrl,openInBrowser) editNote | delete | playlist(moveDown,remove)";
        // A single playlist entry is not wrapped in a group: the menu ends in a plain remove
        // rather than playlist(remove).
        DownloadMenuContext removeOnly;
        removeOnly.canRemoveFromPlaylist = true;
        QTest::newRow("lone playlist entry")
            << download(1, DownloadStatus::cancelled) << removeOnly
            << "retry source(copyUrl,openInBrowser) editNote | delete | remove";
    }

    void menuForEveryStatus()
    {
        // From here on, download names the fetched entity and hides the fixture function of the
        // same name.
        QFETCH(DownloadEntity, download);
        QFETCH(DownloadMenuContext, context);
        QFETCH(QString, expected);
        // The menu builder takes both the stored download and the one the user sees. They differ
        // just for a row waiting for a slot, which is stored as paused but shown as queued; the
        // lambda runs at once and returns such a copy.
        const DownloadEntity shown = context.waitsForSlot ? [&] {
            DownloadEntity queued = download;
            queued.status = DownloadStatus::queued;
            return queued;
        }() : download;
        QCOMPARE(shape(DownloadMenuModel::build(download, shown, context)), expected);
    }

    void primaryAction_data()
    {
        QTest::addColumn<DownloadEntity>("download");
        QTest::addColumn<bool>("fileMissing");
        // The action travels as an int, a type QTest already knows, so the enum needs no metatype;
        // the slot casts the presented value the same way before comparing.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("label");
        DownloadEntity post = download(1, DownloadStatus::downloading);
        // Same status as the first row, different method: a transfer that posts once is offered
        // cancel where an ordinary one is offered pause.
        post.downloadMethod = DownloadMethod::directPostOnce;
        QTest::newRow("downloading") << download(1, DownloadStatus::downloading) << false
                                     << int(RowPrimaryAction::pause) << "downloads.pause";
        QTest::newRow("one-shot post cancels") << post << false << int(RowPrimaryAction::cancel) << "downloads.cancel";
        QTest::newRow("failed retries") << download(1, DownloadStatus::failed) << false << int(RowPrimaryAction::retry)
                                        << "common.retry";
        QTest::newRow("paused resumes") << download(1, DownloadStatus::paused) << false
                                        << int(RowPrimaryAction::resume) << "downloads.resume";
        QTest::newRow("queued starts") << download(1, DownloadStatus::queued) << false << int(RowPrimaryAction::start)
                                       << "downloadOptions.start";
        QTest::newRow("cancelled retries") << download(1, DownloadStatus::cancelled) << false
                                           << int(RowPrimaryAction::retry) << "common.retry";
        // A finished download has no primary action and an empty label; the next row changes
        // nothing but the missing flag and gets the redownload action.
        QTest::newRow("completed: none") << download(1) << false << int(RowPrimaryAction::none) << "";
        QTest::newRow("missing file") << download(1) << true << int(RowPrimaryAction::recoverMissing)
                                      << "downloads.redownload";
    }

    void primaryAction()
    {
        QFETCH(DownloadEntity, download);
        QFETCH(bool, fileMissing);
        QFETCH(int, action);
        QFETCH(QString, label);
        DownloadRowContext c;
        c.fileMissing = fileMissing;
        const DownloadRowView v = row(download, c);
        QCOMPARE(int(v.primaryAction), action);
        QCOMPARE(v.primaryLabel, label);
    }

    void waitingRowLooksQueued()
    {
        // Stored as paused, but the context turns its look into that of a queued row, with its
        // position 3 shown as #3.
        DownloadEntity d = download(1, DownloadStatus::paused);
        d.queuePosition = 3;
        DownloadRowContext c;
        c.waitingForSlot = true;
        const DownloadRowView v = row(d, c);
        QVERIFY(v.waitsForSlot);
        // An ordinary paused row offers resume; one that waits for a slot must not.
        QVERIFY(!v.hasPrimaryAction);
        QCOMPARE(v.statusLaneText, QStringLiteral("downloadStatus.queued · #3"));
        QCOMPARE(v.thumbnailOpacity, 1.0);
    }

    void completedRowMetadataAndControls()
    {
        DownloadEntity d = download(1, DownloadStatus::completed, QStringLiteral("clip.mp4"));
        // 1.5 GiB is 1610612736 bytes. The expected text is 2 GB, so the size is rounded to whole
        // gigabytes here.
        d.totalBytes = qint64(1.5 * 1024 * 1024 * 1024);
        d.qualityLabel = QStringLiteral("1080p");
        DownloadRowView v = row(d);
        QCOMPARE(v.metadataText, QStringLiteral("MP4  ·  1080p  ·  2 GB"));
        QVERIFY(v.showsCompletedCheck);
        QVERIFY(v.showsOpenFolder);
        QVERIFY(!v.studioTools.isEmpty());
        QVERIFY(v.canOpenFromThumbnail);
        // This label repeats the format apart from its case, so it is left out: the text is not
        // "MP4  ·  mp4  ·  2 GB".
        d.qualityLabel = QStringLiteral("mp4");
        QCOMPARE(row(d).metadataText, QStringLiteral("MP4  ·  2 GB"));
        // Same finished download, now without its file: what needs the file, opening, the folder
        // button and the studio tools, must go.
        DownloadRowContext missing;
        missing.fileMissing = true;
        v = row(d, missing);
        QVERIFY(!v.showsOpenFolder);
        QVERIFY(v.studioTools.isEmpty());
        QVERIFY(!v.canOpenFromThumbnail);
    }

    void qualityBadgeTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hdr") << "1080p60 HDR" << "1080p60 HDR";
        // The bracketed frame rate is cut off, while a rate written into the label, as in 1080p60,
        // stays.
        QTest::newRow("fps") << "1080p (60fps)" << "1080p";
        QTest::newRow("4k") << "Premium 4K HDR" << "4K";
        QTest::newRow("kbps") << "320 kbps" << "320 kbps";
        // A bare K after the number is read as a bit rate, so 320K and 320 kbps end up with the
        // same badge.
        QTest::newRow("k") << "320K" << "320 kbps";
        // A label that matches no known pattern is cut to its first 12 characters, "Very long qu".
        QTest::newRow("long") << "Very long quality label" << "Very long qu";
        QTest::newRow("audio") << "Audio only" << "navigation.audio";
        // An empty result means the row gets no quality text.
        QTest::newRow("best") << "Best available" << "";
    }

    void qualityBadgeTexts()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(DownloadRowPresenter::formatQualityLabel(label), expected);
    }

    void dimmingAndBadges()
    {
        // QCOMPARE allows for tiny rounding differences between doubles, so these fractions can be
        // compared directly.
        QCOMPARE(row(download(1, DownloadStatus::failed)).thumbnailOpacity, 0.68);
        QVERIFY(row(download(1, DownloadStatus::cancelled)).thumbnailGrey);
        QCOMPARE(row(download(1, DownloadStatus::cancelled)).opacity, 0.85);
        DownloadEntity d = download(1);
        d.platform = QStringLiteral("tiktok");
        QCOMPARE(row(d).platformBadge, QStringLiteral("tiktok"));
        // The platform is written with capitals here, and still no badge may appear.
        d.platform = QStringLiteral("YouTube");
        QVERIFY(row(d).platformBadge.isEmpty());
        // The platform goes back to the one that had a badge, so the audio filename alone explains
        // why it is now gone.
        d.platform = QStringLiteral("tiktok");
        d.filename = QStringLiteral("a.mp3");
        QVERIFY(row(d).platformBadge.isEmpty());
        DownloadEntity pending = download(2, DownloadStatus::pending);
        QVERIFY(row(pending).thumbnailShimmer);
        // Only the status changes, which shows that the shimmer belongs to pending and not to
        // queued.
        pending.status = DownloadStatus::queued;
        QVERIFY(!row(pending).thumbnailShimmer);
        // The thumbnail is derived from the page address: the id after v= comes back as a path
        // segment of the image address.
        DownloadEntity placeholder = download(3, DownloadStatus::failed, QStringLiteral("watch.url"));
        placeholder.url = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        QCOMPARE(row(placeholder).thumbnail, QStringLiteral("https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg"));
    }
};

// The moc output is included below the class because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code compiled there.
KORVEL_TEST_CLASS(DownloadRowTest);
#include "tst_download_row.moc"
