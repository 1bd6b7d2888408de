/*
 * Checks what opening a grouped card leads to: an image carousel, a video queue or an audio queue,
 * and which members go into it. Each row turns file names into completed downloads with ids 1, 2,
 * and so on, passes them to decideGroupedCardOpenAction(), and compares the variant's index, the
 * ids kept and the starting item. An empty list must throw instead.
 */
#include "features/download_list/domain/grouped_card_open_action.h"
#include "list_fixtures.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

class GroupedCardOpenActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decide_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("files"); // download ids are 1, 2, ... in this order
        QTest::addColumn<int>("action");        // the variant's index: carousel, video, audio
        QTest::addColumn<QList<qint64>>("opened");
        using K = GroupedItemKind;
        // Lets the rows below use the enum directly and casts it to int for the test table.
        const auto row = [](const char* name, K kind, QStringList files, int action, QList<qint64> opened) {
            QTest::newRow(name) << int(kind) << files << action << opened;
        };
        row("post: video wins over images", K::tiktokPost, {"a.jpg", "b.png", "c.mp4"}, 1, {3});
        row("post: audio wins over images", K::tiktokPost, {"a.jpg", "b.mp3", "c.webp"}, 2, {2});
        row("post: images only", K::tiktokPost, {"a.jpg", "b.txt", "c.gif"}, 0, {1, 3});
        // With no recognised extension there is nothing to filter by, so the whole list is kept,
        // whereas "b.txt" in the row above is dropped because images were found.
        row("post: nothing known opens everything", K::tiktokPost, {"readme", "b.txt"}, 0, {1, 2});
        row("post: extension case ignored", K::tiktokPost, {"a.jpg", "B.MP4", "c.Mkv"}, 1, {2, 3});
        row("carousel keeps every member", K::imageCarousel, {"a.jpg", "b.mp4", "c.png"}, 0, {1, 2, 3});
        // Playlists and batches skip the sorting by file type that posts get: they open the video
        // queue with all members, even when audio comes first or, as in the next row, when the
        // list holds only an image.
        row("user playlist led by audio", K::userPlaylist, {"a.mp3", "b.mp4"}, 1, {1, 2});
        row("source playlist of images", K::ytSourcePlaylist, {"a.jpg"}, 1, {1});
        row("batch", K::batch, {"a.mp4", "b.flac"}, 1, {1, 2});
    }
    void decide() {
        QFETCH(int, kind);
        QFETCH(QStringList, files);
        QFETCH(int, action);
        QFETCH(QList<qint64>, opened);
        QList<DownloadEntity> downloads;
        // Ids follow position, so in {"a.jpg", "b.png", "c.mp4"} the video has id 3, which is how
        // the expected lists refer to it.
        for (const QString& file : files)
            downloads << download(downloads.size() + 1, DownloadStatus::completed, file);
        const GroupedCardOpenAction decided = decideGroupedCardOpenAction(downloads, GroupedItemKind(kind));
        QCOMPARE(int(decided.index()), action);
        // Brings the three alternatives into one shape: the carousel keeps its members in
        // downloads, the other two in queue. The explicit return type makes both branches yield
        // the same pair.
        const auto [initial, list] = std::visit(
            [](const auto& a) -> std::pair<DownloadEntity, QList<DownloadEntity>> {
                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, OpenImageCarousel>)
                    return {a.initial, a.downloads};
                else
                    return {a.initial, a.queue};
            },
            decided);
        QList<qint64> ids;
        for (const DownloadEntity& d : list)
            ids << d.id;
        QCOMPARE(ids, opened);
        QCOMPARE(initial.id, opened.first());
    }

    // QFAIL is reached only if nothing was thrown. The message is compared in full, so rewording
    // it breaks this test.
    void emptyListIsRefused() {
        try {
            decideGroupedCardOpenAction({}, GroupedItemKind::batch);
            QFAIL("an empty group opened");
        } catch (const std::invalid_argument& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("downloads: Grouped card cannot be opened with an empty download list"));
        }
    }
};

KORVEL_TEST_CLASS(GroupedCardOpenActionTest);
#include "tst_grouped_card_open_action.moc"
