/*
 * Checks the static text methods of AppLocalizations against a small English and an even smaller
 * Vietnamese file. The methods read from the service that initTestCase installs, so the files have
 * to be written, the service started and then installed before the first test. Each test begins in
 * English and may switch the language freely. The English texts are made so that a result shows
 * which key was read and where each argument went.
 */
#include "core/config/app_constants.h"
#include "core/l10n/app_localizations.h"
#include "l10n_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::l10n;
using namespace korvel::test;

namespace {

// Texts that show which key and which arguments a method used.
const QByteArray english = R"({
    "downloads": {"startedPartial": "{success}/{total}/{failed}", "cookieRefreshTimedOut": "own text"},
    "home": {"mediaProgressVideo": {"one": "one: {done}/{count}", "other": "other: {done}/{count}"},
             "cleared": {"zero": "zero", "other": "{count} cleared"},
             "insufficientSpaceBoth": "{saveLocation} {saveAvailable} {tempRequired} {unknown}"},
    "mixedBatch": {"addedGroups": {"one": "{count} group", "other": "{count} groups"},
                   "addedItems": {"one": "{count} item", "other": "{count} items"},
                   "addedItemsInGroups": "{items} in {groups}"},
    "libraryExplorer": {"itemsSkippedSuffix": {"other": "  · {count} skipped"}, "pageOf": "{page}/{pages}"},
    "playlistExecution": {"cancelCountPosts": "posts {count}", "cancelCountItems": "items {count}"},
    "diagnostics": {"timeSpanMinutes": "{count} min", "timeSpanHours": "{count} h", "timeSpanDays": "{count} d",
                    "explanation": {"diskFull": "disk"}, "action": {"freeDiskLabel": "free", "freeDiskDesc": "free desc"}},
    "contextMenu": {"copyUrl": "Copy link"},
    "common": {"playlist": "Playlist"},
    "youtubeExploreCategories": {"music": "Music!"},
    "findInPage": {"matchCount": "{} of {}"},
    "tray": {"activeDownloads": {"one": "{appName}: {count} download", "other": "{appName}: {count} downloads"}},
    "signals": {"stall": {"line": {"one": "{minutes} minute", "other": "{minutes} minutes"}}},
    "mixedBatch.playlistNameTitle": "Name in {appName}",
    "vault": {"tooShort": "min {min}"},
    "errorFeedback": {"title": {"diskFull": "Disk full"}, "hint": {"loginRequired": "Sign in"}},
    "keyboardShortcuts": {"item": {"closeWindow": "Close"}, "section": {"trim": "Trim"}}
})";
} // namespace

class AppLocalizationsTest : public QObject {
    Q_OBJECT

    L10nFixture m_fixture;

private Q_SLOTS:
    void initTestCase() {
        m_fixture.writeFile(s("en"), english);
        // This file has a single key, so other texts are missing in Vietnamese; the fallback test
        // depends on that.
        m_fixture.writeFile(s("vi"), R"({"settings": {"title": "Cài đặt"}})");
        m_fixture.start();
        AppLocalizations::install(m_fixture.service);
    }

    // The installed service is shared by the whole process, so it is taken out before the fixture
    // and its folder go away.
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    // Undoes a language switch made by the test before.
    void init() { m_fixture.switchTo(s("en")); }

    void argumentsReachTheirPlaceholders() {
        // The total is the second argument and the failures the third, as in the text: 2 of 5
        // started and 3 failed.
        QCOMPARE(AppLocalizations::downloadsStartedPartial(2, 5, 3), s("2/5/3"));
        QCOMPARE(AppLocalizations::paginationPageOf(2, 7), s("2/7"));
        QCOMPARE(AppLocalizations::vaultTooShort(8), s("min 8"));
        // Empty braces are filled in order, the first with the match and the second with the
        // total.
        QCOMPARE(AppLocalizations::findInPageMatchCount(1, 12), s("1 of 12"));
        // Placeholders the text leaves out are simply not used; unknown ones stay.
        QCOMPARE(AppLocalizations::homeInsufficientSpaceBoth(s("1 GB"), s("/save"), s("2 GB"), s("3 GB"),
                                                             s("/tmp"), s("4 GB")),
                 s("/save 1 GB 4 GB {unknown}"));
    }

    void pluralTexts() {
        // The form follows the total, not the number done.
        QCOMPARE(AppLocalizations::homeMediaProgressVideo(3, 1), s("one: 3/1"));
        QCOMPARE(AppLocalizations::homeMediaProgressVideo(1, 4), s("other: 1/4"));
        // The file has a "zero" form for this text, which is used before the general one.
        QCOMPARE(AppLocalizations::homeCleared(0), s("zero"));
        QCOMPARE(AppLocalizations::homeCleared(5), s("5 cleared"));
        // Groups come first in the call but second in the sentence. Each part picks its own
        // plural, 3 items and 1 group, before the two are joined.
        QCOMPARE(AppLocalizations::mixedBatchAddedItemsInGroups(1, 3), s("3 items in 1 group"));
        // The text in the file begins with two spaces, which the method removes.
        QCOMPARE(AppLocalizations::itemsSkipped(3), s("· 3 skipped"));
    }

    // A follower reads again after every switch, in the new language, and
    // only while its context lives.
    void followersReadAgainAfterASwitch() {
        QStringList read;
        auto context = std::make_unique<QObject>();
        // Registering does not call the reader, so the list holds exactly one text after the first
        // switch.
        AppLocalizations::followLanguage(context.get(), [&] { read << AppLocalizations::tr(s("settings.title")); });
        m_fixture.switchTo(s("vi"));
        QCOMPARE(read, QStringList{s("Cài đặt")});
        m_fixture.switchTo(s("en"));
        // The English file has no settings.title, so only the number of reads is compared here.
        QCOMPARE(read.size(), 2);
        // Destroying the context ends the following, and the next switch adds nothing to the list.
        context.reset();
        m_fixture.switchTo(s("vi"));
        QCOMPARE(read.size(), 2);
    }

    void brandArgument() {
        // Read from the constants, so the test holds whatever the name is. The methods fill
        // {appName} themselves and take no argument for it.
        const QString brand = AppConstants::appName();
        QCOMPARE(AppLocalizations::trayActiveDownloads(1), brand + s(": 1 download"));
        QCOMPARE(AppLocalizations::trayActiveDownloads(4), brand + s(": 4 downloads"));
        // The file stores this key at the top level with the dot in its name, so a lookup must
        // find such keys as well as nested ones.
        QCOMPARE(AppLocalizations::mixedBatchPlaylistNameTitle(), s("Name in ") + brand);
    }

    void cldrPluralFollowsTheLanguage() {
        QCOMPARE(AppLocalizations::signalsStallLine(1), s("1 minute"));
        // There is no zero form here, and English counts 0 as "other", which gives the plural
        // "minutes".
        QCOMPARE(AppLocalizations::signalsStallLine(0), s("0 minutes"));
    }

    void keysChosenByArguments() {
        // The flag picks between two keys, posts for true and items for false.
        QCOMPARE(AppLocalizations::playlistExecutionCancelCount(4, true), s("posts 4"));
        QCOMPARE(AppLocalizations::playlistExecutionCancelCount(4, false), s("items 4"));
        // The arguments are days, hours and minutes, each the full span and not a remainder. The
        // largest unit that is not zero is shown: 1439 minutes give 23 h, and 1440 give 1 d.
        QCOMPARE(AppLocalizations::diagnosticsTimeSpan(0, 0, 59), s("59 min"));
        QCOMPARE(AppLocalizations::diagnosticsTimeSpan(0, 1, 60), s("1 h"));
        QCOMPARE(AppLocalizations::diagnosticsTimeSpan(0, 23, 1439), s("23 h"));
        QCOMPARE(AppLocalizations::diagnosticsTimeSpan(1, 24, 1440), s("1 d"));
    }

    void keysBuiltAtRunTime() {
        // A bare name is looked up under contextMenu, while one with a dot, as in the next line,
        // is taken as a complete key.
        QCOMPARE(AppLocalizations::contextMenuLabel(s("copyUrl")), s("Copy link"));
        QCOMPARE(AppLocalizations::contextMenuLabel(s("common.playlist")), s("Playlist"));
        QCOMPARE(AppLocalizations::errorFeedbackTitle(s("diskFull")), s("Disk full"));
        QCOMPARE(AppLocalizations::errorFeedbackHint(s("loginRequired")), s("Sign in"));
        QCOMPARE(AppLocalizations::diagnosticsExplanation(s("diskFull")), s("disk"));
        // The name gets an ending to form the key: freeDisk leads to freeDiskLabel here and to
        // freeDiskDesc below.
        QCOMPARE(AppLocalizations::diagnosticsActionLabel(s("freeDisk")), s("free"));
        QCOMPARE(AppLocalizations::diagnosticsActionDesc(s("freeDisk")), s("free desc"));
        QCOMPARE(AppLocalizations::keyboardShortcutsItem(s("closeWindow")), s("Close"));
        QCOMPARE(AppLocalizations::keyboardShortcutsSection(s("trim")), s("Trim"));
        // Category names are matched with their exact case: "Music" finds its text, while "music"
        // is unknown and comes back unchanged.
        QCOMPARE(AppLocalizations::youtubeExploreCategory(s("Music")), s("Music!"));
        QCOMPARE(AppLocalizations::youtubeExploreCategory(s("music")), s("music"));
        QCOMPARE(AppLocalizations::youtubeExploreTopic(s("Unknown Topic")), s("Unknown Topic"));
    }

    void builtInFallbacksOnlyWhenTheKeyIsMissing() {
        // A text in the language file wins over the built-in sentence for the same key.
        QCOMPARE(AppLocalizations::downloadsCookieRefreshTimedOut(), s("own text"));
        m_fixture.switchTo(s("vi"));
        QCOMPARE(AppLocalizations::settingsTitle(), s("Cài đặt"));
        // A key with neither a text in the file nor a built-in sentence comes back as the key
        // itself.
        QCOMPARE(AppLocalizations::settingsLanguage(), s("settings.language"));
        // English has its own text for this key, but it is not borrowed: the built-in sentence is
        // used instead.
        QCOMPARE(AppLocalizations::downloadsCookieRefreshTimedOut(),
                 s("Couldn't refresh the browser sign-in in time. Please try again."));
        QCOMPARE(AppLocalizations::settingsCloseToTray(),
                 s("Keep running in the system tray when closing the window"));
        QCOMPARE(AppLocalizations::downloadsSavedPlanIncompatible(),
                 s("This download's saved settings can't be read by this app version. Create the download "
                   "again."));
        QCOMPARE(
            AppLocalizations::downloadsMoveNotRecorded(),
            s("The file was moved, but Library could not save its new location. Move the file again from "
              "Download history."));
    }

    void isolates() {
        // U+2066 and U+2069 enclose the text as a left-to-right isolate, so a version number keeps
        // its order inside right-to-left text.
        QCOMPARE(ltrIsolate(s("1.2.3")), QChar(0x2066) + s("1.2.3") + QChar(0x2069));
        // U+2068 takes the direction from the first strong character. Digits are not strong, so in
        // "17 Dec" the letter D decides.
        QCOMPARE(fsiIsolate(s("17 Dec")), QChar(0x2068) + s("17 Dec") + QChar(0x2069));
    }
};

KORVEL_TEST_CLASS(AppLocalizationsTest);
#include "tst_app_localizations.moc"
