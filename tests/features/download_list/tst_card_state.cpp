/*
 * Drives the stateful helpers behind the cards directly, with no window or QML. Sign-in and
 * thumbnail requests get fake coroutines that log what they are asked, while the list model and
 * the playlist statistics get hand-built downloads. Counters such as evaluations() and requests()
 * show how often a helper really worked, so most tests change one input, feed it in again and
 * compare the count. Labels are compared as English text, so the translations are set up once
 * before the first test.
 */
#include "support/english_translations.h"
#include "features/download_list/domain/playlist_library_cards.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/execution_sign_in.h"
#include "features/download_list/presentation/photo_thumbnail_backfill.h"
#include "list_fixtures.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Holds a sign-in dialog open until the test lets it end.
class Gate final : public QObject {
    Q_OBJECT
public:
    // Resumes the coroutines suspended in waitFor() at this moment. A signal nobody awaits is
    // lost, so the test must have reached the await before it calls this.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// Suspends until the next opened signal. The gate is passed by pointer and has to outlive the
// wait.
QCoro::Task<> waitFor(Gate* gate) { co_await qCoro(gate, &Gate::opened); }

// A carousel row of completed images, one per id and in the order given, so a test picks the row's
// members by ids alone.
GroupedItem carousel(const QList<qint64>& ids) {
    GroupedItem group;
    group.kind = GroupedItemKind::imageCarousel;
    group.groupId = QStringLiteral("set");
    for (const qint64 id : ids)
        group.downloads << download(id, DownloadStatus::completed, QStringLiteral("p%1.jpg").arg(id));
    return group;
}

// One photo output of a post. No thumbnail path is set, so it becomes a backfill candidate as soon
// as its status is completed.
DownloadEntity photo(qint64 id, DownloadStatus status) {
    DownloadEntity d = tiktokPart(download(id, status, QStringLiteral("photo_%1.jpg").arg(id)),
                                  QStringLiteral("tiktok_post_7"));
    // The range ends in the id: photo(3, ...) carries "tiktok:photo:3", which keeps the plans of
    // one post apart.
    d.executionPlanJson = QStringLiteral(R"({"kind":"gallerydl","version":1,"range":"tiktok:photo:%1"})").arg(id);
    return d;
}

PlaylistLibraryItem library(const QList<DownloadEntity>& downloads) {
    PlaylistLibraryItem item;
    item.id = QStringLiteral("PL1");
    item.title = QStringLiteral("Road trip");
    item.kind = PlaylistLibraryKind::source;
    item.downloads = downloads;
    return item;
}

// A fixed label whatever the time, so the statistics do not depend on the clock, time zone or
// locale.
QString date(const QDateTime&) { return QStringLiteral("Dec 18"); }

} // namespace

// Stateful parts of the cards: the sign-in flight of an item execution,
// the grouped row's missing-file check, the photo thumbnail backfill and
// the playlist library's layout and counts.
class CardStateTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    // Follows one execution through three calls: a flight held open by the gate, a second press
    // that arrives meanwhile, and a later flight whose failure has gone by the time the dialog
    // ends.
    void signInRunsOneFlightPerExecution() {
        Gate dialog;
        QStringList logins;
        QStringList retries;
        // Read through a reference by the last callback, so the test can change the answer while a
        // dialog is still open.
        bool stillFailing = true;
        // The callbacks are, in order, the login, the retry and the check whether the execution
        // still fails. They capture the locals above by reference, so those are declared first and
        // outlive signIn.
        ExecutionSignIn signIn(
            [&](QPointer<QObject>, QString owner, QString url, ExecutionSignIn::Retry retry) -> QCoro::Task<> {
                logins << owner + QLatin1Char(' ') + url;
                co_await waitFor(&dialog);
                auto retrying = retry();
                co_await retrying;
            },
            [&](QString id) -> QCoro::Task<> {
                retries << id;
                co_return;
            },
            [&](const QString&) { return stillFailing; });
        QSignalSpy changed(&signIn, &ExecutionSignIn::changed);
        // A QCoro task starts running when it is called, so this one is already parked at the gate
        // and the next line can see the flight. The task is kept in order to be awaited after the
        // gate opens.
        auto first = signIn.signInAndRetry(nullptr, QStringLiteral("e1"), QStringLiteral("https://x.test/v"));
        QVERIFY(signIn.signingIn(QStringLiteral("e1")));
        // The row's second press, its retry control and its menu all land here.
        waitTask(signIn.signInAndRetry(nullptr, QStringLiteral("e1"), QStringLiteral("https://x.test/v")));
        // Two calls but one login: the second press ended without opening another dialog. The
        // owner handed to the login is the id behind "execution:".
        QCOMPARE(logins, QStringList{QStringLiteral("execution:e1 https://x.test/v")});
        dialog.open();
        waitTask(std::move(first));
        QCOMPARE(retries, QStringList{QStringLiteral("e1")});
        QVERIFY(!signIn.signingIn(QStringLiteral("e1")));
        // One change when the flight began and one when it ended. The second press added none.
        QCOMPARE(changed.size(), 2);

        // Signed in after the failure went away: nothing is retried.
        auto again = signIn.signInAndRetry(nullptr, QStringLiteral("e1"), QStringLiteral("https://x.test/v"));
        // Flipped before the gate opens, so the check has to be made after the login. An answer
        // taken when the flight started would still be true and would cause a second retry.
        stillFailing = false;
        dialog.open();
        waitTask(std::move(again));
        QCOMPARE(retries.size(), 1);
        // No offer, no flight.
        waitTask(signIn.signInAndRetry(nullptr, QStringLiteral("e2"), QString()));
        // Both logins belong to e1. The empty address for e2 added none.
        QCOMPARE(logins.size(), 2);
    }

    void signInErrorReturnsTheRowToIdle() {
        ExecutionSignIn signIn(
            [](QPointer<QObject>, QString, QString, ExecutionSignIn::Retry) -> QCoro::Task<> {
                throw std::runtime_error("dialog failed");
                // Unreachable, yet it makes the lambda a coroutine. The exception then travels in
                // the task and surfaces where that is awaited, instead of leaving the call itself.
                co_return;
            },
            [](QString) -> QCoro::Task<> { co_return; }, [](const QString&) { return true; });
        bool thrown = false;
        try {
            waitTask(signIn.signInAndRetry(nullptr, QStringLiteral("e1"), QString()));
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(!signIn.signingIn(QStringLiteral("e1")));
    }

    // The count of evaluations stands for looks at the missing files. It may rise only when the
    // group's member ids or the set of missing ids differ from the last input.
    void missingFileIsLookedAtOnlyWhenMembersOrMissingIdsChange() {
        DownloadListItemModel model;
        DownloadListAssemblyInput input;
        GroupedItem group = carousel({1, 2});
        input.items = QList<DownloadListItem>{group};
        model.setInput(input, {}, {});
        const int first = model.memberFileMissing().evaluations();
        QCOMPARE(first, 1);
        QVERIFY(!model.anyMemberFileMissing(0));
        // A member's progress or title moves: the same members, no new look.
        group.downloads[0].title = QStringLiteral("renamed");
        // The list holds a copy of the group, so an edit to `group` reaches the model only after
        // the items are built again.
        input.items = QList<DownloadListItem>{group};
        model.setInput(input, {}, {});
        QCOMPARE(model.memberFileMissing().evaluations(), first);
        // An unrelated id goes missing: looked at once more, still fine.
        model.setInput(input, {}, {99});
        // The whole set of missing ids counts, not just those of this row: 99 belongs to no member
        // and still costs one look.
        QCOMPARE(model.memberFileMissing().evaluations(), first + 1);
        QVERIFY(!model.anyMemberFileMissing(0));
        model.setInput(input, {}, {2});
        QVERIFY(model.anyMemberFileMissing(0));
        // The card reads this role, so it has to agree with the direct query above.
        QVERIFY(model.data(model.index(0), DownloadListItemModel::GroupCardRole).value<GroupCardValues>().anyFileMissing);
        // A new member joins.
        group.downloads << download(3, DownloadStatus::completed, QStringLiteral("p3.jpg"));
        input.items = QList<DownloadListItem>{group};
        // Read afresh because the inputs above moved the count. The missing set stays {2}, which
        // leaves the new member as the only reason for another look.
        const int before = model.memberFileMissing().evaluations();
        model.setInput(input, {}, {2});
        QCOMPARE(model.memberFileMissing().evaluations(), before + 1);
    }

    void backfillAsksWhenCandidatesChangeAndRemembersFailures() {
        QList<QList<qint64>> asked;
        // The fake hands this set back as the ids it could not serve, so photo 2 fails in the
        // first request.
        QSet<qint64> refuse{2};
        PhotoThumbnailBackfill backfill([&](QList<DownloadEntity> photos) -> QCoro::Task<QSet<qint64>> {
            QList<qint64> ids;
            for (const DownloadEntity& d : photos)
                ids << d.id;
            asked << ids;
            co_return refuse;
        });
        QObject context;
        QList<DownloadEntity> outputs{photo(1, DownloadStatus::completed), photo(2, DownloadStatus::completed),
                                      photo(3, DownloadStatus::downloading)};
        backfill.update(outputs, &context);
        QTRY_COMPARE(asked.size(), 1);
        // Photo 3 is still downloading and is not asked for yet.
        QCOMPARE(asked.first(), (QList<qint64>{1, 2}));
        // The same candidates: no second request, however often the post updates.
        outputs[0].title = QStringLiteral("changed");
        backfill.update(outputs, &context);
        QCOMPARE(backfill.requests(), 1);
        // The running photo finishes: the candidates change; the refused one stays out.
        outputs[2].status = DownloadStatus::completed;
        backfill.update(outputs, &context);
        QTRY_COMPARE(asked.size(), 2);
        // Photo 1 is asked for again since it still has no thumbnail path and was not reported as
        // failed. Photo 2 was reported and stays out.
        QCOMPARE(asked.last(), (QList<qint64>{1, 3}));
        QVERIFY(backfill.failedIds().contains(2));
        // Thumbnails made: nothing left to ask for.
        outputs[0].localThumbnailPath = QStringLiteral("/thumbs/1.jpg");
        outputs[2].localThumbnailPath = QStringLiteral("/thumbs/3.jpg");
        backfill.update(outputs, &context);
        // Photos 1 and 3 now have paths and 2 is remembered as failed, so the candidates are
        // empty. That is a change too, but it sends no request.
        QCOMPARE(backfill.requests(), 2);
    }

    // Each pair straddles a threshold: 759 gives one column and 760 two, 1179 gives two and 1180
    // three, so the thresholds belong to the wider layout.
    void libraryBreakpoints_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("759") << 759.0 << 1;
        QTest::newRow("760") << 760.0 << 2;
        QTest::newRow("1179") << 1179.0 << 2;
        QTest::newRow("1180") << 1180.0 << 3;
    }
    void libraryBreakpoints() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(PlaylistLibraryLayout::columns(width), columns);
    }

    void libraryCellGrowsWithTextScale() {
        // The scale is held between 1.0 and 1.6: 2.0 counts as 1.6 and gives 198.4, 0.8 counts as
        // 1.0 and gives 124, while 1.2 passes unchanged and gives 148.8.
        QCOMPARE(PlaylistLibraryLayout::cellHeight(2.0), 124 * 1.6);
        QCOMPARE(PlaylistLibraryLayout::cellHeight(0.8), 124.0);
        QCOMPARE(PlaylistLibraryLayout::cellHeight(1.2), 124 * 1.2);
    }

    void libraryStats_data() {
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("playable");
        // While something still runs, the label counts completed ones and keeps quiet about the
        // two failures. The next row has the same failures with nothing running, and there they
        // become the label and the error.
        QTest::newRow("running with failures")
            << QList<int>{int(DownloadStatus::downloading), int(DownloadStatus::failed), int(DownloadStatus::failed)}
            << QStringList{} << "0 of 3" << false << 0;
        QTest::newRow("failures once settled")
            << QList<int>{int(DownloadStatus::completed), int(DownloadStatus::failed), int(DownloadStatus::failed)}
            << QStringList{} << "2 failed" << true << 1;
        QTest::newRow("one pdf among media")
            << QList<int>(3, int(DownloadStatus::completed))
            << QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.pdf"), QStringLiteral("c.mp3")}
            << "Completed" << false << 2;
        // Completed but not playable: the label and the playable count are worked out separately.
        QTest::newRow("only an image") << QList<int>{int(DownloadStatus::completed)}
                                       << QStringList{QStringLiteral("a.jpg")} << "Completed" << false << 0;
        // Paused downloads are neither running nor failed, so the label takes the slash form, with
        // one completed of three.
        QTest::newRow("paused ones count nowhere")
            << QList<int>{int(DownloadStatus::paused), int(DownloadStatus::paused), int(DownloadStatus::completed)}
            << QStringList{} << "1/3 Completed" << false << 1;
        QTest::newRow("waiting for the network is running")
            << QList<int>{int(DownloadStatus::waitingForNetwork), int(DownloadStatus::completed)} << QStringList{}
            << "1 of 2" << false << 1;
        QTest::newRow("empty") << QList<int>{} << QStringList{} << "This playlist is empty." << false << 0;
    }
    void libraryStats() {
        QFETCH(QList<int>, list);
        QFETCH(QStringList, files);
        QFETCH(QString, label);
        QFETCH(bool, error);
        QFETCH(int, playable);
        QList<DownloadEntity> downloads;
        // `files` may be shorter than `list`, and the rest get an empty name. A completed download
        // without a name still counts as playable, as in "failures once settled".
        for (int i = 0; i < list.size(); ++i)
            downloads << download(i + 1, DownloadStatus(list[i]), i < files.size() ? files[i] : QString());
        const PlaylistLibraryItem item = library(downloads);
        const PlaylistStats stats = PlaylistStats::from(item, &date);
        QCOMPARE(stats.statusLabel(item), label);
        QCOMPARE(stats.statusIsError(), error);
        QCOMPARE(stats.playable, playable);
        QCOMPARE(stats.updatedLabel, downloads.isEmpty() ? QString() : QStringLiteral("Dec 18"));
    }
};

KORVEL_TEST_CLASS(CardStateTest);
#include "tst_card_state.moc"
