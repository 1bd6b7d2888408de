/*
 * Checks the popup's text lookup, its test for right-to-left languages and its thumbnail fallback
 * against fixed expected values. The text tests build a PopupStrings from a language code, a table
 * and an app name, then compare what lookup or queuePosition returns. Where a function ending in
 * _data exists, the test of the same name runs once for each of its rows. The tests share no
 * state, so their order does not matter.
 */
#include "features/capture/presentation/popup/floating_capture_popup.h"
#include "features/capture/presentation/popup/popup_strings.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class TstPopupStrings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aKeyReadsInTheLaunchLanguageElseEnglishElseItself_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("German") << "de"
                                << "actionDownloadNow" << QStringLiteral("Jetzt herunterladen");
        QTest::newRow("Arabic") << "ar"
                                << "actionClose" << QStringLiteral("إغلاق");
        // The bundled table has no "pl" entry, so the English text is expected. Adding that
        // language means choosing another code for this row.
        QTest::newRow("no table: English") << "pl"
                                           << "actionClose" << QStringLiteral("Close");
        // A key that neither German nor English has comes back unchanged, so a missing text shows
        // up as its key instead of as a blank.
        QTest::newRow("in no table: the key") << "de"
                                              << "noSuchKey" << QStringLiteral("noSuchKey");
        QTest::newRow("every app name replaced")
            << "en"
            << "actionOpenAppForDetails" << QStringLiteral("Open Korvel for details");
        // The expected text ends in the one character U+2026. Three full stops would fail the
        // comparison.
        QTest::newRow("the single-character ellipsis") << "en"
                                                       << "actionWorking" << QStringLiteral("Working\u2026");
        QTest::newRow("the folder is not named")
            << "en"
            << "stateDownloadStartedTitle" << QStringLiteral("Download started");
    }
    void aKeyReadsInTheLaunchLanguageElseEnglishElseItself() {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(PopupStrings(locale, PopupStrings::bundledTable(), QStringLiteral("Korvel")).lookup(key),
                 text);
    }

    // The fallback is decided for each key. German has "a" and gives "Ä"; it lacks "b", so the
    // English "B {appName} {appName}" is used, and both placeholders become the app name: "B
    // Murello Murello".
    void aLanguageLackingAKeyFallsBackForThatKeyOnly() {
        PopupTextTable table{{QStringLiteral("en"),
                              {{QStringLiteral("a"), QStringLiteral("A")},
                               {QStringLiteral("b"), QStringLiteral("B {appName} {appName}")}}},
                             {QStringLiteral("de"), {{QStringLiteral("a"), QStringLiteral("Ä")}}}};
        const PopupStrings strings(QStringLiteral("de"), table, QStringLiteral("Murello"));
        QCOMPARE(strings.lookup(QStringLiteral("a")), QStringLiteral("Ä"));
        QCOMPARE(strings.lookup(QStringLiteral("b")), QStringLiteral("B Murello Murello"));
    }

    void everyLanguageHasEveryTextWithItsPlaceholders() {
        const PopupTextTable table = PopupStrings::bundledTable();
        // The counts of languages and texts are fixed here, so adding or removing one means
        // changing the number. They also keep the loops below from passing on an empty table.
        QCOMPARE(table.size(), 15);
        // The reference keeps the returned temporary alive until the end of the test.
        const QHash<QString, QString>& english = table.value(QStringLiteral("en"));
        QCOMPARE(english.size(), 31);
        for (auto language = table.cbegin(); language != table.cend(); ++language) {
            for (auto entry = english.cbegin(); entry != english.cend(); ++entry) {
                // A key the language lacks gives an empty string, so a missing text and a blank
                // one fail the same check, and the message names the language and the key.
                const QString text = language->value(entry.key());
                QVERIFY2(!text.isEmpty(), qPrintable(language.key() + u' ' + entry.key()));
                // Comparing the two answers works both ways: a translation may neither lose a
                // placeholder that English has nor use one that English lacks.
                for (const QString& placeholder :
                     {QStringLiteral("{appName}"), QStringLiteral("{position}"), QStringLiteral("{total}")})
                    QVERIFY2(text.contains(placeholder) == entry->contains(placeholder),
                             qPrintable(language.key() + u' ' + entry.key()));
            }
        }
    }

    void theQueuePositionCountsFromOne() {
        const PopupStrings strings(QStringLiteral("en"), PopupStrings::bundledTable(),
                                   QStringLiteral("Korvel"));
        // The position is passed counted from one and printed as given: 2 and 5 read "2 of 5",
        // with nothing added.
        QCOMPARE(strings.queuePosition(2, 5), QStringLiteral("2 of 5"));
    }

    void onlyTheRightToLeftCodesMirror_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("ar") << "ar" << true;
        // The upper-case row shows that the case of the code is ignored.
        QTest::newRow("AR") << "AR" << true;
        QTest::newRow("he") << "he" << true;
        QTest::newRow("fa") << "fa" << true;
        QTest::newRow("ur") << "ur" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("pl") << "pl" << false;
    }
    void onlyTheRightToLeftCodesMirror() {
        QFETCH(QString, code);
        QFETCH(bool, mirrored);
        QCOMPARE(isRtlLocale(code), mirrored);
    }

    // An empty "next" means there is no smaller picture to try. A match needs the i.ytimg.com
    // host, a non-empty id and the exact file name; the scheme and the id are carried over, so an
    // http address stays http.
    void onlyYouTubesLargestPictureFallsBack_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("next");
        QTest::newRow("maxres") << "https://i.ytimg.com/vi/abc_12/maxresdefault.jpg"
                                << "https://i.ytimg.com/vi/abc_12/hqdefault.jpg";
        QTest::newRow("http") << "http://i.ytimg.com/vi/x/maxresdefault.jpg"
                              << "http://i.ytimg.com/vi/x/hqdefault.jpg";
        QTest::newRow("already hq") << "https://i.ytimg.com/vi/x/hqdefault.jpg"
                                    << "";
        QTest::newRow("a query") << "https://i.ytimg.com/vi/x/maxresdefault.jpg?v=1"
                                 << "";
        QTest::newRow("another host") << "https://example.com/vi/x/maxresdefault.jpg"
                                      << "";
        QTest::newRow("an empty id") << "https://i.ytimg.com/vi//maxresdefault.jpg"
                                     << "";
        QTest::newRow("case matters") << "https://i.ytimg.com/vi/x/MAXRESDEFAULT.jpg"
                                      << "";
    }
    void onlyYouTubesLargestPictureFallsBack() {
        QFETCH(QString, url);
        QFETCH(QString, next);
        // An empty and a null QString compare equal, so the function may return either one for "no
        // fallback".
        QCOMPARE(FloatingCapturePopup::thumbnailFallback(url), next);
    }
};

KORVEL_TEST_CLASS(TstPopupStrings);
#include "tst_popup_strings.moc"
