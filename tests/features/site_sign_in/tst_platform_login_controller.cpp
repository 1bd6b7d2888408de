/*
 * Drives PlatformLoginController without a browser: the cookie store is a hash by domain, the
 * page's document.cookie is a variant, and time moves only when a test advances it. A test sends
 * page events or a Done press, moves the clock on by exact steps, and checks the status, the
 * domains read, the toasts and the finished signal. init() gives each test a new clock and empty
 * state, and cleanup() lets the waits still pending run out. The English translations are
 * installed once for the whole class, because some checks compare message text.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/site_sign_in/presentation/platform_login_controller.h"
#include "support/manual_clock.h"
#include "support/source_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The value is the same for each cookie, since these tests turn on names, domains and the HttpOnly
// flag. The flag is off by default, so a test that needs it shows it at the call.
NativeCookie cookie(QString name, QString domain, bool httpOnly = false)
{
    NativeCookie c;
    c.name = std::move(name);
    c.value = u"v"_s;
    c.domain = std::move(domain);
    c.httpOnly = httpOnly;
    return c;
}

} // namespace

// The dialog's rules over a fake page: the store's cookies per domain and
// the page's document.cookie are set by each test.
class PlatformLoginControllerTest : public QObject {
    Q_OBJECT

    std::shared_ptr<test::ManualClock> m_clock;
    std::shared_ptr<test::ManualTimerSource> m_timers;
    QHash<QString, QList<NativeCookie>> m_store;
    // After init() this is an invalid QVariant, which is what the controller then gets as the
    // script's result unless a test sets a text.
    QVariant m_documentCookie;
    // When false, script requests go unanswered and only the controller's own time limit can end
    // the wait.
    bool m_pageAnswers = true;
    QStringList m_toasts;
    // Holds the domains in the order they were read. Its size is the number of reads, which the
    // YouTube test uses to count polls.
    QStringList m_reads;

    std::unique_ptr<PlatformLoginController> controller(const QString& platform)
    {
        PlatformLoginServices services;
        services.readCookies = [this](QString domain) -> QCoro::Task<QList<NativeCookie>> {
            m_reads.append(domain);
            co_return m_store.value(domain);
        };
        services.timers = m_timers;
        services.clock = m_clock;
        services.toast = [this](bool warning, QString text) {
            m_toasts.append((warning ? u"warning:"_s : u"success:"_s) + text);
        };
        // The start address is the same for each platform; tests move the page elsewhere through
        // urlChanged or pageFinished.
        auto made = std::make_unique<PlatformLoginController>(platform, QUrl(u"https://example.com/login"_s),
                                                              std::move(services));
        PlatformLoginController* raw = made.get();
        // Sender and receiver share a thread, so the answer arrives inside the emission, before
        // runScript returns. That lets a test see the final status straight after donePressed().
        // The id goes back unchanged so the controller can match the answer to its request, and
        // the connection ends with the controller, so raw is not used after that.
        connect(raw, &PlatformLoginController::runScript, this, [this, raw](int id, const QString&) {
            if (m_pageAnswers)
                raw->scriptFinished(id, m_documentCookie);
        });
        return made;
    }

    // Lets queued work run, then moves time on.
    void advance(std::chrono::milliseconds by)
    {
        // Queued work has to run first so that it can start its timer at the present time; a timer
        // started after the advance would end that much later. The second pass runs what the
        // expired timers have queued.
        QCoreApplication::processEvents();
        m_timers->advance(by);
        QCoreApplication::processEvents();
    }

    std::shared_ptr<l10n::TranslationService> m_translations;

private Q_SLOTS:
    void initTestCase()
    {
        // The app's real translation files are read, so a changed English sentence can make the
        // message checks here fail.
        const QString assets = test::sourceFolder() + u"/assets/translations"_s;
        auto preferences = test::waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        m_translations = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets), preferences);
        test::waitTask(m_translations->initialise(u"en_US"_s));
        AppLocalizations::install(m_translations);
    }
    // The installed translations are global, so they are taken out again for whatever runs later
    // in the same process.
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    // A pause still waiting on the manual timers (a dialog's closing) runs
    // out, so no coroutine is left suspended when the test ends.
    void cleanup()
    {
        // One expired timer can start another, hence the loop, and an hour is far beyond the waits
        // used here. The limit of 100 rounds keeps a timer that starts itself again from hanging
        // the run.
        for (int i = 0; i < 100 && m_timers->pendingCount() > 0; ++i)
            advance(std::chrono::hours(1));
    }

    void init()
    {
        // The timers follow this very clock, so the two are always replaced together.
        m_clock = std::make_shared<test::ManualClock>();
        m_timers = std::make_shared<test::ManualTimerSource>(m_clock);
        m_store.clear();
        m_documentCookie = QVariant();
        m_pageAnswers = true;
        m_toasts.clear();
        m_reads.clear();
    }

    void facebookValidatesAfterTheSuccessPage()
    {
        // "c_user" is only in the store and "xs" only in the page's text, so success shows that
        // both sources were merged.
        m_store[u"facebook.com"_s] = {cookie(u"c_user"_s, u".facebook.com"_s)};
        // The text is in quotes, as a script result can be, and holds parts to be skipped: "=bad"
        // has no name and "lone" has no equals sign.
        m_documentCookie = u"\"xs=abc; =bad; lone; datr = d \""_s;
        auto login = controller(u"facebook"_s);
        QSignalSpy finished(login.get(), &PlatformLoginController::finished);
        // A checkpoint page belongs to the site but is not a success page, so the status must not
        // move.
        login->pageFinished(QUrl(u"https://www.facebook.com/checkpoint/x"_s));
        QCOMPARE(login->status(), PlatformLoginController::WaitingForLogin);
        login->pageFinished(QUrl(u"https://www.facebook.com/home.php"_s));
        QCOMPARE(login->status(), PlatformLoginController::LoginDetected);
        // The validation starts 700 ms after the success page: at 699 ms nothing has changed, and
        // one more millisecond completes it.
        advance(std::chrono::milliseconds(699));
        QCOMPARE(login->status(), PlatformLoginController::LoginDetected);
        advance(std::chrono::milliseconds(1));
        QCOMPARE(login->status(), PlatformLoginController::Success);
        // A Facebook sign-in also reads instagram.com, after its own domain.
        QCOMPARE(m_reads, (QStringList{u"facebook.com"_s, u"instagram.com"_s}));
        QVERIFY(finished.isEmpty());
        // The status turns to Success first and finished(true) follows by 500 ms later, so the two
        // are checked on either side of that wait.
        advance(std::chrono::milliseconds(500));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY(m_toasts.first().startsWith(u"success:"_s));
    }

    void missingMarkerFailsAndNamesIt()
    {
        m_store[u"facebook.com"_s] = {cookie(u"c_user"_s, u".facebook.com"_s), cookie(u"datr"_s, u".facebook.com"_s)};
        auto login = controller(u"facebook"_s);
        QSignalSpy finished(login.get(), &PlatformLoginController::finished);
        login->pageFinished(QUrl(u"https://www.facebook.com/groups/1"_s));
        advance(std::chrono::milliseconds(700));
        QCOMPARE(login->status(), PlatformLoginController::Failed);
        QCOMPARE(login->errorMessage(),
                 u"Signed in to Facebook, but these cookies are missing: xs. Try signing in again."_s);
        // The dialog must stay usable after the failure, because the second half of the test
        // presses Done on the same controller.
        QVERIFY(!login->finishing());
        QVERIFY(finished.isEmpty());
        // The user finishes signing in and presses Done.
        m_store[u"facebook.com"_s].append(cookie(u"xs"_s, u".facebook.com"_s, true));
        // Done validates at once, without the 700 ms wait that follows a success page.
        login->donePressed();
        QCOMPARE(login->status(), PlatformLoginController::Success);
    }

    void doneOnTheSignInPageOnlyWarns()
    {
        auto login = controller(u"instagram"_s);
        login->urlChanged(QUrl(u"https://www.instagram.com/accounts/login/"_s));
        login->donePressed();
        QCOMPARE(login->status(), PlatformLoginController::WaitingForLogin);
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY(m_toasts.first().startsWith(u"warning:"_s));
        // The warning comes before any cookie is read, so a Done press on the sign-in page never
        // reaches the validation.
        QVERIFY(m_reads.isEmpty());
    }

    void readingNoCookieIsNotASignIn_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("document");
        QTest::newRow("site without a marker entry") << u"bilibili"_s << QString();
        // The page's own cookie "a=1" is found here, yet it must not count, as a page can set such
        // cookies without any sign-in.
        QTest::newRow("script-visible cookies alone") << u"bilibili"_s << u"a=1"_s;
        QTest::newRow("site with markers") << u"reddit"_s << QString();
    }
    void readingNoCookieIsNotASignIn()
    {
        QFETCH(QString, platform);
        QFETCH(QString, document);
        m_documentCookie = document;
        auto login = controller(platform);
        QSignalSpy finished(login.get(), &PlatformLoginController::finished);
        login->donePressed();
        // 600 ms is longer than the 500 ms between a success and finished, so a wrong success
        // would have sent its signal by now.
        advance(std::chrono::milliseconds(600));
        QCOMPARE(login->status(), PlatformLoginController::Failed);
        QVERIFY(finished.isEmpty());
    }

    void siteWithoutMarkerEntryNeedsASessionCookie()
    {
        m_store[u"bilibili.com"_s] = {cookie(u"SESSDATA"_s, u".bilibili.com"_s, true)};
        auto login = controller(u"bilibili"_s);
        QSignalSpy finished(login.get(), &PlatformLoginController::finished);
        // No page rule: only Done validates.
        login->pageFinished(QUrl(u"https://www.bilibili.com/"_s));
        // This is the wait after which a recognised success page validates, so an unchanged status
        // shows that no validation was planned.
        advance(std::chrono::milliseconds(700));
        QCOMPARE(login->status(), PlatformLoginController::WaitingForLogin);
        login->donePressed();
        advance(std::chrono::milliseconds(500));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
    }

    void youTubePollingNeedsHttpOnlyCookies()
    {
        const QString www = u"www.youtube.com"_s;
        // Both marker names are present but neither cookie is HttpOnly, which is the one thing
        // that keeps this sign-in from being accepted.
        m_store[www] = {cookie(u"LOGIN_INFO"_s, u".youtube.com"_s), cookie(u"SAPISID"_s, u".youtube.com"_s)};
        auto login = controller(u"youtube"_s);
        QSignalSpy finished(login.get(), &PlatformLoginController::finished);
        login->pageFinished(QUrl(u"https://accounts.google.com/ServiceLogin"_s));
        QVERIFY(m_reads.isEmpty());
        login->pageFinished(QUrl(u"https://www.youtube.com/"_s));
        // The first poll runs as soon as the YouTube page has finished; the later ones follow
        // every 500 ms.
        QCOMPARE(m_reads.size(), 1);
        // Markers without an HttpOnly cookie are not a usable sign-in.
        advance(std::chrono::milliseconds(500));
        QCOMPARE(m_reads.size(), 2);
        QCOMPARE(login->status(), PlatformLoginController::WaitingForLogin);
        for (int i = 0; i < 70; ++i)
            advance(std::chrono::milliseconds(500));
        const qsizetype polls = m_reads.size();
        // One read at once and 60 more at 500 ms make 61, so polling stops after 30 seconds. The
        // 71 steps taken here would have given 72 reads if it had gone on.
        QCOMPARE(polls, qsizetype(61));
        advance(std::chrono::seconds(5));
        QCOMPARE(m_reads.size(), polls);
        QVERIFY(finished.isEmpty());

        // Done runs the full validation, which refuses the same cookies.
        login->donePressed();
        QCOMPARE(login->status(), PlatformLoginController::Failed);
        QCOMPARE(login->errorMessage(), AppLocalizations::tr(u"platformLogin.youtubeCookiesUnusable"_s));

        // A later YouTube page starts a new period; the HttpOnly cookie ends it.
        m_store[www].append(cookie(u"__Secure-3PSID"_s, u".youtube.com"_s, true));
        login->pageFinished(QUrl(u"https://www.youtube.com/feed/subscriptions"_s));
        // The first poll of the new period already sees the added cookie, so no time has to pass
        // before the success.
        QCOMPARE(login->status(), PlatformLoginController::Success);
        advance(std::chrono::milliseconds(500));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
    }

    void aPageThatNeverAnswersEndsTheValidation()
    {
        m_pageAnswers = false;
        m_store[u"reddit.com"_s] = {cookie(u"reddit_session"_s, u".reddit.com"_s, true)};
        auto login = controller(u"reddit"_s);
        QSignalSpy finished(login.get(), &PlatformLoginController::finished);
        login->donePressed();
        QCOMPARE(login->status(), PlatformLoginController::ExtractingCookies);
        // Time moves in two steps with queued work run between them, so a wait that starts only
        // when an earlier one has run out still gets its own five seconds.
        advance(std::chrono::seconds(5));
        advance(std::chrono::seconds(5));
        // The HttpOnly cookie from the store is enough by itself, so a silent page delays the
        // sign-in but does not fail it.
        QCOMPARE(login->status(), PlatformLoginController::Success);
        advance(std::chrono::milliseconds(500));
        QCOMPARE(finished.size(), 1);
    }

    void closeAndReload()
    {
        auto login = controller(u"reddit"_s);
        QSignalSpy finished(login.get(), &PlatformLoginController::finished);
        QSignalSpy reloads(login.get(), &PlatformLoginController::reloadRequested);
        login->pageFailed(u"net::ERR_FAILED"_s, true, false);
        // The user gets a general sentence, not the engine's error text.
        QCOMPARE(login->errorMessage(), u"This page couldn't be loaded."_s);
        QVERIFY(!login->loading());
        login->reload();
        QCOMPARE(reloads.size(), 1);
        QVERIFY(login->errorMessage().isEmpty());
        // The same call with false as its second argument must not bring the error back, as a
        // failed part of a page does not make the page itself unusable.
        login->pageFailed(u"sub-frame"_s, false, false);
        QVERIFY(login->errorMessage().isEmpty());
        login->close();
        // The second close must not send finished again: whoever waits for the dialog gets one
        // answer, here false.
        login->close();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
    }

    void documentCookieText()
    {
        // Outer spaces and one matching pair of quotes are removed. Mixed quotes stay, and so does
        // a single quote character, which must not be taken for both ends of a pair.
        QCOMPARE(PlatformLoginController::normalizeJavaScriptCookieResult(u" 'a=1' "_s), u"a=1"_s);
        QCOMPARE(PlatformLoginController::normalizeJavaScriptCookieResult(u"\"a=1'"_s), u"\"a=1'"_s);
        QCOMPARE(PlatformLoginController::normalizeJavaScriptCookieResult(u"\""_s), u"\""_s);
        const auto cookies =
            PlatformLoginController::documentCookiesToNativeCookies(u"a=1; =2; b; c= ; d = x=y"_s, u"x.com"_s);
        // Only "a=1" and "d = x=y" remain: "=2" has no name, "b" no equals sign and "c= " no
        // value. The split is at the first equals sign, so the value of "d" keeps the second one.
        QCOMPARE(cookies.size(), 2);
        QCOMPARE(cookies[0].domain, u".x.com"_s);
        QCOMPARE(cookies[1].name, u"d"_s);
        QCOMPARE(cookies[1].value, u"x=y"_s);
        // document.cookie never shows HttpOnly cookies and gives no expiry, so the converted
        // cookie claims neither; Secure is set for it all the same.
        QVERIFY(cookies[1].isSecure && !cookies[1].httpOnly && !cookies[1].expires);
    }
};

KORVEL_TEST_CLASS(PlatformLoginControllerTest);
#include "tst_platform_login_controller.moc"
