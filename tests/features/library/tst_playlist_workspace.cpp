/*
 * Drives the playlist library at three levels: text formatting and the two paging controllers on
 * their own, the workspace state that joins them, and the rendered scene bound to that state. One
 * repository from the fixture is shared by the store, the picker and the tests' own outside edits,
 * so a change made through one can be read through the others. Playback and the add dialog are
 * replaced by recorders, and the search pause runs on a manual timer. A workspace call may return
 * while lists are still loading, so tests wait for the loading flags to clear before they read
 * rows. The view tests reuse the same fixture for pictures and width checks.
 */
#include "features/download_runtime/data/download_store/repository_queue_store.h"
#include "features/library/data/sql_playlist_library_store.h"
#include "features/library/domain/playlist_playback.h"
#include "features/library/presentation/playlist_detail_controller.h"
#include "features/library/presentation/playlist_library_format.h"
#include "features/library/presentation/playlist_overview_controller.h"
#include "features/library/presentation/screens/playlist_workspace_state.h"
#include "core/l10n/translation_lookups.h"
#include "repository_test_support.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// What was played, and from where.
class RecordingPlayback final : public PlaylistPlayback {
public:
    // Holds the download ids of the latest play in the order handed over. It stays empty until the
    // first call, which is how a test shows that nothing was played.
    QList<qint64> queue;
    // Minus one until play is called, so it cannot be confused with a start at the first entry.
    int startIndex = -1;
    void play(QPointer<QObject>, QList<DownloadEntity> downloads, int start) override {
        // Without this a second play would append to the first, and comparing the queue with one
        // expected list would fail.
        queue.clear();
        for (const DownloadEntity& download : downloads)
            queue << download.id;
        startIndex = start;
    }
};

// Adds the downloads it is given, as the add-downloads dialog would; none
// given is a cancelled dialog.
class ListedPicker final : public PlaylistMediaPicker {
public:
    // Assigned in the Fixture constructor. addMedia dereferences it as soon as toAdd holds an id,
    // so it has to be set before then.
    std::shared_ptr<DownloadRepositoryImpl> repository;
    // A call does not use the list up: the same ids would be added again by the next call unless
    // the test changes them.
    QList<qint64> toAdd;
    // Counts cancelled calls too, so a test can tell a dialog that was cancelled from one that was
    // not opened.
    int asked = 0;
    // The answer is the repository's own addedCount, not the length of toAdd. A failed add leaves
    // through dataOrThrow as an exception for whoever awaits the task.
    QCoro::Task<std::optional<qint64>> addMedia(QPointer<QObject>, QString playlistId, QString) override {
        ++asked;
        if (toAdd.isEmpty())
            co_return std::nullopt;
        auto adding = repository->addToUserPlaylist(toAdd, playlistId);
        const auto added = co_await std::move(adding);
        co_return added.dataOrThrow().addedCount;
    }
};

// Writes the key followed by each argument as name=value, so a count of 2 gives
// "playlistLibrary.unavailableCount count=2". QMap iterates in key order, so the text does not
// depend on the order in which arguments were inserted.
QString named(const QString& key, const QMap<QString, QString>& arguments) {
    QString text = key;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        text += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value();
    return text;
}

} // namespace

// Fixture sits in the public part because the view tests further down build the same one.
class PlaylistWorkspaceTest : public QObject {
    Q_OBJECT

public:
    // Member order matters here: the initializers run from top to bottom and use what stands above
    // them. The store needs repo, and searchTimers needs clock; db belongs to the base, which is
    // built first.
    struct Fixture : RepositoryFixture {
        std::shared_ptr<DownloadRepositoryImpl> repo = repository();
        std::shared_ptr<SqlPlaylistLibraryStore> store = std::make_shared<SqlPlaylistLibraryStore>(
            db, repo, std::make_shared<RepositoryQueueStore>(repo));
        std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
        // Built on the same clock that the workspace receives, so the search pause and the state's
        // notion of now share one source. A test ends the pause by advancing it, not by sleeping.
        std::shared_ptr<ManualTimerSource> searchTimers = std::make_shared<ManualTimerSource>(clock);
        std::shared_ptr<RecordingPlayback> playback = std::make_shared<RecordingPlayback>();
        std::shared_ptr<ListedPicker> picker = std::make_shared<ListedPicker>();

        // Gives the picker the repository that the store was built over, so picked downloads land
        // in the playlists the workspace reads.
        Fixture() { picker->repository = repo; }

        // A finished download whose file is there, with its media item.
        qint64 clip(const QString& name, qint64 seconds = 10) {
            DownloadInsert values;
            values.filename = name;
            // The title is the filename up to its first dot: "clip100.mp4" becomes "clip100",
            // while a name without a dot, such as "notes", is kept whole. Tests compare stored
            // order by these titles.
            values.title = name.section(QLatin1Char('.'), 0, 0);
            values.duration = seconds;
            values.platform = QStringLiteral("youtube");
            // The returned download id is what playlists are filled with and what
            // RecordingPlayback later reports in its queue.
            return insert(DownloadStatus::completed, values);
        }
        QString playlist(const QString& title, const QList<qint64>& members = {}) {
            // A failed creation throws here, during setup, instead of turning up later as a
            // puzzling mismatch in the test body.
            const UserPlaylistAddition made = waitTask(repo->createUserPlaylist(title)).dataOrThrow();
            if (!members.isEmpty())
                waitTask(repo->addToUserPlaylist(members, made.playlistId));
            return made.playlistId;
        }
        // Reads members straight from the store, past the workspace's models, so a test compares
        // what was saved and not what is displayed. The limit of 500 fits the 101-member playlists
        // in one read; a longer playlist would need more than one.
        QStringList storedOrder(const QString& playlistId) {
            QStringList titles;
            for (const PlaylistDetailItem& member :
                 waitTask(store->memberPage({.playlistId = playlistId, .limit = 500})))
                titles << PlaylistLibraryFormat::memberTitle(member);
            return titles;
        }
        // By default the lookups echo keys, so tests compare keys and stay independent of wording.
        // Passing true swaps in the real lookups, which the pictures need.
        std::unique_ptr<PlaylistWorkspaceState> workspace(bool translated = false) {
            PlaylistWorkspaceState::Parts parts;
            parts.store = store;
            parts.playback = playback;
            parts.picker = picker;
            parts.timers = searchTimers;
            parts.clock = clock;
            parts.tr = [](const QString& key) { return key; };
            parts.named = named;
            // The count itself is dropped, so texts built this way show only the key and the named
            // arguments. Tests that need the number read it from the state, for example through
            // openedItemCount.
            parts.counted = [](const QString& key, qint64, const QMap<QString, QString>& arguments) {
                return named(key, arguments);
            };
            if (translated) {
                parts.tr = l10n::translationLookup();
                parts.named = l10n::namedTranslationLookup();
                parts.counted = l10n::byCountTranslationLookup();
            }
            auto state = std::make_unique<PlaylistWorkspaceState>(parts);
            // Tests read overview rows as soon as this returns without asking for a load
            // themselves, so the first load must be over by now.
            settle(*state);
            return state;
        }
        // The macro keeps the event loop running while it polls, which lets suspended coroutines
        // resume. All three flags must be clear at the same moment, because an edit can reload the
        // overview and the open playlist together.
        static void settle(PlaylistWorkspaceState& state) {
            QTRY_VERIFY_WITH_TIMEOUT(!state.overviewLoading() && !state.detailLoading() && !state.detailLoadingMore(), 10000);
        }
    };

private Q_SLOTS:
    // The rows sit on both sides of the points where the form changes: 59 and 65 around the
    // minute, 3599 and 3600 around the hour. Qt Test pairs this table with durationText by name
    // and runs that once for each row.
    void durationText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "00:00";
        QTest::newRow("under a minute") << qint64(59) << "00:59";
        QTest::newRow("a minute and more") << qint64(65) << "01:05";
        QTest::newRow("last before an hour") << qint64(3599) << "59:59";
        QTest::newRow("an hour") << qint64(3600) << "1:00:00";
        // 12 × 3600 + 34 × 60 + 56 = 45296, a value in which hours, minutes and seconds all
        // differ, so swapped parts would show.
        QTest::newRow("hours unpadded") << qint64(45296) << "12:34:56";
    }
    void durationText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(PlaylistLibraryFormat::duration(seconds), text);
    }

    void playlistAndMemberTexts() {
        // Unlike the fixture's version this one writes the number after the key, because the test
        // has to see that the item count reaches the lookup.
        const auto counted = [](const QString& key, qint64 count, const QMap<QString, QString>&) {
            return key + QLatin1Char(':') + QString::number(count);
        };
        PlaylistOverviewItem playlist;
        playlist.itemCount = 3;
        // 250 seconds are 4 × 60 + 10, hence the 04:10 expected below.
        playlist.totalDurationSeconds = 250;
        QCOMPARE(PlaylistLibraryFormat::metadata(playlist, counted, named), "libraryExplorer.itemCount:3  \u00b7  04:10");
        // Unavailable members add a third part with its own separator. That part goes through
        // named and reads count=2, while the item count goes through counted and reads as a colon
        // and 3.
        playlist.unavailableCount = 2;
        QCOMPARE(PlaylistLibraryFormat::metadata(playlist, counted, named),
                 "libraryExplorer.itemCount:3  \u00b7  04:10  \u00b7  playlistLibrary.unavailableCount count=2");

        PlaylistDetailItem member;
        // There is no dot in this name, so there is no extension to show and the subtitle falls
        // back to the whole filename.
        member.filename = QStringLiteral("README");
        member.platform = QStringLiteral("local");
        const auto tr = [](const QString& key) { return key; };
        QCOMPARE(PlaylistLibraryFormat::memberSubtitle(member, tr), "platforms.local  \u00b7  README");
        // Of the three dots only the last one starts the extension, which is shown in upper case.
        // The title, by contrast, keeps the full name.
        member.filename = QStringLiteral("Live.at.home.webm");
        QCOMPARE(PlaylistLibraryFormat::memberSubtitle(member, tr), "platforms.local  \u00b7  WEBM");
        QCOMPARE(PlaylistLibraryFormat::memberTitle(member), "Live.at.home.webm");
        // A title that is present but holds an empty string must fall back to the filename, just
        // as one that was never set does.
        member.title = QString();
        QCOMPARE(PlaylistLibraryFormat::memberTitle(member), "Live.at.home.webm");

        const Instant now = fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(15, 0)));
        const auto clock = std::make_shared<ManualClock>(now);
        const Formatters formatters(QLocale(QStringLiteral("en_US")), named, clock);
        // The expected time comes from the same formatters, so the check is about which form is
        // chosen and not about how the locale spells it.
        QCOMPARE(PlaylistLibraryFormat::updated(QDateTime(QDate(2026, 12, 17), QTime(9, 5)), now, formatters, named),
                 "playlistLibrary.updatedToday time=" + formatters.formatTime(QDateTime(QDate(2026, 12, 17), QTime(9, 5))));
        // Only fifteen hours and a minute before now, yet on the previous calendar day: the day
        // decides between time and date, not the hours elapsed.
        const QDateTime yesterday(QDate(2026, 12, 16), QTime(23, 59));
        QCOMPARE(PlaylistLibraryFormat::updated(yesterday, now, formatters, named), formatters.formatDate(yesterday));
    }

    // Fifty a page by keyset, the boundaries kept; a search from page 0.
    void overviewPages() {
        Fixture f;
        // Mix 00 to Mix 49 and the road trip below make 51 playlists: one full page and a single
        // row left over.
        for (int i = 0; i < 50; ++i)
            f.playlist(QStringLiteral("Mix %1").arg(i, 2, 10, QLatin1Char('0')));
        f.playlist(QStringLiteral("Road trip"));
        PlaylistOverviewController overview(f.store);
        waitTask(overview.loadFirst());
        QCOMPARE(overview.state().items.size(), 50);
        QVERIFY(overview.state().hasNext);
        // Going back from the first page must leave the page at 0 and not below it.
        waitTask(overview.previous());
        QCOMPARE(overview.state().page, 0);
        // The page boundary is remembered by id: this row must not show up again on page 1, and it
        // must be the last row once more after going back.
        const QString lastOfFirst = overview.state().items.constLast().id;
        waitTask(overview.next());
        QCOMPARE(overview.state().page, 1);
        QCOMPARE(overview.state().items.size(), 1);
        QVERIFY(!overview.state().hasNext);
        QVERIFY(overview.state().items.constFirst().id != lastOfFirst);
        // hasNext is false here, so the call has to leave the page number where it is.
        waitTask(overview.next());
        QCOMPARE(overview.state().page, 1);
        waitTask(overview.previous());
        QCOMPARE(overview.state().items.constLast().id, lastOfFirst);

        // The text is trimmed but keeps its case in the state, while matching ignores case, so
        // "TRI" finds "Road trip".
        waitTask(overview.setSearch(QStringLiteral("  TRI ")));
        QCOMPARE(overview.state().search, "TRI");
        QCOMPARE(overview.state().page, 0);
        QCOMPARE(overview.state().items.size(), 1);
        QCOMPARE(overview.state().items.constFirst().title, "Road trip");
        // Spaces alone trim to nothing and lift the filter, which brings back the full first page
        // with another one behind it.
        waitTask(overview.setSearch(QStringLiteral("   ")));
        QCOMPARE(overview.state().items.size(), 50);
        QVERIFY(overview.state().hasNext);
    }

    // A hundred a page; more appended after the last; a failure keeps what was shown.
    void memberPages() {
        Fixture f;
        QList<qint64> clips;
        // 101 clips, clip000 to clip100, exceed one page by exactly one, so the second load brings
        // a single known title.
        for (int i = 0; i < 101; ++i)
            clips << f.clip(QStringLiteral("clip%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
        const QString id = f.playlist(QStringLiteral("Long"), clips);
        PlaylistDetailController detail(f.store, id);
        waitTask(detail.reload());
        QCOMPARE(detail.state().items.size(), 100);
        QVERIFY(detail.state().hasMore);
        QVERIFY(detail.state().items.constFirst().playable());
        waitTask(detail.loadMore());
        QCOMPARE(detail.state().items.size(), 101);
        QCOMPARE(*detail.state().items.constLast().title, "clip100");
        QVERIFY(!detail.state().hasMore);
        // With hasMore false a further call must add nothing; a repeated last page would show as a
        // size above 101.
        waitTask(detail.loadMore());
        QCOMPARE(detail.state().items.size(), 101);

        // A closed database makes the next read fail. The failure has to end up in the state's
        // error, with loading cleared again, so that the list does not look busy forever.
        waitTask(f.db->close());
        waitTask(detail.reload());
        QVERIFY(detail.state().error);
        QVERIFY(!detail.state().loading);
    }

    // A member whose file is missing keeps its place in the list and only stops being playable.
    // The asset row is changed after the playlist was filled, so membership itself is untouched
    // and reload has to pick up the new availability.
    void memberAvailability() {
        Fixture f;
        const qint64 kept = f.clip(QStringLiteral("kept.mp4"));
        const qint64 gone = f.clip(QStringLiteral("gone.mp4"));
        const QString id = f.playlist(QStringLiteral("Mixed"), {kept, gone});
        f.exec(QStringLiteral("UPDATE physical_assets SET availability = 'missing' WHERE filename = 'gone.mp4'"));
        PlaylistDetailController detail(f.store, id);
        waitTask(detail.reload());
        QCOMPARE(detail.state().items.size(), 2);
        QVERIFY(detail.state().items.at(0).playable());
        QCOMPARE(detail.state().items.at(1).availability, "missing");
        QVERIFY(!detail.state().items.at(1).playable());
    }

    // A person makes a playlist, fills it, plays it, reorders, removes and deletes it.
    void workspaceMainPath() {
        Fixture f;
        // The three lengths add up to 30 + 40 + 50 = 120 seconds, which the header must show as
        // 02:00 once all the clips are in.
        const qint64 first = f.clip(QStringLiteral("first.mp4"), 30);
        const qint64 second = f.clip(QStringLiteral("second.mp4"), 40);
        const qint64 third = f.clip(QStringLiteral("third.mp4"), 50);
        auto state = f.workspace();
        QCOMPARE(state->playlists()->rowCount(), 0);

        // Creating trims the title and opens the new playlist at once, so the detail is checked
        // without a call to openPlaylist.
        waitTask(state->create(QStringLiteral("  Evening  ")));
        Fixture::settle(*state);
        QVERIFY(state->detailOpen());
        QCOMPARE(state->openedTitle(), "Evening");
        QCOMPARE(state->members()->rowCount(), 0);
        QCOMPARE(state->playlists()->rowCount(), 1);

        // A cancelled dialog reads nothing again; an add refreshes the header.
        waitTask(state->addMediaTo(state->openedId(), state->openedTitle()));
        QCOMPARE(f.picker->asked, 1);
        QCOMPARE(state->openedItemCount(), 0);
        // The picker writes through the repository and tells the state only how many were added,
        // so the new rows and header must come from a fresh read.
        f.picker->toAdd = {first, second, third};
        waitTask(state->addMediaTo(state->openedId(), state->openedTitle()));
        Fixture::settle(*state);
        QCOMPARE(state->members()->rowCount(), 3);
        QCOMPARE(state->openedItemCount(), 3);
        QVERIFY(state->openedMetadata().contains("02:00"));
        QVERIFY(state->canReorder());

        waitTask(state->play(state->openedId()));
        QCOMPARE(f.playback->queue, (QList<qint64>{first, second, third}));
        QCOMPARE(f.playback->startIndex, 0);
        // The workspace names a member by its media item id, whereas the recorded queue holds
        // download ids; the model's role is where the first kind is found.
        const QString secondId =
            state->members()->data(state->members()->index(1), PlaylistMemberModel::MediaItemIdRole).toString();
        waitTask(state->playItem(secondId));
        QCOMPARE(f.playback->startIndex, 1);

        // The first dragged to the end: second, third, first.
        const qint64 revision = state->opened()->revision;
        // The second argument is the row the member ends up in, so moving 0 to 2 in a list of
        // three puts it last.
        waitTask(state->reorder(0, 2));
        Fixture::settle(*state);
        QCOMPARE(f.storedOrder(state->openedId()), (QStringList{"second", "third", "first"}));
        // All three members changed places, yet one reorder raises the revision by just one.
        QCOMPARE(state->opened()->revision, revision + 1);

        // A change made elsewhere leaves the revision stale: refused, then re-read.
        waitTask(f.repo->reorderUserPlaylist({first, second, third}, state->openedId()));
        QSignalSpy toasts(state.get(), &PlaylistWorkspaceState::toast);
        // The state still holds the revision it read before the outside edit, so this move must
        // not overwrite that edit.
        waitTask(state->reorder(0, 1));
        Fixture::settle(*state);
        QCOMPARE(toasts.size(), 1);
        // The signal carries the text first and the kind second. The fixture's lookup echoes keys,
        // so the key itself arrives as the text.
        QCOMPARE(toasts.at(0).at(0).toString(), "playlistLibrary.revisionConflict");
        QCOMPARE(toasts.at(0).at(1).value<PlaylistWorkspaceState::ToastKind>(), PlaylistWorkspaceState::ToastKind::Warning);
        QCOMPARE(f.storedOrder(state->openedId()), (QStringList{"first", "second", "third"}));
        QCOMPARE(state->members()->data(state->members()->index(0), PlaylistMemberModel::TitleRole).toString(), "first");
        // The read after the refusal brought in the current revision, so the next move succeeds
        // without reopening the playlist.
        waitTask(state->reorder(2, 0));
        Fixture::settle(*state);
        QCOMPARE(f.storedOrder(state->openedId()), (QStringList{"third", "first", "second"}));

        // Two selected members removed: the selection cleared, the header counts fresh.
        const auto idAt = [&](int row) {
            return state->members()->data(state->members()->index(row), PlaylistMemberModel::MediaItemIdRole).toString();
        };
        // The order is now third, first, second, so rows 0 and 2 leave "first" as the one that
        // stays.
        state->toggleMember(idAt(0));
        state->toggleMember(idAt(2));
        QCOMPARE(state->selectedCount(), 2);
        // This call gives the test no task to await, so the next line polls until the header count
        // has dropped to 1.
        state->removeSelected();
        QTRY_COMPARE(state->openedItemCount(), 1);
        QCOMPARE(state->selectedCount(), 0);
        QCOMPARE(f.storedOrder(state->openedId()), (QStringList{"first"}));
        // One member leaves nothing to reorder, and that is not the same as being blocked:
        // reorderBlocked is for a list that is partly loaded or filtered, as the 101-member test
        // shows.
        QVERIFY(!state->canReorder());
        QVERIFY(!state->reorderBlocked());

        const QString id = state->openedId();
        waitTask(state->rename(id, QStringLiteral("Night")));
        // The open title is right as soon as the rename task ends, while the overview row is read
        // only after its list has settled.
        QCOMPARE(state->openedTitle(), "Night");
        Fixture::settle(*state);
        QCOMPARE(state->playlists()->data(state->playlists()->index(0), PlaylistOverviewModel::TitleRole).toString(), "Night");

        // Deleting the opened playlist must also close its detail, which is checked before the
        // overview has been reloaded.
        waitTask(state->remove(id));
        QVERIFY(!state->detailOpen());
        Fixture::settle(*state);
        QCOMPARE(state->playlists()->rowCount(), 0);
    }

    // Reordering needs the whole list unfiltered; a search shows only its matches.
    void reorderNeedsEveryMember() {
        Fixture f;
        QList<qint64> clips;
        // One more than a page of a hundred, so the playlist opens with its last member still
        // unloaded.
        for (int i = 0; i < 101; ++i)
            clips << f.clip(QStringLiteral("song%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
        f.playlist(QStringLiteral("Big"), clips);
        auto state = f.workspace();
        state->openPlaylist(state->playlists()->data(state->playlists()->index(0), PlaylistOverviewModel::PlaylistIdRole).toString());
        Fixture::settle(*state);
        QCOMPARE(state->members()->rowCount(), 100);
        QVERIFY(!state->canReorder());
        QVERIFY(state->reorderBlocked());
        // With a member unloaded the move must finish without effect; the stored order still
        // starts with song000.
        waitTask(state->reorder(0, 1));
        QCOMPARE(f.storedOrder(state->openedId()).constFirst(), "song000");
        state->loadMoreMembers();
        Fixture::settle(*state);
        QCOMPARE(state->members()->rowCount(), 101);
        QVERIFY(state->canReorder());

        // Typing three letters searches once, after the pause.
        const QString hidden = state->members()->data(state->members()->index(0), PlaylistMemberModel::MediaItemIdRole).toString();
        // Selects song000 while it is visible. The search for "050" below matches song050 alone
        // and so hides the selected one.
        state->toggleMember(hidden);
        state->searchMembers(QStringLiteral("0"));
        state->searchMembers(QStringLiteral("05"));
        state->searchMembers(QStringLiteral("050"));
        // Each new text replaces the wait of the one before, leaving one pending timer instead of
        // three.
        QCOMPARE(f.searchTimers->pendingCount(), size_t(1));
        f.searchTimers->advance(PlaylistWorkspaceState::kSearchPause);
        Fixture::settle(*state);
        QCOMPARE(state->detailSearch(), "050");
        QCOMPARE(state->members()->rowCount(), 1);
        QVERIFY(state->reorderBlocked());
        // The hidden selected member is not removed with the shown ones.
        state->removeSelected();
        Fixture::settle(*state);
        QCOMPARE(f.storedOrder(state->openedId()).size(), 101);
        // The hidden member keeps its selection as well as its place, so it is still selected when
        // the search is lifted.
        QCOMPARE(state->selectedCount(), 1);
    }

    void failedEditsSayWhy() {
        Fixture f;
        const QString id = f.playlist(QStringLiteral("Gone soon"));
        auto state = f.workspace();
        // Deleted behind the state's back: its overview still lists the playlist, so the rename
        // runs against something gone. That is reported with the same key as a stale revision.
        waitTask(f.repo->deleteUserPlaylist(id));
        QSignalSpy toasts(state.get(), &PlaylistWorkspaceState::toast);
        waitTask(state->rename(id, QStringLiteral("Too late")));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), "playlistLibrary.revisionConflict");
        // A title that trims to nothing creates no playlist and stays silent: the toast count
        // remains 1 and no detail opens.
        waitTask(state->create(QStringLiteral("   ")));
        QCOMPARE(toasts.size(), 1);
        QVERIFY(!state->detailOpen());

        // A playlist whose members have no file plays nothing.
        const qint64 clip = f.clip(QStringLiteral("lost.mp4"));
        const QString lost = f.playlist(QStringLiteral("Lost"), {clip});
        f.exec(QStringLiteral("UPDATE physical_assets SET availability = 'missing'"));
        // The playlist was made after the workspace loaded and is not open, so play has to work
        // from the id alone.
        waitTask(state->play(lost));
        QVERIFY(f.playback->queue.isEmpty());
        QCOMPARE(toasts.size(), 1);
    }
};

// Splices the workspace into the shared host scene by text replacement. QByteArray::replace
// changes nothing when its search text is absent, so both pieces must match kThemedHostScene
// exactly, line breaks included. The added property is required, so makeView has to be given
// "workspace" beside "dark".
const QByteArray kWorkspaceScene = QByteArray(kThemedHostScene).replace(
    "required property bool dark\n",
    "required property bool dark\n    required property PlaylistWorkspaceState workspace\n"
    "    PlaylistWorkspace { anchors.fill: parent; state: workspace }\n").replace("import QtQuick\n", "import QtQuick\nimport Korvel.Library\n");

// The overview and a playlist's members as a person sees them, light and
// dark, in English and mirrored in Arabic.
class PlaylistWorkspaceViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        // The row name also becomes part of each picture's file name, so it must be unique or one
        // run would overwrite another's pictures.
        QTest::newRow("en") << QStringLiteral("en_US") << false;
        QTest::newRow("en-dark") << QStringLiteral("en_US") << true;
        QTest::newRow("ar") << QStringLiteral("ar") << false;
    }
    void shots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Created before the workspace takes its translation lookups, and kept in scope until the
        // last picture is saved.
        EnglishTranslations translations(language);
        PlaylistWorkspaceTest::Fixture f;
        // 185 seconds read as 03:05 and the 4000 below as 1:06:40, so the pictures show both forms
        // of a duration.
        const qint64 a = f.clip(QStringLiteral("Morning walk.mp4"), 185);
        const qint64 b = f.clip(QStringLiteral("Harbour lights.webm"), 4000);
        const qint64 c = f.clip(QStringLiteral("notes"), 30);
        f.playlist(QStringLiteral("Weekend"));
        const QString evening = f.playlist(QStringLiteral("Evening"), {a, b, c});
        f.exec(QStringLiteral("UPDATE physical_assets SET availability = 'missing' WHERE filename = 'notes'"));
        auto state = f.workspace(true);
        // The scene gets a bare pointer to the state. Locals are destroyed in reverse order, so
        // the view, declared later, goes first.
        auto view = makeView(kWorkspaceScene,
                             {{QStringLiteral("dark"), dark}, {QStringLiteral("workspace"), QVariant::fromValue(state.get())}},
                             QSize(1280, 720));
        QVERIFY(view);
        // Item names end in the playlist id; waiting for this one makes sure the row exists before
        // the picture is taken.
        QVERIFY(waitForItem(*view, QStringLiteral("playlist_overview_row_") + evening));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/playlist-overview-") + tag + QStringLiteral(".png")));
        state->setGridView(true);
        QVERIFY(waitForItem(*view, QStringLiteral("playlist_overview_card_") + evening));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/playlist-grid-") + tag + QStringLiteral(".png")));
        state->setGridView(false);
        state->openPlaylist(evening);
        PlaylistWorkspaceTest::Fixture::settle(*state);
        QVERIFY(waitForItem(*view, QStringLiteral("library_playlist_detail_") + evening));
        // Selects one member, so that the detail pictures include a selection.
        state->toggleMember(state->members()->data(state->members()->index(0), PlaylistMemberModel::MediaItemIdRole).toString());
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/playlist-detail-") + tag + QStringLiteral(".png")));
        // 1000 lies below the 1050 threshold, so the same detail is now pictured with the compact
        // header.
        view->resize(1000, 700);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/playlist-detail-compact-") + tag + QStringLiteral(".png")));
        state->closePlaylist();
        PlaylistWorkspaceTest::Fixture::settle(*state);
        waitTask(state->remove(evening));
        PlaylistWorkspaceTest::Fixture::settle(*state);
        // The remaining playlist is deleted through the repository, past the state, which is why
        // the overview is loaded explicitly afterwards to reach its empty message.
        waitTask(f.repo->deleteUserPlaylist(state->playlists()->data(state->playlists()->index(0), PlaylistOverviewModel::PlaylistIdRole).toString()));
        waitTask(state->overview()->loadFirst());
        QVERIFY(waitForItem(*view, QStringLiteral("playlist-overview-message")));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/playlist-empty-") + tag + QStringLiteral(".png")));
    }

    // Below 1050 the header takes its compact widths; below 700 the pager its icon buttons.
    void widthThresholds_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("searchWidth");
        QTest::addColumn<bool>("textButtons");
        // Each threshold is tested by its last value below and its first value on it: 699 and 700
        // for the pager, 1049 and 1050 for the search field. From 700 to 1049 text buttons
        // therefore go with the narrow field.
        QTest::newRow("narrow pager") << 699 << 210.0 << false;
        QTest::newRow("wide pager") << 700 << 210.0 << true;
        QTest::newRow("compact") << 1049 << 210.0 << true;
        QTest::newRow("roomy") << 1050 << 280.0 << true;
    }
    void widthThresholds() {
        QFETCH(int, width);
        QFETCH(double, searchWidth);
        QFETCH(bool, textButtons);
        PlaylistWorkspaceTest::Fixture f;
        auto state = f.workspace();
        auto view = makeView(kWorkspaceScene,
                             {{QStringLiteral("dark"), false}, {QStringLiteral("workspace"), QVariant::fromValue(state.get())}},
                             QSize(width, 600));
        QVERIFY(view);
        QQuickItem* search = waitForItem(*view, QStringLiteral("playlist-search"));
        QVERIFY(search);
        // Polls because the layout may still be settling when the field is first found; after that
        // a single read of the button is enough.
        QTRY_COMPARE(search->width(), searchWidth);
        QQuickItem* next = findItem(view->contentItem(), QStringLiteral("playlist-next"));
        QVERIFY(next);
        // The text button stays in the scene when it is not shown, so it must be found at 699 too,
        // and only its visibility differs.
        QCOMPARE(next->isVisible(), textButtons);
    }
};

KORVEL_TEST_CLASS(PlaylistWorkspaceTest);
KORVEL_TEST_CLASS(PlaylistWorkspaceViewTest);

#include "tst_playlist_workspace.moc"
