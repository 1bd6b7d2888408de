/*
 * Tests how a download row is tied to the playlist, batch or post it came from. The id functions
 * build and take apart group ids, PlaylistContextHolder keeps a placement per URL until it is
 * consumed, and stampDownloadGroup writes such a placement or a source scope into a
 * DownloadEntity. PlaylistDownloadService then uses URLs and the stamped ids to drop duplicates
 * and to find finished downloads again. The ids are plain strings, so their exact form is what
 * these tests hold fixed.
 */
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"
#include "features/download_runtime/domain/runtime/download_source_identity_context.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/download_runtime/domain/runtime/playlist_download_service.h"
#include "features/download_runtime/domain/runtime/playlist_session.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::DownloadGroupIds;

namespace {

// A selection id is the source id, "__sel_" and 16 lower-case hex digits. The literal pins the
// digits as well, so a change in how they are computed shows up in selectionIds.
const QString kSelection = QStringLiteral("yt_PL1__sel_9b5028ab46584563");

// The update time is set by hand because completedIds needs rows that are newer or older than each
// other.
DownloadEntity completed(qint64 id, const QString& url, qint64 updatedSeconds) {
    DownloadEntity row;
    row.id = id;
    row.url = url;
    row.status = DownloadStatus::completed;
    row.updatedAt = Instant(std::chrono::seconds(updatedSeconds));
    return row;
}

// Starts from a fresh row, so a field that stays empty was really left alone by the stamping.
DownloadEntity stamped(const std::optional<PlaylistPlacement>& entry,
                       const std::optional<DownloadSourceIdentityScope>& scope = {}) {
    DownloadEntity row;
    stampDownloadGroup(row, entry, scope);
    return row;
}

} // namespace

class DownloadContextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectionIds() {
        // Ids are trimmed and blank ones dropped before they are combined, so this list equals
        // {"a", "b"}. Their order counts: {"b", "a"} gives another id of the same length.
        QCOMPARE(sourcePlaylistSelectionId(" yt_PL1 ", {"  a ", "", "b"}), kSelection);
        QCOMPARE(sourcePlaylistSelectionId("yt_PL1", {"b", "a"}).size(), kSelection.size());
        QVERIFY(sourcePlaylistSelectionId("yt_PL1", {"b", "a"}) != kSelection);
        QCOMPARE(sourcePlaylistSelectionId("   ", {"a"}), "");
        // When no entry id is left, the source id is returned without a suffix.
        QCOMPARE(sourcePlaylistSelectionId("yt_PL1", {" ", ""}), "yt_PL1");
        // An id that already has a selection suffix is returned unchanged, so applying the
        // function twice does not stack suffixes.
        QCOMPARE(sourcePlaylistSelectionId(kSelection, {"x"}), kSelection);
    }

    void idForms() {
        // Building a batch id keeps the space, while the checks below ignore spaces around an id.
        QCOMPARE(batchDownloadGroupId(" x"), "batch_ x");
        QVERIFY(isBatchDownloadGroupId("  batch_1"));
        QVERIFY(!isYouTubeSourcePlaylistId("yt_"));
        QVERIFY(isYouTubeSourcePlaylistId(" yt_x "));
        QVERIFY(isSourcePlaylistSelectionId(kSelection));
        QVERIFY(isSourceExecutionGroupId("run7__sel_0123456789abcdef"));
        // The suffix must be lower-case hex, and the next case shows that something has to stand
        // before it.
        QVERIFY(!isSourceExecutionGroupId("run7__sel_0123456789ABCDEF"));
        QVERIFY(!isSourceExecutionGroupId("__sel_0123456789abcdef"));
        QVERIFY(isDownloadSourceGroupId("run7__sel_0123456789abcdef"));
        QVERIFY(!isDownloadSourceGroupId("single_7"));
        QCOMPARE(stableSourceIdForSelection(kSelection), "yt_PL1");
        // Only the last suffix is removed, so one of the two remains. A batch id with a suffix has
        // no stable source and gives an empty result.
        QCOMPARE(stableSourceIdForSelection("yt_a__sel_0123456789abcdef__sel_0123456789abcdef"),
                 "yt_a__sel_0123456789abcdef");
        QCOMPARE(stableSourceIdForSelection("batch_x__sel_0123456789abcdef"), std::nullopt);
        QCOMPARE(canonicalYouTubeSourcePlaylistId(kSelection), "yt_PL1");
        QCOMPARE(canonicalYouTubeSourcePlaylistId(" batch_9 "), "batch_9");
    }

    void holderNotes() {
        PlaylistContextHolder holder;
        // The index is the position in the list, counted from zero, unless the map names one: u2
        // gets 1 and u3 gets 7 instead of 2.
        holder.stampBatch({"u1", "u2", "u3"}, "batch_A", {{"u3", 7}}, "Mix");
        QCOMPARE(holder.peek("u2"), (PlaylistPlacement{"batch_A", 1, "Mix"}));
        QCOMPARE(holder.peek("u3"), (PlaylistPlacement{"batch_A", 7, "Mix"}));
        holder.stampBatch({"u2"}, "batch_B", {}, "Other");
        // Clearing is limited to the named group. The later stamp moved u2 to batch_B, so it
        // survives while u1 goes.
        holder.clearForUrls({"u1", "u2"}, "batch_A");
        QVERIFY(!holder.hasPendingUrl("u1"));
        QCOMPARE(holder.peek("u2")->groupId, "batch_B");
        // Consuming hands the placement out once and removes it, whereas peek leaves it in place.
        QCOMPARE(holder.consume("u2")->groupId, "batch_B");
        QCOMPARE(holder.consume("u2"), std::nullopt);
        QVERIFY(holder.hasPendingUrl("u3"));
    }

    void holderIsBounded() {
        PlaylistContextHolder holder;
        QStringList urls;
        // The loop runs to capacity inclusive and makes one URL too many, which pushes out the
        // first one.
        for (int i = 0; i <= PlaylistContextHolder::capacity; ++i)
            urls << QString("u%1").arg(i);
        holder.stampBatch(urls, "batch_A", {}, "Big");
        QCOMPARE(holder.size(), PlaylistContextHolder::capacity);
        QVERIFY(!holder.hasPendingUrl("u0"));
        QVERIFY(holder.hasPendingUrl(urls.last()));
    }

    void rowStamps() {
        // A batch has no source of its own, so the group id goes into the selection id and the
        // source id stays empty.
        const auto batch = stamped(PlaylistPlacement{"batch_0b7e", 2, "Batch"});
        QCOMPARE(batch.sourceKind, "batch");
        QCOMPARE(batch.sourceSelectionId, "batch_0b7e");
        QCOMPARE(batch.sourceId, std::nullopt);
        QCOMPARE(batch.playlistIndex, 2);

        const auto selection = stamped(PlaylistPlacement{kSelection, 0, "List"});
        QCOMPARE(selection.sourceKind, "youtube_playlist");
        QCOMPARE(selection.sourceSelectionId, kSelection);
        QCOMPARE(selection.sourceId, "yt_PL1");

        // A bare playlist id is not a selection, so neither kind nor selection id is written.
        const auto plain = stamped(PlaylistPlacement{"yt_PL1", 0, "List"});
        QCOMPARE(plain.sourceKind, std::nullopt);
        QCOMPARE(plain.sourceSelectionId, std::nullopt);

        // The post id is taken from the path without the query, while the stored address is only
        // trimmed and keeps "?lang=en".
        const auto post =
            DownloadSourceIdentityContext::forTikTokPost(" https://www.tiktok.com/@u/video/123?lang=en ");
        const auto tiktok = stamped(std::nullopt, post);
        QCOMPARE(tiktok.sourceKind, "tiktok_post");
        QCOMPARE(tiktok.sourceId, "123");
        QVERIFY(DownloadSourceIdentityContext::isTikTokPostSelectionId(tiktok.sourceSelectionId));
        QCOMPARE(tiktok.sourceCollectionUrl, "https://www.tiktok.com/@u/video/123?lang=en");
        QVERIFY(DownloadSourceIdentityContext::forTikTokPost("x").sourceSelectionId !=
                post.sourceSelectionId);

        // Without a post id the playlist rule fills the source id.
        const auto noId = DownloadSourceIdentityContext::forTikTokPost("https://www.tiktok.com/@u");
        QCOMPARE(stamped(PlaylistPlacement{kSelection, 1, "L"}, noId).sourceId, "yt_PL1");
        QCOMPARE(stamped(std::nullopt, noId).sourceId, std::nullopt);
        QVERIFY(!DownloadSourceIdentityContext::isTikTokPostSelectionId(std::nullopt));
    }

    void duplicates() {
        const QStringList urls{"https://youtu.be/abcDEF", "https://www.youtube.com/watch?v=abcDEF&si=share",
                               "https://Example.com/a?utm_source=x", "https://example.com/a",
                               "https://www.youtube.com/watch?v=ABCdef"};
        // The first spelling of each address is kept as written. The short and the long YouTube
        // form share abcDEF, and the host's case and the utm parameter are ignored, but ABCdef is
        // another video because case matters in the id.
        QCOMPARE(PlaylistDownloadService::deduplicateUrls(urls), QStringList({urls[0], urls[2], urls[4]}));
    }

    // For each URL a finished row of the same playlist is preferred over a newer one from
    // elsewhere: 1 beats 2 through its playlist id, and 3 beats 4 through its source id. A failed
    // row never matches, and row 6 from outside is accepted because nothing closer exists.
    void completedIds() {
        auto inPlaylist = completed(1, "https://youtu.be/v1", 100);
        inPlaylist.playlistId = kSelection;
        const auto newerElsewhere = completed(2, "https://www.youtube.com/watch?v=v1", 200);
        auto sameSource = completed(3, "https://example.com/b", 100);
        sameSource.sourceId = "yt_PL1";
        const auto newerOutside = completed(4, "https://example.com/b", 300);
        auto unfinished = completed(5, "https://example.com/c", 100);
        unfinished.status = DownloadStatus::failed;
        const auto outside = completed(6, "https://example.com/d", 100);
        const QList<qint64> ids = PlaylistDownloadService::completedDownloadIdsFor(
            {"https://www.youtube.com/watch?v=v1", "https://example.com/b", "https://example.com/c",
             "https://example.com/d"},
            {inPlaylist, newerElsewhere, sameSource, newerOutside, unfinished, outside}, kSelection);
        QCOMPARE(ids, QList<qint64>({1, 3, 6}));
    }

    void sessions() {
        auto session = PlaylistSession::start("id-1", "Mix", QString("batch_1"), 4);
        QVERIFY(session.phase == PlaylistSessionPhase::extracting);
        QVERIFY(session.isActive);
        QCOMPARE(session.completed + session.failed + session.skipped, 0);
        // The text form includes the type name, so code that compares or stores it must expect the
        // prefix.
        QCOMPARE(toString(PlaylistSessionPhase::queueing), "PlaylistSessionPhase.queueing");
    }
};

KORVEL_TEST_CLASS(DownloadContextTest);
#include "tst_download_context.moc"
