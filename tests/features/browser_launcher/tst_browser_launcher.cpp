/*
 * Tests the browser launcher at two levels. Table rows first check the plain functions that turn
 * an install state into a title, icon, bar and buttons, and a byte count into text. The remaining
 * tests draw the QML screen over FakeInstallControls: a state pushed through the fake changes the
 * page, a click on the page comes back as a count in the fake. The waiting link lives in an object
 * shared by the launcher and the test, so a test can see whether it was kept or forgotten.
 */
#include "core/l10n/app_localizations.h"
#include "features/browser/domain/browser_pending_chromium_url.h"
#include "features/browser/presentation/launcher/korvel_browser_launcher.h"
#include "fake_install_controls.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

using Phase = KorvelBrowserInstallPhase;

KorvelBrowserInstallState stateOf(Phase phase) {
    KorvelBrowserInstallState state;
    state.phase = phase;
    return state;
}

// A total of 0 stands for a size not yet known. The version is set although the status rows expect
// none, which checks that the version line stays empty during a download.
KorvelBrowserInstallState downloading(qint64 received, qint64 total) {
    KorvelBrowserInstallState state = stateOf(Phase::downloading);
    state.downloadedBytes = received;
    state.totalBytes = total;
    state.version = u"2.1.0"_s;
    return state;
}

// The version is taken as it is, so a row can also pass "development" or blanks.
KorvelBrowserInstallState ready(const QString& version) {
    KorvelBrowserInstallState state = stateOf(Phase::ready);
    state.version = version;
    state.releaseSequence = 7;
    state.executablePath = u"/opt/browser/KorvelBrowser.exe"_s;
    return state;
}

// The executable path is what marks a release as installed. With it a failure still offers Open
// beside Retry; without it only Retry is left.
KorvelBrowserInstallState failed(const std::optional<QString>& code, bool installed) {
    KorvelBrowserInstallState state = stateOf(Phase::error);
    state.errorCode = code;
    if (installed)
        state.executablePath = u"/opt/browser/KorvelBrowser.exe"_s;
    return state;
}

// Starts from an installed 2.0.0 with sequence 7 and offers 2.1.0 with sequence 8. The status
// shows the offered version, not the installed one.
KorvelBrowserInstallState updateAvailable() {
    KorvelBrowserInstallState state = ready(u"2.0.0"_s);
    state.phase = Phase::updateAvailable;
    state.availableVersion = u"2.1.0"_s;
    state.availableReleaseSequence = 8;
    return state;
}

// Writes each action as name and style, such as "open:outlined". The list keeps the order of the
// actions, so comparing it also checks the order of the buttons.
QStringList actionNames(const LauncherStatus& status) {
    QStringList names;
    for (const LauncherAction& action : status.actions)
        names.append(action.action + u':' + action.style);
    return names;
}

// Builds the scene by replacing text in the shared host scene. QByteArray::replace changes nothing
// when the searched text is absent, so both searched lines must stay in the host scene exactly as
// written here. The added properties are required ones, so show() has to pass a value for each.
const QByteArray kLauncherScene = QByteArray(kThemedHostScene)
                                      .replace("required property bool dark\n",
                                               "required property bool dark\n"
                                               "    required property KorvelBrowserLauncher launcher\n"
                                               "    required property real cardWidth\n"
                                               "    KorvelBrowserLauncherScreen { objectName: \"screen\"; x: 16; y: 16;"
                                               " width: cardWidth; launcher: parent.launcher }\n")
                                      .replace("import QtQuick\n", "import QtQuick\nimport Korvel.BrowserLauncher\n");

// A page over the fake controller in the current row's language.
struct LauncherPage {
    std::shared_ptr<FakeInstallControls> controls = std::make_shared<FakeInstallControls>();
    std::shared_ptr<BrowserPendingChromiumUrl> pending = std::make_shared<BrowserPendingChromiumUrl>();
    // Built from the two members above, which must stay declared before it because members are
    // initialised in order of declaration.
    KorvelBrowserLauncher launcher{controls, pending};
    // Declared last so that the view, whose scene points at the launcher, is destroyed while the
    // launcher still exists.
    std::unique_ptr<QQuickView> view;

    // Sets the state and signals it before the view is made, so the first frame is already in the
    // wanted phase. The window is 32 wider than the card, 16 for each side: a card of 560 gets a
    // window of 592. False means that no view could be made.
    bool show(const KorvelBrowserInstallState& state, int width, bool dark) {
        controls->current = state;
        Q_EMIT controls->stateChanged();
        view = makeView(kLauncherScene,
                        {{u"dark"_s, dark},
                         {u"launcher"_s, QVariant::fromValue<QObject*>(&launcher)},
                         {u"cardWidth"_s, width}},
                        QSize(width + 32, 320));
        return view != nullptr;
    }
    QQuickItem* item(const QString& name) const { return waitForItem(*view, name); }
    // Looks once and gives an empty string for a missing item, so a caller can poll it with
    // QTRY_COMPARE without handling null.
    QString text(const QString& name) const {
        QQuickItem* found = findItem(view->contentItem(), name);
        return found ? found->property("text").toString() : QString();
    }
};

} // namespace

// Holds no members: each test makes its own page and translations, so no test depends on what
// another left behind.
class BrowserLauncherViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each phase's title, version line, colour, icon, bar and buttons.
    void statusOfEachPhase_data() {
        QTest::addColumn<KorvelBrowserInstallState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QStringList>("actions");
        // Tone and bar travel as int, so the table needs no column types for the two enums; the
        // test casts the actual values the same way.
        const auto row = [](const char* name, const KorvelBrowserInstallState& state, const char* title,
                            const QString& version, LauncherTone tone, const char* icon, LauncherBar bar,
                            const QStringList& actions) {
            QTest::newRow(name) << state << QString::fromLatin1(title) << version << int(tone)
                                << QString::fromLatin1(icon) << int(bar) << actions;
        };
        row("checking", stateOf(Phase::checking), "browser.launcher.checking", {}, LauncherTone::accent, "",
            LauncherBar::none, {});
        row("not installed", stateOf(Phase::notInstalled), "browser.launcher.notInstalled", {},
            LauncherTone::secondary, "download", LauncherBar::none, {u"install:filled"_s});
        // With a total of 0 there is no fraction to draw, so the bar is indeterminate. The next
        // row, 512 of 1024, gets a determinate one.
        row("downloading, size unknown", downloading(0, 0), "browser.launcher.downloading", {},
            LauncherTone::accent, "sync", LauncherBar::indeterminate, {u"cancel:text"_s});
        row("downloading", downloading(512, 1024), "browser.launcher.downloading", {}, LauncherTone::accent, "sync",
            LauncherBar::determinate, {u"cancel:text"_s});
        row("installing", stateOf(Phase::installing), "browser.launcher.installing", {}, LauncherTone::accent,
            "sync", LauncherBar::indeterminate, {u"cancel:text"_s});
        row("ready", ready(u"2.0.0"_s), "browser.launcher.ready", u"2.0.0"_s, LauncherTone::success,
            "check_circle", LauncherBar::none, {u"open:filled"_s});
        // A development build and a blank version both hide the version line, while title, icon
        // and button stay those of any ready release.
        row("ready, development", ready(u"development"_s), "browser.launcher.ready", {}, LauncherTone::success,
            "check_circle", LauncherBar::none, {u"open:filled"_s});
        row("ready, blank version", ready(u"  "_s), "browser.launcher.ready", {}, LauncherTone::success,
            "check_circle", LauncherBar::none, {u"open:filled"_s});
        row("update available", updateAvailable(), "browser.launcher.updateAvailable", u"2.1.0"_s,
            LauncherTone::warning, "system_update", LauncherBar::none, {u"open:outlined"_s, u"update:filled"_s});
        // From here on the error code chooses the title: a refused archive path or no code at all
        // reads as a failed install, an untrusted signature or invalid inventory as a security
        // failure, and a missing manifest address as unavailable.
        row("archive path refused", failed(u"browser_archive_path_invalid"_s, false),
            "browser.launcher.installFailed", {}, LauncherTone::error, "error_outline", LauncherBar::none,
            {u"retry:outlined"_s});
        row("signature untrusted", failed(u"browser_authenticode_untrusted"_s, false),
            "browser.launcher.securityFailed", {}, LauncherTone::error, "error_outline", LauncherBar::none,
            {u"retry:outlined"_s});
        row("no manifest address", failed(u"browser_manifest_not_configured"_s, false),
            "browser.launcher.unavailable", {}, LauncherTone::error, "error_outline", LauncherBar::none,
            {u"retry:outlined"_s});
        row("no code", failed(std::nullopt, false), "browser.launcher.installFailed", {}, LauncherTone::error,
            "error_outline", LauncherBar::none, {u"retry:outlined"_s});
        // With an installed release Open comes first, and Retry changes from outlined to filled.
        // The title still follows the code alone.
        row("failed over an installed release", failed(u"browser_inventory_invalid"_s, true),
            "browser.launcher.securityFailed", {}, LauncherTone::error, "error_outline", LauncherBar::none,
            {u"open:outlined"_s, u"retry:filled"_s});
        row("unsupported", stateOf(Phase::unsupported), "browser.launcher.unsupported", {},
            LauncherTone::secondary, "info_outline", LauncherBar::none, {});
    }
    void statusOfEachPhase() {
        QFETCH(KorvelBrowserInstallState, state);
        QFETCH(QString, title);
        QFETCH(QString, version);
        QFETCH(int, tone);
        QFETCH(QString, icon);
        QFETCH(int, bar);
        QFETCH(QStringList, actions);
        const LauncherStatus status = launcherStatusFor(state);
        QCOMPARE(status.titleKey, title);
        // A missing version becomes an empty string here, so a row with {} expects no version
        // text.
        QCOMPARE(status.version.value_or(QString()), version);
        QCOMPARE(int(status.tone), tone);
        QCOMPARE(status.icon, icon);
        // Spinning and the byte counts have no column, because each belongs to exactly one phase:
        // checking spins, downloading counts.
        QCOMPARE(status.spinning, state.phase == Phase::checking);
        QCOMPARE(int(status.bar), bar);
        QCOMPARE(status.counts, state.phase == Phase::downloading);
        QCOMPARE(actionNames(status), actions);
    }

    void byteCounts_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << u"0 MB"_s;
        // Zero and negative counts share the short form without a decimal; from one byte on there
        // is always one decimal.
        QTest::newRow("below zero") << qint64(-5) << u"0 MB"_s;
        // 1 / 1048576 rounds to 0.0, which keeps a started download distinct from "0 MB".
        QTest::newRow("one byte") << qint64(1) << u"0.0 MB"_s;
        QTest::newRow("5 MiB") << qint64(5'242'880) << u"5.0 MB"_s;
        // The unit is chosen from the exact byte count, before rounding. 1073741823 / 1048576 is
        // just under 1024 and rounds to "1024.0 MB"; one more byte switches to GB.
        QTest::newRow("just below 1 GiB") << qint64(1'073'741'823) << u"1024.0 MB"_s;
        QTest::newRow("1 GiB") << qint64(1'073'741'824) << u"1.0 GB"_s;
        QTest::newRow("1.5 GiB") << qint64(1'610'612'736) << u"1.5 GB"_s;
    }
    void byteCounts() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(launcherByteCount(bytes), text);
    }

    // Every phase drawn, at 559 and 560 wide, light and dark, and mirrored
    // in Arabic: the card lays its icon, details and buttons in a row from
    // 560 on and in a column below, with the title and buttons of the phase.
    void phaseShots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<KorvelBrowserInstallState>("state");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("buttons");
        // The download here has 644245094 of 1610612736 bytes, about 0.4 of the whole. The failure
        // is one over an installed release, so its shots show two buttons.
        const QList<std::pair<const char*, KorvelBrowserInstallState>> phases{
            {"checking", stateOf(Phase::checking)},
            {"not-installed", stateOf(Phase::notInstalled)},
            {"downloading", downloading(644'245'094, 1'610'612'736)},
            {"installing", stateOf(Phase::installing)},
            {"ready", ready(u"2.0.0"_s)},
            {"update-available", updateAvailable()},
            {"error", failed(u"browser_inventory_invalid"_s, true)},
            {"unsupported", stateOf(Phase::unsupported)},
        };
        for (const auto& [name, state] : phases) {
            // The expected buttons come from launcherStatusFor itself, so this test checks that
            // the card follows the status; whether the status is right is checked by
            // statusOfEachPhase.
            QStringList buttons;
            for (const LauncherAction& action : launcherStatusFor(state).actions)
                buttons.append(action.objectName);
            // The two widths lie on either side of the change of layout. With two themes each
            // phase gets four rows here and a fifth in Arabic, 40 rows for the eight phases.
            for (const int width : {559, 560})
                for (const bool dark : {false, true})
                    QTest::addRow("%s-%d%s", name, width, dark ? "-dark" : "")
                        << u"en_US"_s << state << width << dark << buttons;
            QTest::addRow("%s-560-ar", name) << u"ar"_s << state << 560 << false << buttons;
        }
    }
    void phaseShots() {
        QFETCH(QString, language);
        QFETCH(KorvelBrowserInstallState, state);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QStringList, buttons);
        // Made before the page, so the language is in place when the texts are first read, and
        // destroyed after it.
        EnglishTranslations translations(language);
        LauncherPage page;
        QVERIFY(page.show(state, width, dark));
        QQuickItem* card = page.item(u"korvel_browser_status_panel"_s);
        QQuickItem* icon = page.item(u"korvel_browser_product_icon"_s);
        QQuickItem* message = page.item(u"korvel_browser_status_message"_s);
        QVERIFY(card && icon && message);
        // The layout is expected to follow the card's width, so the card must really have the
        // width the row asks for.
        QCOMPARE(card->width(), qreal(width));
        // Looks up the expected title in the row's language with the product name filled in, so
        // the same check serves English and Arabic.
        const QString title = AppLocalizations::tr(launcherStatusFor(state).titleKey, {}, {{u"appName"_s, u"Korvel"_s}});
        QCOMPARE(page.text(u"korvel_browser_status_message"_s), title);
        // Both positions are taken in scene coordinates, as the two items may sit in different
        // parents. Only the heights are compared, which keeps the check valid when the row is
        // mirrored.
        const QPointF iconAt = icon->mapToScene(QPointF(0, 0));
        const QPointF messageAt = message->mapToScene(QPointF(0, 0));
        if (width >= 560)
            QVERIFY2(qAbs(messageAt.y() - iconAt.y()) < 64, "the details stand beside the icon");
        else
            QVERIFY2(messageAt.y() >= iconAt.y() + 64, "the details stand under the icon");
        // Goes through all five buttons rather than only the expected ones, so a button that
        // should be hidden fails the test too.
        for (const QString& button : {u"korvelBrowserInstallButton"_s, u"korvelBrowserCancelButton"_s,
                                      u"korvelBrowserOpenButton"_s, u"korvelBrowserUpdateButton"_s,
                                      u"korvelBrowserRetryButton"_s}) {
            const bool shown = isShown(*page.view, button);
            QVERIFY2(shown == buttons.contains(button), qPrintable(button));
        }
        QCOMPARE(isShown(*page.view, u"korvel_browser_downloaded"_s), state.phase == Phase::downloading);
        // Installing shows the bar without the byte counts, so the two items are checked against
        // different phases.
        QCOMPARE(isShown(*page.view, u"korvel_browser_progress"_s),
                 state.phase == Phase::downloading || state.phase == Phase::installing);
        QVERIFY(saveWindowShot(*page.view, screenshotFolder() + u"/browser-launcher-"_s + shotSuffix(*page.view)
                                               + u".png"_s));
    }

    // Downloading with no size yet: a moving bar, both counts 0 MB and 0 %.
    void downloadWithoutSize() {
        EnglishTranslations translations;
        LauncherPage page;
        QVERIFY(page.show(downloading(0, 0), 560, false));
        QQuickItem* bar = page.item(u"korvel_browser_progress"_s);
        QVERIFY(bar);
        QCOMPARE(bar->property("indeterminate").toBool(), true);
        // Each size reads left to right, also inside a right-to-left sentence.
        QCOMPARE(page.text(u"korvel_browser_downloaded"_s), u"\u20660 MB\u2069 of \u20660 MB\u2069"_s);
        // A total of 0 must give 0% and not a division by zero.
        QCOMPARE(page.text(u"korvel_browser_percentage"_s), u"0%"_s);
        // The page stays open while the size becomes known: 512 / 1024 gives 50% and a bar value
        // of 0.5. The text is polled first, and the same bar item is then expected to have left
        // its moving form.
        page.controls->set(downloading(512, 1024));
        QTRY_COMPARE(page.text(u"korvel_browser_percentage"_s), u"50%"_s);
        QCOMPARE(bar->property("indeterminate").toBool(), false);
        QCOMPARE(bar->property("value").toDouble(), 0.5);
    }

    // The version line shows for a release with a version, never for development.
    void versionLine() {
        EnglishTranslations translations;
        LauncherPage page;
        QVERIFY(page.show(ready(u"2.0.0"_s), 560, false));
        QVERIFY(page.item(u"korvel_browser_version"_s));
        QCOMPARE(page.text(u"korvel_browser_version"_s), u"Version 2.0.0"_s);
        // Changes the state of a page already shown, so the version line has to disappear and not
        // merely be absent from the start.
        page.controls->set(ready(u"development"_s));
        QTRY_VERIFY(!isShown(*page.view, u"korvel_browser_version"_s));
        QCOMPARE(page.text(u"korvel_browser_status_message"_s), u"Ready"_s);
    }

    // Each button reaches the controller: install, update, cancel, and retry as an install.
    void buttonsReachTheController() {
        EnglishTranslations translations;
        LauncherPage page;
        QVERIFY(page.show(stateOf(Phase::notInstalled), 560, false));
        click(page.item(u"korvelBrowserInstallButton"_s));
        QTRY_COMPARE(page.controls->installs, 1);
        // Cancel is offered only while something is under way, so the state is moved on by hand
        // before each press; the fake does not do it.
        page.controls->set(downloading(1, 2));
        click(page.item(u"korvelBrowserCancelButton"_s));
        QTRY_COMPARE(page.controls->cancels, 1);
        page.controls->set(updateAvailable());
        click(page.item(u"korvelBrowserUpdateButton"_s));
        QTRY_COMPARE(page.controls->updates, 1);
        page.controls->set(failed(u"browser_install_failed"_s, false));
        click(page.item(u"korvelBrowserRetryButton"_s));
        // The count goes from 1 to 2 because Retry calls install() again. The refresh count
        // staying at 0 shows that none of the four buttons asks for a refresh.
        QTRY_COMPARE(page.controls->installs, 2);
        QCOMPARE(page.controls->refreshes, 0);
    }

    // Open hands over the waiting link and forgets it once the browser started.
    void openDeliversThePendingLink() {
        EnglishTranslations translations;
        LauncherPage page;
        page.pending->set(u"https://example.org/watch"_s);
        QVERIFY(page.show(ready(u"2.0.0"_s), 560, false));
        // Attached before the click so that an early failure signal is not missed.
        QSignalSpy failures(&page.launcher, &KorvelBrowserLauncher::openFailed);
        click(page.item(u"korvelBrowserOpenButton"_s));
        QTRY_COMPARE(page.controls->opened.size(), 1);
        QCOMPARE(page.controls->opened.first(), std::optional<QString>(u"https://example.org/watch"_s));
        // Polled separately, as the link may be cleared only after open() has returned, later than
        // the call was recorded.
        QTRY_COMPARE(page.pending->state(), std::nullopt);
        QVERIFY(failures.isEmpty());
        QCOMPARE(page.controls->refreshes, 0);
    }

    // A failed open keeps the link waiting, says so and refreshes; a page no
    // longer shown says nothing and leaves the state alone.
    void failedOpen() {
        EnglishTranslations translations;
        LauncherPage page;
        page.pending->set(u"https://example.org/watch"_s);
        page.controls->openFails = true;
        // An error state is used with an installed release because that is the failure which still
        // shows the Open button.
        QVERIFY(page.show(failed(u"browser_inventory_invalid"_s, true), 560, false));
        QSignalSpy failures(&page.launcher, &KorvelBrowserLauncher::openFailed);
        click(page.item(u"korvelBrowserOpenButton"_s));
        QTRY_VERIFY(!failures.isEmpty());
        QTRY_COMPARE(page.controls->refreshes, 1);
        // The link survives the failure, so the next press of Open can deliver it.
        QCOMPARE(page.pending->state(), std::optional<QString>(u"https://example.org/watch"_s));

        QQuickItem* screen = findItem(page.view->contentItem(), u"screen"_s);
        QVERIFY(screen);
        // Making the screen inactive is what turns the launcher's shown() false.
        screen->setProperty("active", false);
        QVERIFY(!page.launcher.shown());
        // Calls the launcher directly instead of clicking. The fake still fails, and the second
        // entry in opened shows that the attempt was made although the page is hidden.
        page.launcher.press(u"open"_s);
        QTRY_COMPARE(page.controls->opened.size(), 2);
        // Both counts stay at the 1 left by the first attempt: the hidden page adds neither a
        // failure signal nor a refresh.
        QCOMPARE(failures.size(), 1);
        QCOMPARE(page.controls->refreshes, 1);
    }
};

KORVEL_TEST_CLASS(BrowserLauncherViewTest);

#include "tst_browser_launcher.moc"
