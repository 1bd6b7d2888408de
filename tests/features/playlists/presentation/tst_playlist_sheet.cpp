/*
 * Exercises the playlist sheet's model and the preset picker's model from C++ alone, with no QML.
 * Links are listed through a real notifier fed by a YouTube fake, and whatever the sheet hands
 * over ends up in a list the tests read back. Before each test the shared fakes are rebuilt; a
 * test then sets the answers it wants, opens a sheet and calls begin(). Listings, pickers and
 * submissions are coroutines, so most steps start an action and then wait with a QTRY_ macro for
 * the state it leads to. Holding a listing or a submission lets a test look at the sheet between
 * the start and the end of the work.
 */
#include "features/playlists/presentation/playlist_preset_selector_model.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/playlists/presentation/playlist_sheet_model.h"
#include "features/playlists/presentation/playlist_sheet_organization.h"
#include "features/playlists/presentation/youtube_playlist_notifier.h"
#include "sheet_choices_fake.h"
#include "sheet_submission_fake.h"
#include "support/answered_site_login.h"
#include "support/missing_port.h"
#include "support/test_registry.h"
#include "youtube_listing_fake.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Used in place of real texts, so that a test can compare the key and its arguments instead of
// wording. With page=6 and pages=8 the key libraryExplorer.pageOf becomes
// "libraryExplorer.pageOf|page=6|pages=8".
QString sheetKeyText(const QString& key, const QVariantMap& arguments)
{
    QString out = key;
    // A QVariantMap iterates in key order, so the text doesn't depend on the order in which the
    // model filled in the arguments.
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        out += u'|' + it.key() + u'=' + it.value().toString();
    return out;
}

// Names both a video, p2, and a list, PL1, which is what the quick mode needs; the link after it
// names no video.
const QString kWatchInPlaylist = QStringLiteral("https://www.youtube.com/watch?v=p2&list=PL1");
const QString kPlaylistOnly = QStringLiteral("https://www.youtube.com/playlist?list=PL1");

// Where the downloads go, as a test answers: each question recorded.
class AnsweredOrganization final : public PlaylistSheetOrganization {
public:
    bool on = true;
    // Left null, it plays the user cancelling the question.
    std::shared_ptr<LibraryOrganizationScope> answer;
    // Holds one entry per question, so its size counts the questions and an entry lists the video
    // links that question was about.
    QList<QStringList> asked;

    bool suggests() const override { return on; }
    QCoro::Task<std::shared_ptr<LibraryOrganizationScope>> ask(QStringList videoUrls, QString title) override
    {
        asked.append(videoUrls);
        Q_UNUSED(title);
        // The scope is shared and not cloned, which lets a test check by pointer that the
        // submission carries this very answer.
        std::shared_ptr<LibraryOrganizationScope> given = answer;
        co_return given;
    }
};

} // namespace

// The sheet's model over a real listing notifier and a YouTube answering
// from tables; the hand-overs go to a recording receiver.
class PlaylistSheetModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<YouTubeListingFake> m_youtube;
    // Shared with the sheets but owned here as well, so its state can still be read after a sheet
    // is gone.
    std::shared_ptr<YouTubePlaylistNotifier> m_notifier;
    std::shared_ptr<PlaylistSheetOpenCount> m_openSheets;
    // Also holds submissions that were refused or failed, because receive() records before it
    // answers.
    QList<PlaylistExecutionSubmission> m_submissions;
    // True accepts, false refuses, and an empty value makes receive() throw.
    std::optional<bool> m_accepts = true;
    bool m_holdSubmission = false;
    // Changing this object's name lets a held submission go on. It lives as long as the test class
    // and the signal fires only on a real change, so opening the gate a second time takes a
    // different name.
    QObject m_submissionGate;
    std::optional<QString> m_folderAnswer;
    std::optional<FormatPresetExtended> m_pickAnswer;
    // The presets the picker was asked to start from; an empty list proves that no picker was
    // opened.
    QList<FormatPresetExtended> m_picked;
    std::shared_ptr<AnsweredSiteLogin> m_signIn;
    // Null after init(), so by default the sheet has nobody to ask. A test that wants the question
    // must set it before open(), which copies the pointer.
    std::shared_ptr<AnsweredOrganization> m_organization;

    // Builds the sheet from the current member fields without starting it; the caller decides when
    // begin() runs. Resetting the returned pointer only posts the deletion, so the sheet lives on
    // until deferred deletes are delivered.
    std::unique_ptr<PlaylistSheetModel, DeleteLater> open(const QString& url, bool defer = false)
    {
        PlaylistSheetModel::Deps deps;
        deps.notifier = m_notifier;
        deps.openSheets = m_openSheets;
        deps.defaultPreset.containerFormat = QStringLiteral("mkv");
        deps.defaultPreset.maxResolution = 1080;
        deps.choices = std::make_shared<SheetChoicesFake>(QStringLiteral("/home/ada/Downloads"), m_folderAnswer, m_pickAnswer);
        deps.submission = std::make_shared<SheetSubmissionFake>(
            [this](PlaylistExecutionSubmission submission) { return receive(std::move(submission)); });
        // Notes the starting preset, then answers with whatever m_pickAnswer holds at that moment.
        // A test can therefore give a different answer to each pick on the same sheet.
        deps.pickPreset = [this](PlaylistSheetModel::View, QString, FormatPresetExtended preset)
            -> QCoro::Task<std::optional<FormatPresetExtended>> {
            m_picked.append(preset);
            co_return m_pickAnswer;
        };
        deps.signIn = m_signIn;
        deps.organization = m_organization;
        deps.tr = &sheetKeyText;
        return std::unique_ptr<PlaylistSheetModel, DeleteLater>(new PlaylistSheetModel(url, defer, std::move(deps)));
    }
    QCoro::Task<bool> receive(PlaylistExecutionSubmission submission)
    {
        // Recorded before the hold and the throw, so that tests can wait for the submission to
        // arrive while its outcome is still open.
        m_submissions.append(std::move(submission));
        if (m_holdSubmission)
            co_await qCoro(&m_submissionGate, &QObject::objectNameChanged);
        // The exception is stored in the task and rethrown where the sheet awaits it, which is how
        // a failing store reaches the model.
        if (!m_accepts)
            throw std::runtime_error("storing failed");
        co_return *m_accepts;
    }
    void listPlaylistOf(std::optional<qint64> total)
    {
        // The total is captured by value because the function runs long after this call has
        // returned. A start of 0 is read as 1, since positions in the playlist count from 1.
        m_youtube->listing = [total](const YouTubeListingFake::Call& call) {
            return YouTubeListingFake::range(QStringLiteral("PL1"), total, call.start == 0 ? 1 : call.start, call.end);
        };
    }

private Q_SLOTS:
    // Qt Test runs this before every test and every data row, so no listing, count or answer
    // carries over. The notifier comes after the fake because it is built from the fake's source.
    void init()
    {
        m_youtube = std::make_unique<YouTubeListingFake>();
        m_notifier = std::make_shared<YouTubePlaylistNotifier>(m_youtube->source());
        m_openSheets = std::make_shared<PlaylistSheetOpenCount>();
        m_submissions.clear();
        m_accepts = true;
        m_holdSubmission = false;
        m_folderAnswer.reset();
        m_pickAnswer.reset();
        m_picked.clear();
        m_signIn = std::make_shared<AnsweredSiteLogin>();
        m_organization.reset();
    }

    // The sheet cannot open with a collaborator left out; the failure names it.
    void aPortLeftOutIsNamedAtConstruction_data()
    {
        QTest::addColumn<QString>("port");
        // The port's name serves as the row's name, as the switch for what to leave out, and as
        // the text expected in the refusal.
        for (const char* port :
             {"playlist listing", "sheet choices", "execution submission", "YouTube sign-in"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }
    void aPortLeftOutIsNamedAtConstruction()
    {
        QFETCH(QString, port);
        // Filled by hand instead of through open(), because one entry has to be taken out before
        // the model is built.
        PlaylistSheetModel::Deps deps;
        deps.notifier = m_notifier;
        deps.choices = std::make_shared<SheetChoicesFake>(QString(), m_folderAnswer, m_pickAnswer);
        deps.submission = std::make_shared<SheetSubmissionFake>(
            [this](PlaylistExecutionSubmission submission) { return receive(std::move(submission)); });
        deps.signIn = m_signIn;
        if (port == QStringLiteral("playlist listing"))
            deps.notifier.reset();
        else if (port == QStringLiteral("sheet choices"))
            deps.choices.reset();
        else if (port == QStringLiteral("execution submission"))
            deps.submission.reset();
        else
            deps.signIn.reset();
        // begin() is not called in here, so the refusal has to come from the constructor itself.
        const QString refusal =
            missingPortMessage([&] { PlaylistSheetModel built(kPlaylistOnly, false, deps); });
        QVERIFY(namesMissingPort(refusal, port));
    }

    void aSignInWallOffersSignInAndListsAgain_data()
    {
        // The answer is 1 for signed in, 0 for cancelled and -1 for a sign-in that yields no
        // result. The listings column counts every call, the first failed one included: signing in
        // lists again and gives 2, cancelling stays at 1.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("offersSignIn");
        QTest::addColumn<int>("listings");
        QTest::newRow("signed in") << "Playlist fetch failed: Sign in to confirm you're not a bot" << 1 << true << 2;
        QTest::newRow("sign-in cancelled") << "Playlist fetch failed: Sign in to confirm you're not a bot" << 0 << true
                                           << 1;
        QTest::newRow("sign-in window fails") << "Playlist fetch failed: Sign in to confirm you're not a bot" << -1
                                              << true << 1;
        QTest::newRow("another failure") << "Playlist fetch failed: HTTP Error 404" << 1 << false << 2;
    }
    void aSignInWallOffersSignInAndListsAgain()
    {
        QFETCH(QString, failure);
        QFETCH(int, answer);
        QFETCH(bool, offersSignIn);
        QFETCH(int, listings);
        // Stays set for the whole test, so the second listing fails too; that is why every row
        // still ends in failed().
        m_youtube->failure = failure;
        // Maps -1 to an empty optional, 1 to true and 0 to false.
        m_signIn->signedIn = answer < 0 ? std::nullopt : std::optional<bool>(answer == 1);
        auto sheet = open(kPlaylistOnly);
        sheet->begin();
        QTRY_VERIFY(sheet->failed());
        QCOMPARE(sheet->mode(), QStringLiteral("search"));
        QCOMPARE(sheet->authenticationFailure(), offersSignIn);
        if (offersSignIn)
            sheet->signInAndRetry();
        else
            sheet->retry();
        // In the rows that expect a single listing this holds at once, so the wait for signingIn()
        // below is what makes sure the sign-in has ended before the count of shown windows is
        // checked.
        QTRY_COMPARE(m_youtube->calls.size(), qsizetype(listings));
        QTRY_VERIFY(!sheet->signingIn());
        QCOMPARE(m_signIn->shown.size(), qsizetype(offersSignIn ? 1 : 0));
        if (offersSignIn)
            QVERIFY(m_signIn->shown.first().first == VideoPlatform::youtube);
        QTRY_VERIFY(!sheet->loading());
        QVERIFY(sheet->failed());
    }

    void theSheetCountsItselfAndDropsItsLoadsWhenItGoes()
    {
        listPlaylistOf(3);
        m_youtube->held = true;
        auto sheet = open(kPlaylistOnly);
        // The sheet counts from its construction on; begin() has not run yet.
        QCOMPARE(m_openSheets->count(), 1);
        QCOMPARE(sheet->mode(), QStringLiteral("initialLoading"));
        sheet->begin();
        QTRY_COMPARE(m_youtube->waiting, 1);
        sheet.reset();
        // Resetting the pointer has only queued the deletion. Without delivering it here the sheet
        // would still exist and the count would stay at 1.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_openSheets->count(), 0);
        m_youtube->release();
        QTRY_COMPARE(m_youtube->waiting, 0);
        QCoreApplication::processEvents();
        // The late answer was not written into the shared state: the loading flag set at the start
        // is still there and no video has been added.
        QVERIFY(m_notifier->state().isLoading);
        QVERIFY(m_notifier->state().videos.isEmpty());
    }

    void withoutALinkTheFieldTakesTheFocus()
    {
        // A link of blanks counts as no link, so neither begin() nor submitUrl() asks YouTube for
        // anything.
        auto sheet = open(QStringLiteral("  "));
        sheet->begin();
        // A running count rather than a flag, so that a second request can be told from the first:
        // 1 after begin(), 2 after the retry.
        QCOMPARE(sheet->focusRequest(), 1);
        QCOMPARE(sheet->mode(), QStringLiteral("search"));
        QVERIFY(m_youtube->calls.isEmpty());
        sheet->submitUrl();
        QVERIFY(m_youtube->calls.isEmpty());
        // Retry without a listed link clears the error and asks for the field again.
        sheet->retry();
        QCOMPARE(sheet->focusRequest(), 2);
    }

    void theQuickModeDownloadsTheLinksVideoAlone()
    {
        listPlaylistOf(40);
        // Deferring together with a link that names a video leads to the quick mode instead of a
        // listing.
        auto sheet = open(kWatchInPlaylist, true);
        QSignalSpy finished(sheet.get(), &DialogModel::finished);
        sheet->begin();
        QCOMPARE(sheet->mode(), QStringLiteral("quick"));
        QCOMPARE(sheet->showPlaylistLabel(), QStringLiteral("smartCta.viewPlaylist"));
        QCOMPARE(sheet->hero().id, QStringLiteral("p2"));
        sheet->downloadPrimaryVideo();
        // Checked without waiting, as the sheet finishes within the call: it gives the video back
        // through singleVideo() and submits nothing.
        QCOMPARE(finished.size(), 1);
        QVERIFY(sheet->singleVideo());
        // The list part of the link is gone, leaving p2 by itself.
        QCOMPARE(sheet->singleVideo()->url, QStringLiteral("https://www.youtube.com/watch?v=p2"));
        QCOMPARE(sheet->singleVideo()->preset.containerFormat, QStringLiteral("mkv"));
        QVERIFY(m_submissions.isEmpty());
    }

    void showingThePlaylistListsADeferredOne()
    {
        listPlaylistOf(40);
        auto sheet = open(kWatchInPlaylist, true);
        sheet->begin();
        // Held before the switch, so that the loading mode can be seen before the rows arrive.
        m_youtube->held = true;
        sheet->openPlaylistMode();
        QTRY_COMPARE(m_youtube->waiting, 1);
        QCOMPARE(m_youtube->calls.first().url, kWatchInPlaylist);
        QCOMPARE(sheet->mode(), QStringLiteral("initialLoading"));
        m_youtube->release();
        QTRY_COMPARE(sheet->mode(), QStringLiteral("playlist"));
        // A sheet page shows 20 rows, so 40 videos fill two pages and the first one is shown.
        QCOMPARE(sheet->rows().size(), 20);
        // One video counts as selected although the test toggled none; the link given here names
        // p2.
        QCOMPARE(sheet->header().summary,
                 QStringLiteral("playlistExecution.videosInPlaylist|count=40 · youtubePlaylist.selectedCount|count=1"));
        // A retry after the switch lists the playlist again, not the video.
        const qsizetype asked = m_youtube->calls.size();
        sheet->retry();
        // The call is counted as it starts. It then waits, because release() let the first load
        // through but left the fake holding.
        QTRY_COMPARE(m_youtube->calls.size(), asked + 1);
        QVERIFY(m_youtube->extracted.isEmpty());
        // The retry's listing is let through, so the test ends with no load held.
        QTRY_COMPARE(m_youtube->waiting, 1);
        m_youtube->held = false;
        m_youtube->release();
        QTRY_COMPARE(m_youtube->waiting, 0);
        QTRY_COMPARE(sheet->mode(), QStringLiteral("playlist"));
    }

    void aHandOverClosesOnlyWhenAccepted_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("accepted") << 1 << true;
        QTest::newRow("refused") << 0 << false;
        QTest::newRow("failed") << -1 << false;
    }
    void aHandOverClosesOnlyWhenAccepted()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        // The failed row leaves m_accepts empty, so receive() throws after recording the
        // submission.
        m_accepts = answer < 0 ? std::nullopt : std::optional<bool>(answer == 1);
        listPlaylistOf(3);
        auto sheet = open(kPlaylistOnly);
        sheet->begin();
        QTRY_COMPARE(sheet->mode(), QStringLiteral("playlist"));
        // Toggled in the order p3, p1, while the submission below lists p1, p3: the ids follow the
        // playlist and not the order of the clicks.
        sheet->toggleVideo(QStringLiteral("p3"));
        sheet->toggleVideo(QStringLiteral("p1"));
        QSignalSpy finished(sheet.get(), &DialogModel::finished);
        sheet->downloadSelected();
        QTRY_COMPARE(m_submissions.size(), 1);
        // The submission is recorded before its answer is known, so only the end of submitting()
        // tells that the sheet has dealt with the outcome.
        QTRY_VERIFY(!sheet->submitting());
        QCOMPARE(finished.size(), closes ? 1 : 0);
        QCOMPARE(m_submissions.first().selectedVideoIds, (QStringList{QStringLiteral("p1"), QStringLiteral("p3")}));
        // On without the test touching it; a test that wants a start without a folder has to
        // switch it off.
        QVERIFY(m_submissions.first().createFolder);
    }

    // A start that makes neither folder nor player playlist asks first while
    // the suggestions are on, and hands the answer over; a cancel starts
    // nothing and leaves the sheet open.
    void aPlainStartAsksWhereItsDownloadsGo_data()
    {
        // The cancels column leaves the answer null, all picks downloadAll() over
        // downloadSelected(), and asks is the expected result.
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("suggests");
        QTest::addColumn<bool>("cancels");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("asks");
        QTest::newRow("selected") << false << true << false << false << true;
        QTest::newRow("all") << false << true << false << true << true;
        QTest::newRow("cancelled") << false << true << true << false << true;
        QTest::newRow("suggestions off") << false << false << false << false << false;
        QTest::newRow("a folder asked for") << true << true << false << false << false;
    }
    void aPlainStartAsksWhereItsDownloadsGo()
    {
        QFETCH(bool, folder);
        QFETCH(bool, suggests);
        QFETCH(bool, cancels);
        QFETCH(bool, all);
        QFETCH(bool, asks);
        // Set before open(), which hands the pointer to the sheet.
        m_organization = std::make_shared<AnsweredOrganization>();
        m_organization->on = suggests;
        if (!cancels)
            m_organization->answer = std::make_shared<LibraryOrganizationScope>();
        listPlaylistOf(3);
        auto sheet = open(kPlaylistOnly);
        sheet->begin();
        QTRY_COMPARE(sheet->mode(), QStringLiteral("playlist"));
        // Both options have to be off for the question to come up. The last row turns the folder
        // on and expects none, even though suggestions are on.
        sheet->setCreateFolder(folder);
        sheet->setCreatePlayerPlaylist(false);
        sheet->toggleVideo(QStringLiteral("p2"));
        QSignalSpy finished(sheet.get(), &DialogModel::finished);
        if (all)
            sheet->downloadAll();
        else
            sheet->downloadSelected();
        QTRY_VERIFY(!sheet->submitting());
        QCOMPARE(m_organization->asked.size(), asks ? 1 : 0);
        QCOMPARE(m_submissions.size(), cancels ? 0 : 1);
        QCOMPARE(finished.size(), cancels ? 0 : 1);
        if (asks) {
            // The question covers just what is about to be downloaded: three links for the whole
            // playlist, and p2 alone for the selection.
            QCOMPARE(m_organization->asked.first().size(), all ? 3 : 1);
            QVERIFY(m_organization->asked.first().first().contains(all ? QStringLiteral("p1") : QStringLiteral("p2")));
        }
        // Where no question is expected an answer is ready all the same, so a null here shows that
        // the sheet did not ask for it.
        if (!cancels)
            QCOMPARE(m_submissions.first().organization.get(), asks ? m_organization->answer.get() : nullptr);
    }

    void aSecondHandOverWhileOneRunsDoesNothing()
    {
        listPlaylistOf(3);
        auto sheet = open(kPlaylistOnly);
        sheet->begin();
        QTRY_COMPARE(sheet->mode(), QStringLiteral("playlist"));
        // Selects all three rows of the page, so the page's box is fully checked rather than
        // partly.
        sheet->togglePageSelection();
        QCOMPARE(sheet->pageSelection(), int(Qt::Checked));
        // From here the first submission stays inside receive() after being recorded, which keeps
        // submitting() true.
        m_holdSubmission = true;
        sheet->downloadSelected();
        QTRY_COMPARE(m_submissions.size(), 1);
        QVERIFY(sheet->submitting());
        QVERIFY(!sheet->downloadBar().selectedEnabled);
        QVERIFY(!sheet->downloadBar().allEnabled);
        sheet->downloadSelected();
        sheet->downloadAll();
        sheet->downloadPrimaryVideo();
        // Gives a second submission that had been started by mistake the chance to arrive before
        // the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(m_submissions.size(), 1);
        QVERIFY(!sheet->singleVideo());
        // The change of name wakes the held submission, so that the test does not end with one
        // still suspended.
        m_submissionGate.setObjectName(QStringLiteral("go"));
        QTRY_VERIFY(!sheet->submitting());
    }

    void downloadAllSubmitsTheWholePlaylist()
    {
        listPlaylistOf(3);
        auto sheet = open(kPlaylistOnly);
        sheet->begin();
        QTRY_COMPARE(sheet->mode(), QStringLiteral("playlist"));
        FormatPresetExtended audio;
        audio.audioOnly = true;
        m_pickAnswer = audio;
        // Gives p2 a preset of its own without selecting it; the preset still has to travel with
        // the whole playlist.
        sheet->chooseVideoPreset(QStringLiteral("p2"), nullptr);
        QTRY_COMPARE(sheet->presets().byVideoUrl.size(), 1);
        sheet->downloadAll();
        QTRY_COMPARE(m_submissions.size(), 1);
        QCOMPARE(m_submissions.first().selectionMode, QStringLiteral("entire_playlist"));
        // The mode alone says that everything is meant, so the list of ids stays empty.
        QVERIFY(m_submissions.first().selectedVideoIds.isEmpty());
        // The sheet keeps these presets by video link but hands them over by video id.
        QCOMPARE(m_submissions.first().perVideoPresets.keys(), QStringList{QStringLiteral("p2")});
    }

    void theNextPageLoadsUntilItsFirstVideoIsThere()
    {
        listPlaylistOf(150);
        auto sheet = open(kPlaylistOnly);
        sheet->begin();
        QTRY_COMPARE(sheet->mode(), QStringLiteral("playlist"));
        QSignalSpy top(sheet.get(), &PlaylistSheetModel::scrollToTop);
        // Page indexes start at 0 and a page has 20 rows, so index 5 begins at position 5 * 20 + 1
        // = 101. The sheet changes page once that video has been listed.
        sheet->goToPage(5);
        QTRY_COMPARE(sheet->sheetPageIndex(), 5);
        QCOMPARE(top.size(), 1);
        QCOMPARE(m_youtube->calls.last().start, 101);
        QCOMPARE(sheet->rows().first().position, 101);
        // The label counts from 1, so index 5 reads as page 6; 150 videos at 20 a page make 8
        // pages, the last with 10.
        QCOMPARE(sheet->pagination().label,
                 QStringLiteral("libraryExplorer.pageOf|page=6|pages=8"));
        // Beyond the playlist's end nothing changes.
        sheet->goToPage(9);
        QCoreApplication::processEvents();
        QCOMPARE(sheet->sheetPageIndex(), 5);
    }

    void presetChoicesKeepOrDropPerVideoPresets()
    {
        listPlaylistOf(3);
        auto sheet = open(kPlaylistOnly);
        sheet->begin();
        QTRY_COMPARE(sheet->mode(), QStringLiteral("playlist"));
        FormatPresetExtended webm;
        webm.containerFormat = QStringLiteral("webm");
        m_pickAnswer = webm;
        sheet->chooseVideoPreset(QStringLiteral("p1"), nullptr);
        QTRY_COMPARE(sheet->presets().byVideoUrl.size(), 1);
        FormatPresetExtended flac;
        flac.audioOnly = true;
        flac.containerFormat = QStringLiteral("flac");
        m_pickAnswer = flac;
        // A new default leaves p1's own preset in place, so its row goes on showing WebM while the
        // default is now audio.
        sheet->chooseDefaultPreset(nullptr);
        QTRY_VERIFY(sheet->defaultPreset().audioOnly);
        QCOMPARE(sheet->presets().byVideoUrl.size(), 1);
        QCOMPARE(sheet->rows().first().preset,
                 QStringLiteral("youtubePlaylistSurface.highestQuality|format=WebM"));
        // Unlike choosing a default, the advanced options drop the presets of single videos.
        sheet->showAdvancedOptions(nullptr);
        QTRY_VERIFY(sheet->presets().byVideoUrl.isEmpty());
        // Folders: blank answers change nothing, others are kept as given.
        m_folderAnswer = QStringLiteral("   ");
        sheet->chooseFolder();
        // Nothing is expected to change, so there is no state to wait for; the events are run once
        // and the old folder must still be there.
        QCoreApplication::processEvents();
        QCOMPARE(sheet->folderPath(), QStringLiteral("/home/ada/Downloads"));
        m_folderAnswer = QStringLiteral(" /media/music ");
        sheet->chooseFolder();
        QTRY_COMPARE(sheet->folderPath(), QStringLiteral(" /media/music "));
    }

    void aPinnedVideoThatIsGoneOffersNoPicker()
    {
        listPlaylistOf(3);
        // The listing outlives sheets: this one opens over what the last one listed.
        QCoro::waitFor(m_notifier->loadPlaylist(QStringLiteral("https://www.youtube.com/watch?v=far&list=PL1")));
        QVERIFY(m_notifier->state().pinnedCurrentVideo.has_value());
        auto sheet = open(QString());
        sheet->begin();
        QCOMPARE(sheet->mode(), QStringLiteral("quick"));
        sheet->openPlaylistMode();
        QCOMPARE(sheet->pinned().secondLine, QStringLiteral("youtubePlaylist.rowGone"));
        // A pinned video marked as gone opens no picker. The same call for p1 afterwards does,
        // which shows that the picker itself works here.
        sheet->chooseVideoPreset(QStringLiteral("far"), nullptr);
        QCoreApplication::processEvents();
        QVERIFY(m_picked.isEmpty());
        sheet->chooseVideoPreset(QStringLiteral("p1"), nullptr);
        QTRY_COMPARE(m_picked.size(), 1);
    }

    void thePickerStartsFromThePresetsForms()
    {
        FormatPresetExtended mkv;
        mkv.containerFormat = QStringLiteral("mkv");
        mkv.maxResolution = 1080;
        // An explicit bitrate in a video preset, so that both tabs have something to start from.
        mkv.audioQualityIntent = AudioQualityIntent::explicitBitrate;
        mkv.audioBitrate = 224;
        PlaylistPresetSelectorModel picker(mkv, QStringLiteral("/home/ada/Downloads"), &sheetKeyText);
        const auto selectedKeys = [&picker](const QList<PlaylistPresetChip>& chips) {
            QStringList keys;
            for (const PlaylistPresetChip& chip : chips) {
                if (chip.selected)
                    keys.append(chip.key);
            }
            return keys;
        };
        QCOMPARE(picker.tabIndex(), 0);
        QCOMPARE(selectedKeys(picker.formatChips()), QStringList{QStringLiteral("playlist_preset_video_format_mkv")});
        QCOMPARE(selectedKeys(picker.qualityChips()), QStringList{QStringLiteral("playlist_preset_video_quality_1080")});
        picker.setTabIndex(1);
        // mkv is no audio format, so the audio tab falls back to mp3 but keeps the preset's
        // bitrate of 224.
        QCOMPARE(selectedKeys(picker.formatChips()), QStringList{QStringLiteral("playlist_preset_audio_format_mp3")});
        QCOMPARE(selectedKeys(picker.qualityChips()), QStringList{QStringLiteral("playlist_preset_audio_quality_224")});
        QStringList order;
        for (const PlaylistPresetChip& chip : picker.qualityChips())
            order.append(chip.value);
        // The preset's 224 has its place among the other rates, which run downwards, directly
        // after 256.
        QCOMPARE(order.indexOf(QStringLiteral("224")), order.indexOf(QStringLiteral("256")) + 1);
        // The label shows the last part of the path, not the whole of it.
        QCOMPARE(picker.saveLocationLabel(), QStringLiteral("Downloads"));
    }

    void saveReturnsTheDraftOfTheTabShown()
    {
        FormatPresetExtended preset;
        preset.playbackTarget = PlaybackPlatformTarget::windows;
        preset.maxResolution = 720;
        std::optional<QString> folder = QStringLiteral("  ");
        // The lambda refers to the local folder, so changing that variable between two picks
        // changes the answer.
        PlaylistPresetSelectorModel picker(preset, QString(), &sheetKeyText,
                                           [&folder](QString) -> QCoro::Task<std::optional<QString>> { co_return folder; });
        QCOMPARE(picker.saveLocationLabel(), QStringLiteral("home.preset.saveLocationPickerTitle"));
        picker.pickFolder();
        QCoreApplication::processEvents();
        QVERIFY(!picker.videoDraft().saveLocation);
        folder = QStringLiteral(" /srv/media ");
        picker.pickFolder();
        // The picker trims the blanks around a folder, while the sheet's own chooseFolder() keeps
        // them, and it writes the folder to both drafts.
        QTRY_COMPARE(picker.audioDraft().saveLocation, QStringLiteral("/srv/media"));
        QCOMPARE(picker.videoDraft().saveLocation, QStringLiteral("/srv/media"));
        picker.pickFormat(QStringLiteral("video:mkv"));
        // Choosing a plain format clears the platform the preset came with; choosing a platform
        // sets it again and leaves the limit of 720 alone.
        QVERIFY(!picker.videoDraft().playbackTarget);
        picker.pickFormat(QStringLiteral("platform:ios"));
        QVERIFY(picker.videoDraft().playbackTarget == PlaybackPlatformTarget::ios);
        QCOMPARE(picker.videoDraft().maxResolution, 720);
        picker.setTabIndex(1);
        picker.pickFormat(QStringLiteral("audio:opus"));
        // The audio tab is the one shown, so its draft is the result and the changes made on the
        // video tab are not.
        picker.save();
        QVERIFY(picker.isFinished());
        QVERIFY(picker.result()->audioOnly);
        QCOMPARE(picker.result()->containerFormat, QStringLiteral("opus"));

        PlaylistPresetSelectorModel cancelled(preset, QString(), &sheetKeyText);
        cancelled.dismiss();
        QVERIFY(!cancelled.result());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
KORVEL_TEST_CLASS(PlaylistSheetModelTest);
#include "tst_playlist_sheet.moc"
