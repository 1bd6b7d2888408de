/*
 * Runs the incident features through a whole provider container, from a stored download or
 * published feed to what the user would see. Tests change rows, cookies or the feed through the
 * container helper, then read providers, message lines or the list model. One group follows the
 * try-again action of a fix notification, one the advice on a card, and the rest the withholding
 * of the sign-in suggestion. Provider references are often taken once and read again after a
 * change, which also shows that the providers update on their own.
 */
#include "core/navigation/navigation_notifier.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_sign_in_feed.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/incidents/domain/incident_card_providers.h"
#include "features/incidents/wiring/incident_watcher_provider.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"
#include "incident_container.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// Returns the arguments of the first line of that kind, or an empty map if there is none, so a
// missing line shows up as a failed comparison.
QMap<QString, QString> lineArgs(const SupportLocalNotifier& local, const QString& kind)
{
    for (const LocalLine& line : local.state().lines) {
        if (toString(line.kind) == kind)
            return line.args;
    }
    return {};
}

} // namespace

class IncidentProvidersTest : public QObject {
    Q_OBJECT

    // Try-again from the fix notification, through the real downloads
    // notifier: the failed downloads of that site and error are retried
    // oldest first, each awaited to its end.
    static void tryAgainThroughTheDownloads(IncidentContainer& app,
                                            const QList<std::pair<qint64, DownloadStatus>>& outcomes)
    {
        auto& local = app.container->read(supportLocalProvider);
        // The flag for this site and error must exist before the retries run, because their
        // outcome is written to it: it is removed when they complete and marked when one fails.
        waitTask(local.setFlag({u"youtube"_s, u"botWall"_s, app.clock->now() - std::chrono::hours(2)}));
        auto& watcher = app.container->read(incidentWatcherProvider);
        // Not awaited here, since the task goes on only as each retried download ends, and the
        // loop below is what ends them.
        auto running = watcher.tryAgain(u"youtube"_s, u"botWall"_s);
        QList<qint64> expected;
        for (const auto& [id, outcome] : outcomes) {
            expected << id;
            // Compares the whole list, so it checks the order and also that no later retry has
            // started early. For downloads 2 and 1 it first waits for 2 alone, then, after that
            // one ends, for 2 and 1.
            QTRY_COMPARE(app.launcher->retried, expected);
            app.setStatus(id, outcome);
        }
        // By now each expected retry has an outcome, so the task can finish and write its message
        // lines.
        waitTask(std::move(running));
    }

private Q_SLOTS:
    void everyRetryCompletes()
    {
        const Instant now = kContainerStart;
        // Download 2 failed 95 minutes ago and download 1 only 10, so 2 goes first although it is
        // second in the list. Download 3 has the same error on another site and must be left
        // alone.
        IncidentContainer app({IncidentContainer::failedDownload(1, u"youtube"_s, u"botWall"_s, now - std::chrono::minutes(10)),
                               IncidentContainer::failedDownload(2, u"youtube"_s, u"botWall"_s, now - std::chrono::minutes(95)),
                               IncidentContainer::failedDownload(3, u"vimeo"_s, u"botWall"_s, now)});
        tryAgainThroughTheDownloads(app, {{2, DownloadStatus::completed}, {1, DownloadStatus::completed}});
        const auto& local = app.container->read(supportLocalProvider);
        QCOMPARE(lineKinds(local), (QStringList{u"retryOutcome"_s, u"stuckApology"_s}));
        QCOMPARE(lineArgs(local, u"retryOutcome"_s), (QMap<QString, QString>{{u"count"_s, u"2"_s}, {u"total"_s, u"2"_s}}));
        // The apology names the longest wait, 95 minutes for download 2, and not the 10 of
        // download 1.
        QCOMPARE(lineArgs(local, u"stuckApology"_s).value(u"minutes"_s), u"95"_s);
        QVERIFY(local.state().flags.isEmpty());
        QVERIFY(app.store->find(3)->status == DownloadStatus::failed);
    }

    void aRetryThatFailsAgainMarksTheRequest()
    {
        const Instant now = kContainerStart;
        IncidentContainer app({IncidentContainer::failedDownload(1, u"youtube"_s, u"botWall"_s, now - std::chrono::minutes(10)),
                               IncidentContainer::failedDownload(2, u"youtube"_s, u"botWall"_s, now - std::chrono::minutes(20))});
        // Only download 2 gets an outcome. It failed longest ago, so it is tried first, and its
        // second failure ends the whole run.
        tryAgainThroughTheDownloads(app, {{2, DownloadStatus::failed}});
        const auto& local = app.container->read(supportLocalProvider);
        QCOMPARE(lineKinds(local), (QStringList{u"retryOutcome"_s, u"fixFailedHere"_s}));
        // The total still counts both matching downloads, although one of them was not tried.
        QCOMPARE(lineArgs(local, u"retryOutcome"_s), (QMap<QString, QString>{{u"count"_s, u"0"_s}, {u"total"_s, u"2"_s}}));
        // The flag stays after a failure and records when it happened, unlike after a full
        // success, where it is removed.
        QVERIFY(local.state().flags.first().failedHereAt);
        QVERIFY(app.container->read(messagesPanelProvider).state().open);
        // Download 1 is not retried once the fix has failed for download 2.
        QCOMPARE(app.launcher->retried, QList<qint64>{2});
    }

    // A network advice shown for a minute, then retried from the card and
    // failing again the same way, is disproven: this download's card says so
    // and offers a person, another's shows no advice. Published advice for
    // that error takes over, and the disproof stops counting.
    void theCardFollowsDisproofsAndTheFeed()
    {
        const Instant now = kContainerStart;
        IncidentContainer app({IncidentContainer::failedDownload(1, u"youtube"_s, u"networkTimeout"_s, now),
                               IncidentContainer::failedDownload(2, u"vimeo"_s, u"networkTimeout"_s, now)});
        // The card and the advice notifier must name a download by the same key, so it is built
        // from the stored row's creation time and id.
        const QString first = buildDownloadTelemetryKey(app.store->find(1)->createdAt, 1);
        const QString second = buildDownloadTelemetryKey(app.store->find(2)->createdAt, 2);
        const QString code = u"networkTimeout"_s;
        // The error code and its default advice have the same name here, so one string fills both
        // places in the key.
        auto& card = app.container->read(cardAdviceProvider({code, first, code}));
        auto& other = app.container->read(cardAdviceProvider({code, second, code}));
        QCOMPARE(card.state(), (CardAdvice{code, false, false}));

        auto& advice = app.container->read(failureAdviceProvider);
        advice.cardShown(code, first, code);
        // Exactly the shortest time that counts for a disproof.
        app.clock->advance(std::chrono::seconds(60));
        advice.cardRetried(1, code, first, code);
        // The row has to be seen running before it fails, otherwise the failure would pass for the
        // old one. The new message ends differently, but its code before the colon is the same.
        app.setStatus(1, DownloadStatus::downloading);
        app.setStatus(1, DownloadStatus::failed, u"networkTimeout:again"_s);
        QCOMPARE(card.state(), (CardAdvice{code, true, true}));
        QCOMPARE(other.state(), (CardAdvice{std::nullopt, false, true}));

        // Edits the feed directly because publishIncident writes only incidents. The disproof was
        // recorded with no feed advice in force, so the published sslError replaces it on both
        // cards.
        app.feed["advice"] = Json::array(
            {Json{{"platform", "windows"}, {"error_code", "networkTimeout"}, {"advice_id", "sslError"}}});
        app.refreshFeed();
        QCOMPARE(card.state(), (CardAdvice{u"sslError"_s, false, false}));
        QCOMPARE(other.state(), (CardAdvice{u"sslError"_s, false, false}));
    }

    // The sign-in suggestion of a bot wall is withheld while an incident
    // says signing in is unlikely to help and the site's cookies are there.
    void signInIsWithheldForAnExplainedBotWall()
    {
        const Instant now = kContainerStart;
        IncidentContainer app({IncidentContainer::failedDownload(1, u"youtube"_s, u"botWall"_s, now),
                               IncidentContainer::failedDownload(2, u"youtube"_s, u"networkTimeout"_s, now)});
        // Set before the first provider is read. The cookie says YouTube and the row says youtube,
        // so the match must ignore case.
        app.cookies = {PlatformCookie{u"YouTube"_s, u"SID=1"_s, now, std::nullopt}};
        app.publishIncident(u"youtube"_s, u"botWall"_s, Json{{"sign_in_unlikely", true}});
        auto& wall = app.container->read(signInSuppressedProvider(u"1"_s));
        QVERIFY(wall.state());
        // Download 2 is on the same site but failed with another error, and 7 is not in the store.
        // Neither may lose its sign-in suggestion.
        QVERIFY(!app.container->read(signInSuppressedProvider(u"2"_s)).state());
        QVERIFY(!app.container->read(signInSuppressedProvider(u"7"_s)).state());

        // Publishing again changes only this one field, and the provider read earlier must follow
        // it both ways.
        app.publishIncident(u"youtube"_s, u"botWall"_s, Json{{"sign_in_unlikely", false}});
        QVERIFY(!wall.state());
        app.publishIncident(u"youtube"_s, u"botWall"_s, Json{{"sign_in_unlikely", true}});
        QVERIFY(wall.state());
        // The incident still withholds sign-in here, so the change comes from the row, which is no
        // longer a failed bot wall.
        app.setStatus(1, DownloadStatus::completed);
        QVERIFY(!wall.state());
    }

    // The list's card of an explained bot wall offers no sign-in, and does
    // again once the incident stops withholding it.
    void theListsCardsFollowTheWithheldSignIn()
    {
        const Instant now = kContainerStart;
        QList<DownloadEntity> rows{IncidentContainer::failedDownload(1, u"youtube"_s, u"botWall"_s, now),
                                   IncidentContainer::failedDownload(2, u"youtube"_s, u"botWall"_s, now)};
        // The loop takes each row by reference so that the address stays in the list, which is
        // then given to both the container and the model.
        for (DownloadEntity& row : rows)
            row.url = u"https://www.youtube.com/watch?v=%1"_s.arg(row.id);
        IncidentContainer app(rows);
        app.cookies = {PlatformCookie{u"youtube"_s, u"SID=1"_s, now, std::nullopt}};
        auto model = std::make_shared<DownloadListItemModel>();
        DownloadListAssemblyInput input;
        input.downloads = rows;
        model->setInput(input, {}, {});
        // Takes the position in the list, counted from 0, while signInSuppressed below takes the
        // download id, which starts at 1 here.
        const auto primaryOf = [&model](int row) {
            return RowPrimaryAction(model->data(model->index(row), DownloadListItemModel::PrimaryActionRole).toInt());
        };
        // The test gives the model no further input after setInput, so the later changes reach it
        // through this feed.
        const auto feed = DownloadSignInFeed::fromContainer(*app.container, {model});
        // Checked before an incident is published, so that the later loss of sign-in can be put
        // down to the incident.
        QCOMPARE(primaryOf(0), RowPrimaryAction::signIn);

        app.publishIncident(u"youtube"_s, u"botWall"_s, Json{{"sign_in_unlikely", true}});
        QVERIFY(model->signInSuppressed(1) && model->signInSuppressed(2));
        QVERIFY(primaryOf(0) != RowPrimaryAction::signIn);
        // A row that no longer failed leaves the set; the other keeps it.
        app.setStatus(1, DownloadStatus::downloading);
        QVERIFY(!model->signInSuppressed(1) && model->signInSuppressed(2));
        app.publishIncident(u"youtube"_s, u"botWall"_s, Json{{"sign_in_unlikely", false}});
        QVERIFY(!model->signInSuppressed(2));
        // The action itself must come back, not just the entry in the suppressed set.
        QCOMPARE(primaryOf(1), RowPrimaryAction::signIn);
    }

    void withoutTheSitesCookiesSignInStaysOffered()
    {
        const Instant now = kContainerStart;
        IncidentContainer app({IncidentContainer::failedDownload(1, u"youtube"_s, u"botWall"_s, now)});
        // The incident is the same as in the withheld case, but the only cookie belongs to another
        // site. The user may not have signed in to youtube yet, so the suggestion stays.
        app.cookies = {PlatformCookie{u"tiktok"_s, u"sid=1"_s, now, std::nullopt}};
        app.publishIncident(u"youtube"_s, u"botWall"_s, Json{{"sign_in_unlikely", true}});
        QVERIFY(!app.container->read(signInSuppressedProvider(u"1"_s)).state());
    }
};

KORVEL_TEST_CLASS(IncidentProvidersTest);
#include "tst_incident_providers.moc"
