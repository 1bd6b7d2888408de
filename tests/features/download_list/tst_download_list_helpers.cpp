/*
 * Pins down what the download list shows for a row or a group: progress text, quality label, icon,
 * source name, thumbnail, main action, processing detail and play queue order. Slots build
 * entities with the fixture helpers, then often change one field and call the helper again, so the
 * order of lines inside a slot matters. Many helpers return an empty optional when there is
 * nothing to show, and a few expected texts are bare keys such as navigation.audio.
 */
#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/domain/download_row_presenter.h"
#include "features/download_list/domain/play_queue_seed.h"
#include "features/download_list/domain/processing_status.h"
#include "list_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
namespace H = korvel::DownloadListHelpers;

namespace {
// Null gives an empty optional, while any text, even a blank one, gives a filled optional. The
// rows below can thus tell a blank label from a missing one.
std::optional<QString> opt(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}
} // namespace

class DownloadListHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same entity is carried through several states, so each check depends on the fields set
    // before it. Without a total the metric falls back to the bytes received, counted in units of
    // 1024: 5 * 1024 * 1024 reads as 5 MB.
    void progressRules()
    {
        DownloadEntity d = download(1, DownloadStatus::downloading);
        d.downloadedBytes = 5 * 1024 * 1024;
        QVERIFY(!H::showsProgress(d)); // unknown total
        QCOMPARE(H::transferMetric(d), QStringLiteral("5 MB"));
        d.status = DownloadStatus::paused;
        QCOMPARE(H::transferMetric(d), QStringLiteral("5 MB"));
        d.status = DownloadStatus::queued;
        d.totalBytes = 10 * 1024 * 1024;
        // A queued entry shows neither metric nor bar, although 5 of 10 MB are already there and
        // the total is known.
        QVERIFY(!H::transferMetric(d));
        QVERIFY(!H::showsProgress(d));
        d.status = DownloadStatus::downloading;
        d.downloadedBytes = 994;
        d.totalBytes = 1000;
        QCOMPARE(H::transferMetric(d), QStringLiteral("99%"));
        // The percentage is rounded, so 12.5 becomes 13, and it is capped at 100 for a fraction
        // above 1.
        QCOMPARE(H::progressPercent(0.125), 13);
        QCOMPARE(H::progressPercent(1.7), 100);
        // Only running and paused members count towards a group's progress.
        DownloadEntity done = download(2);
        done.downloadedBytes = 100;
        done.totalBytes = 100;
        // Entity d gives 994 / 1000. Had the completed one counted, the sum would be 1094 / 1100,
        // about 0.9945, so the exact value shows that it was left out.
        QCOMPARE(*H::aggregateDeterminateProgress({d, done}), 0.994);
    }

    void qualityLabels_data()
    {
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<std::optional<QString>>("expected");
        // A resolution is cut out of a longer label only where a word ends after it, and its case
        // is kept. In 1080p60 the digits follow directly, so the label stays whole.
        QTest::newRow("resolution prefix") << opt("1080P HDR") << opt("1080P");
        QTest::newRow("no word boundary") << opt("1080p60") << opt("1080p60");
        // Labels that name no real quality are hidden, which is an empty optional and not an empty
        // string.
        QTest::newRow("best available") << opt("Best available") << std::optional<QString>();
        QTest::newRow("browser") << opt("From browser") << std::optional<QString>();
        QTest::newRow("audio") << opt("Audio") << opt("navigation.audio");
        QTest::newRow("4K") << opt("4K") << opt("4K");
        QTest::newRow("blank") << opt("  ") << std::optional<QString>();
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    }

    void qualityLabels()
    {
        QFETCH(std::optional<QString>, label);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(H::displayQualityLabel(label), expected);
    }

    // Covers which source wins: a generic label gives way to the execution plan, a concrete label
    // beats the plan, and with no label the plan has to supply the text.
    void effectiveQualityFromPlans()
    {
        DownloadEntity d = download(1);
        d.qualityLabel = QStringLiteral("bestaudio");
        // The blanks around mp3 are deliberate: the format is trimmed and put in upper case before
        // the bitrate is added.
        d.executionPlanJson = QStringLiteral("{\"version\":1,\"url\":\"https://e/x\",\"extractAudio\":true,"
                                             "\"audioFormat\":\" mp3 \",\"audioBitrateKbps\":192}");
        QCOMPARE(H::effectiveQualityLabel(d), QStringLiteral("MP3 · 192kbps"));
        d.qualityLabel = QStringLiteral("128 kbps");
        QCOMPARE(H::effectiveQualityLabel(d), QStringLiteral("128 kbps"));
        d.qualityLabel.reset();
        // The last part of the range, 3, becomes the photo number in the label.
        d.executionPlanJson = QStringLiteral("{\"kind\":\"gallerydl\",\"version\":1,\"range\":\"tiktok:photo:3\"}");
        QCOMPARE(H::effectiveQualityLabel(d), QStringLiteral("Photo 3"));
    }

    // With the flag set, a failed, paused or cancelled download is presented as queued. One that
    // is completed, running or pending keeps its own status, and without the flag a failed one
    // stays failed.
    void displayedDownloadWaitsAsQueued()
    {
        for (const DownloadStatus status : {DownloadStatus::failed, DownloadStatus::paused, DownloadStatus::cancelled})
            QCOMPARE(int(H::displayedDownload(download(1, status), true).status), int(DownloadStatus::queued));
        for (const DownloadStatus status :
             {DownloadStatus::completed, DownloadStatus::downloading, DownloadStatus::pending})
            QCOMPARE(int(H::displayedDownload(download(1, status), true).status), int(status));
        QCOMPARE(int(H::displayedDownload(download(1, DownloadStatus::failed), false).status), int(DownloadStatus::failed));
    }

    // The failed clip gets the generic icon and takes its colour from the status. File names are
    // matched without regard to case, as a.M4A shows, and an extension is the last suffix with its
    // dot, so archive.tar.gz gives .gz.
    void fileKinds()
    {
        const auto palette = DownloadListPalette::of(Brand::korvel, false);
        const DownloadEntity wmv = download(1, DownloadStatus::failed, QStringLiteral("clip.WMV"));
        QCOMPARE(H::fileIcon(wmv), QStringLiteral("insert_drive_file"));
        QCOMPARE(H::fileTypeColor(palette, wmv), H::statusColor(palette, DownloadStatus::failed));
        QCOMPARE(H::fileIcon(download(1, DownloadStatus::completed, QStringLiteral("a.M4A"))), QStringLiteral("music_note"));
        QCOMPARE(download(1, DownloadStatus::completed, QStringLiteral("archive.tar.gz")).fileExtension(), QStringLiteral(".gz"));
    }

    void sources()
    {
        // An unknown platform falls back to the host of the address, in lower case and without the
        // www prefix. If the address can't be read either, the name is empty.
        QCOMPARE(H::sourceDisplayName(QStringLiteral("unknown"), QStringLiteral("https://WWW.Example.COM/a")),
                 QStringLiteral("example.com"));
        QCOMPARE(H::sourceDisplayName(QString(), QStringLiteral("::not a url")), QString());
        QCOMPARE(H::sourceDisplayName(QStringLiteral("tiktok"), QString()), QStringLiteral("TikTok"));
        // Only scheme, host and port survive: the port 8443 has to stay, since the icon is asked
        // from the same server, while path and query are dropped. Schemes such as ftp and file
        // give no icon.
        QCOMPARE(H::sourceFaviconUri(QStringLiteral("HTTPS://Example.com:8443/x?y")),
                 QStringLiteral("https://example.com:8443/favicon.ico"));
        QVERIFY(!H::sourceFaviconUri(QStringLiteral("ftp://example.com/a")));
        QVERIFY(!H::sourceFaviconUri(QStringLiteral("file:///tmp/a")));
        QCOMPARE(H::extractionSourceLabel(QStringLiteral("https://youtu.be/abc")), QStringLiteral("YouTube"));
        QCOMPARE(H::extractionSourceLabel(QStringLiteral("https://www.site.org/v")), QStringLiteral("site.org"));
        // The scheme goes, and so does a slash that stands alone as the path; a longer path is
        // kept.
        QCOMPARE(H::extractionDisplayUrl(QStringLiteral("https://site.org/")), QStringLiteral("site.org"));
        QCOMPARE(H::extractionDisplayUrl(QStringLiteral("https://site.org/a/b")), QStringLiteral("site.org/a/b"));
    }

    // The order of choice is the thumbnail of the member at index 1, then the fallback passed in,
    // then another member's thumbnail. Once c has none, f.jpg beats b.jpg, and without a fallback
    // b.jpg at index 2 comes before a.jpg, which has no index.
    void representativeThumbnail()
    {
        DownloadEntity a = download(1);
        DownloadEntity b = inPlaylist(download(2), QStringLiteral("p"), 2);
        DownloadEntity c = inPlaylist(download(3), QStringLiteral("p"), 1);
        a.thumbnail = QStringLiteral("a.jpg");
        b.thumbnail = QStringLiteral("b.jpg");
        c.thumbnail = QStringLiteral("c.jpg");
        QCOMPARE(H::playlistRepresentativeThumbnail({a, b, c}), QStringLiteral("c.jpg"));
        c.thumbnail.reset();
        QCOMPARE(H::playlistRepresentativeThumbnail({a, b, c}, QStringLiteral("f.jpg")), QStringLiteral("f.jpg"));
        QCOMPARE(H::playlistRepresentativeThumbnail({a, b, c}), QStringLiteral("b.jpg"));
        a.thumbnail.reset();
        b.thumbnail.reset();
        // A blank fallback counts as none, so the result is empty once no member has a thumbnail.
        QVERIFY(!H::playlistRepresentativeThumbnail({a, b, c}, QStringLiteral("  ")));
    }

    void groupedPrimaryAction()
    {
        GroupedItem carousel;
        carousel.kind = GroupedItemKind::imageCarousel;
        carousel.downloads = {download(1), download(2)};
        QCOMPARE(H::groupedPrimaryActionFor(carousel, false), GroupedPrimaryAction::openCarousel);
        QCOMPARE(H::groupedPrimaryActionFor(carousel, true), GroupedPrimaryAction::none);
        GroupedItem cancelled;
        cancelled.downloads = {download(1, DownloadStatus::cancelled)};
        QCOMPARE(H::groupedPrimaryActionFor(cancelled, false), GroupedPrimaryAction::delete_);
        GroupedItem session;
        session.downloads = {download(1, DownloadStatus::failed)};
        PlaylistSession active;
        active.isActive = true;
        session.session = active;
        // An active session decides before the members do: the failed download does not matter
        // while there is a session to cancel.
        QCOMPARE(H::groupedPrimaryActionFor(session, false), GroupedPrimaryAction::cancelSession);
    }

    void groupCommandsReachEveryMember()
    {
        // A history group carries one representative; its command must act on
        // every live member, whichever selection of the playlist it came from.
        GroupedItem group;
        group.kind = GroupedItemKind::ytSourcePlaylist;
        group.groupId = QStringLiteral("yt_PL1");
        group.downloads = {inPlaylist(download(1), QStringLiteral("yt_PL1__sel_0123456789abcdef"), 1)};
        const QList<DownloadEntity> live = {
            inPlaylist(download(1), QStringLiteral("yt_PL1__sel_0123456789abcdef"), 1),
            inPlaylist(download(2), QStringLiteral("yt_PL1__sel_fedcba9876543210"), 2),
            inPlaylist(download(3), QStringLiteral("yt_PL1"), 3), inPlaylist(download(4), QStringLiteral("yt_PL2"), 1)};
        // Downloads 1 and 2 carry different selection suffixes and 3 has none, yet all three
        // belong to yt_PL1. Download 4 belongs to yt_PL2 and must stay out.
        QCOMPARE(H::resolveGroupedActionDownloads(group, live).size(), 3);
        GroupedItem post;
        post.kind = GroupedItemKind::tiktokPost;
        post.groupId = QStringLiteral("tiktok_post_gone");
        post.downloads = {download(8)};
        // When no live download matches the group, its own representative is used, so the command
        // still has a target.
        QCOMPARE(H::resolveGroupedActionDownloads(post, live).first().id, 8);
    }

    // Output waiting comes first, then the encode percentage, then the elapsed time. The time runs
    // from the start of the processing state, 65 seconds ago, and not from the encode entry, 45
    // seconds ago.
    void processingDetail()
    {
        const Instant now = Instant(std::chrono::seconds(1'700'000'000));
        ProcessingState state{false, now - std::chrono::seconds(65), 1};
        QCOMPARE(state.detail(now, std::nullopt), QStringLiteral("1:05"));
        MediaOutputProgressEntry encode{now - std::chrono::seconds(45), std::nullopt, 0.999, std::nullopt};
        // The percentage is cut off and not rounded, so 0.999 does not claim 100% before the end.
        QCOMPARE(state.detail(now, encode), QStringLiteral("99%"));
        encode.fraction = 0.004;
        QCOMPARE(state.detail(now, encode), QStringLiteral("0%"));
        encode.fraction = 0;
        // A fraction of exactly 0 means no progress is known, unlike 0.004, which shows as 0%. The
        // text returns to the elapsed time.
        QCOMPARE(state.detail(now, encode), QStringLiteral("1:05"));
        QVERIFY(!state.fraction(encode));
        state.waitingForOutputSlot = true;
        encode.fraction = 0.5;
        QCOMPARE(state.detail(now, encode), QStringLiteral("downloads.waitingForOutputSlot"));
        const ProcessingState unknown{false, std::nullopt, 1};
        QVERIFY(!unknown.detail(now, std::nullopt));
        QCOMPARE(formatProcessingElapsed(std::chrono::seconds(3599)), QStringLiteral("59:59"));
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours are not folded into days, and a
        // negative span, as after a clock change, reads as 0:00.
        QCOMPARE(formatProcessingElapsed(std::chrono::seconds(3725)), QStringLiteral("1:02:05"));
        QCOMPARE(formatProcessingElapsed(std::chrono::hours(100)), QStringLiteral("100:00:00"));
        QCOMPARE(formatProcessingElapsed(-std::chrono::seconds(5)), QStringLiteral("0:00"));
    }

    void queueSeeds()
    {
        const QString group = QStringLiteral("src__sel_0123456789abcdef");
        const QList<DownloadEntity> all = {inPlaylist(download(1), group, 3), inPlaylist(download(2), group, std::nullopt),
                                           inPlaylist(download(3), group, 1), download(4)};
        // The queue follows the playlist index with unindexed members last, so the ids run 3, 1,
        // 2. Download 1 was the one chosen, hence start index 1.
        const PlaylistQueueSeed seed = PlaylistQueueSeeds::selectPlaylistQueueSeed(all, all[0]);
        QCOMPARE(seed.downloads.size(), 3);
        QCOMPARE(seed.downloads[0].id, 3);
        QCOMPARE(seed.downloads[2].id, 2);
        QCOMPARE(seed.startIndex, 1);
        // Download 4 is in no source playlist, so there is no queue to seed.
        QVERIFY(PlaylistQueueSeeds::selectPlaylistQueueSeed(all, all[3]).isEmpty());
        const QList<PlaylistLibraryEntry> library = {{QStringLiteral("user:a"), {all[0], all[3]}},
                                                     {QStringLiteral("user:b"), {all[3], all[0]}}};
        // The named playlist decides the position: download 1 is second in user:b. With no name
        // given the result is 0, its place in user:a, the first entry that holds it.
        QCOMPARE(PlaylistQueueSeeds::selectPlaylistLibraryQueueSeed(QStringLiteral("user:b"), all[0], library).startIndex, 1);
        QCOMPARE(PlaylistQueueSeeds::selectPlaylistLibraryQueueSeed(std::nullopt, all[0], library).startIndex, 0);
    }
};

KORVEL_TEST_CLASS(DownloadListHelpersTest);
#include "tst_download_list_helpers.moc"
