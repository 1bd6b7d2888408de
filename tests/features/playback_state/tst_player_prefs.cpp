/*
 * Checks how playback settings are remembered for a source. A URL is first reduced to a canonical
 * form, then hashed into a preference key, under which the settings are saved as JSON; reading
 * takes the same path and removes an entry it cannot accept. The stores live in memory and are
 * built inside the tests, so nothing carries over between them. Speed steps and chapter lookup are
 * plain functions of their arguments and are checked from tables of rows.
 */
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_state/domain/player_prefs_service.h"
#include "features/playback_state/domain/player_speed_and_chapters.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class PlayerPrefsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trackingParametersAreDropped_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("canonical");
        // With the whole query dropped, the question mark goes as well.
        QTest::newRow("tracking only") << QStringLiteral("https://example.com/watch?utm_source=x&fbclid=y")
                                       << QStringLiteral("https://example.com/watch");
        QTest::newRow("only si") << QStringLiteral("https://youtu.be/abc?si=XYZ") << QStringLiteral("https://youtu.be/abc");
        QTest::newRow("v kept, pp dropped") << QStringLiteral("https://www.youtube.com/watch?v=abc&pp=ygU")
                                            << QStringLiteral("https://www.youtube.com/watch?v=abc");
        // The match is on the start of the name, so utm_whatever goes without being listed, while
        // x=1 and the fragment keep their places.
        QTest::newRow("any utm_ name, fragment kept")
            << QStringLiteral("https://example.com/a?x=1&utm_whatever=2#t=30") << QStringLiteral("https://example.com/a?x=1#t=30");
        // The capital in the host, the lower-case escape and the unsorted query would all change
        // if the URL were rebuilt, so with nothing to drop the text has to come back as it was
        // given.
        QTest::newRow("nothing dropped stays as written")
            << QStringLiteral("https://Example.com/a?b=%7e&a=1") << QStringLiteral("https://Example.com/a?b=%7e&a=1");
        // A path is not a URL, so ?si=1 is part of the file name and must stay.
        QTest::newRow("local path") << QStringLiteral("/home/me/video.mp4?si=1") << QStringLiteral("/home/me/video.mp4?si=1");
        // E0 A4 is the start of a three-byte UTF-8 character with its last byte absent. Such a URL
        // is left whole, so even its si parameter stays.
        QTest::newRow("broken escape stays as written")
            << QStringLiteral("https://example.com/a?q=%E0%A4&si=1") << QStringLiteral("https://example.com/a?q=%E0%A4&si=1");
    }
    void trackingParametersAreDropped()
    {
        QFETCH(QString, url);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalSourceUrl(url), canonical);
    }

    void sharedPagesShareAKey()
    {
        const QString bare = QStringLiteral("https://example.com/watch?v=1");
        QCOMPARE(playerPrefsKey(bare + QStringLiteral("&utm_source=a&fbclid=b")), playerPrefsKey(bare));
        // Pins the form of the key: the prefix, then the SHA-1 of the source's bytes in hex.
        // Settings already saved would no longer be found if either part changed.
        const QString key = playerPrefsKey(QStringLiteral("/home/me/video.mp4"));
        QCOMPARE(key, QStringLiteral("player_prefs_") +
                          QString::fromLatin1(QCryptographicHash::hash("/home/me/video.mp4", QCryptographicHash::Sha1).toHex()));
        // A very long query is hashed like any other.
        const QString longUrl = QStringLiteral("https://example.com/?q=") + QString(10000, QLatin1Char('a'));
        QCOMPARE(playerPrefsKey(longUrl + QStringLiteral("&si=1")), playerPrefsKey(longUrl));
    }

    void prefsRoundTripAndFillDefaults()
    {
        MemoryStore preferences = makeMemoryStore();
        PlayerPrefsService service(preferences.store);
        const QString url = QStringLiteral("https://example.com/v/1");
        // A source with nothing saved gives no value at all, not a set of defaults.
        QVERIFY(!waitTask(service.getPrefs(url)));
        // The font size is left at its default and is still written, as 32.0 in the text below.
        PlayerPrefs prefs;
        prefs.speed = 1.5;
        prefs.volume = 0.4;
        prefs.audioTrackId = QStringLiteral("2");
        prefs.subtitleDelayMs = -250;
        waitTask(service.savePrefs(url, prefs));
        // The text is compared as a whole, so the order of the fields and the .0 of a whole real
        // are fixed as well. The delay in milliseconds is stored under the shorter name
        // subtitleDelay.
        QCOMPARE(preferences.store->getString(playerPrefsKey(url)),
                 QStringLiteral(R"({"speed":1.5,"volume":0.4,"audioTrackId":"2","subtitleFontSize":32.0,"subtitleDelay":-250})"));
        // The si parameter is dropped on the way to the key, so this URL finds what the bare one
        // saved.
        QCOMPARE(waitTask(service.getPrefs(url + QStringLiteral("?si=x"))), std::optional(prefs));
    }

    // Whole numbers read as reals; what has the wrong type is removed, a null
    // number too, while a null track is no track.
    void storedPrefsAreReadStrictly_data()
    {
        QTest::addColumn<QString>("stored");
        // No speed here means that the entry must be refused as a whole.
        QTest::addColumn<std::optional<double>>("speed");
        QTest::newRow("whole speed") << QStringLiteral(R"({"speed":2})") << std::optional(2.0);
        // Absent fields are filled in, so an empty object is valid and gives the normal speed of
        // 1.0.
        QTest::newRow("empty object") << QStringLiteral("{}") << std::optional(1.0);
        QTest::newRow("not JSON") << QStringLiteral("{speed") << std::optional<double>();
        QTest::newRow("speed as text") << QStringLiteral(R"({"speed":"fast"})") << std::optional<double>();
        // One field of the wrong type spoils the entry, even where the speed itself is not at
        // fault.
        QTest::newRow("track as number") << QStringLiteral(R"({"audioTrackId":2})") << std::optional<double>();
        QTest::newRow("real delay") << QStringLiteral(R"({"subtitleDelay":1.5})") << std::optional<double>();
        QTest::newRow("null speed") << QStringLiteral(R"({"speed":null})") << std::optional<double>();
        QTest::newRow("null delay") << QStringLiteral(R"({"subtitleDelay":null})") << std::optional<double>();
        QTest::newRow("null track") << QStringLiteral(R"({"speed":3,"audioTrackId":null})") << std::optional(3.0);
        // Valid JSON, but not an object, so it is refused like broken text.
        QTest::newRow("array") << QStringLiteral("[]") << std::optional<double>();
    }
    void storedPrefsAreReadStrictly()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<double>, speed);
        const QString url = QStringLiteral("https://example.com/v/2");
        // The second entry must outlive the first, since a refused read may remove its own key and
        // no other.
        MemoryStore preferences = makeMemoryStore({{playerPrefsKey(url), PreferenceValue(stored)},
                                                   {QStringLiteral("other"), text("kept")}});
        PlayerPrefsService service(preferences.store);
        const std::optional<PlayerPrefs> prefs = waitTask(service.getPrefs(url));
        // A refused entry becomes an empty optional, so one comparison serves both kinds of row.
        QCOMPARE(prefs ? std::optional(prefs->speed) : std::nullopt, speed);
        // The entry stays in the store exactly when it could be read. Waiting for getPrefs above
        // lets the removal finish first.
        QCOMPARE(preferences.store->containsKey(playerPrefsKey(url)), speed.has_value());
        QVERIFY(preferences.store->containsKey(QStringLiteral("other")));
    }

    void aRefusedSaveIsNotThrown()
    {
        MemoryStore preferences = makeMemoryStore();
        // The store refuses writes from here on, yet the save must complete without a failure:
        // losing a setting may not disturb playback.
        preferences.backend->setFailWrites(true);
        PlayerPrefsService service(preferences.store);
        QVERIFY(!failureOf(service.savePrefs(QStringLiteral("https://example.com"), PlayerPrefs{})));
    }

    // A step adds or takes 0.25 and is held between 0.25 and 4.0.
    void speedsStepInQuarters_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("up");
        QTest::addColumn<double>("down");
        QTest::addColumn<QString>("label");
        QTest::newRow("normal") << 1.0 << 1.25 << 0.75 << QStringLiteral("1x");
        QTest::newRow("ceiling") << 4.0 << 4.0 << 3.75 << QStringLiteral("4x");
        QTest::newRow("floor") << 0.25 << 0.5 << 0.25 << QStringLiteral("0.25x");
        QTest::newRow("one and three quarters") << 1.75 << 2.0 << 1.5 << QStringLiteral("1.75x");
        QTest::newRow("one and a half") << 1.5 << 1.75 << 1.25 << QStringLiteral("1.5x");
        // Steps are not snapped to quarters: 1.999 goes to 2.249 or 1.749. Rounding happens in the
        // label, where 1.999 becomes 2.00 and loses its zeros.
        QTest::newRow("rounds to two decimals") << 1.999 << 2.249 << 1.749 << QStringLiteral("2x");
    }
    void speedsStepInQuarters()
    {
        QFETCH(double, speed);
        QFETCH(double, up);
        QFETCH(double, down);
        QFETCH(QString, label);
        QCOMPARE(PlayerSpeedService::increase(speed), up);
        QCOMPARE(PlayerSpeedService::decrease(speed), down);
        QCOMPARE(PlayerSpeedService::formatLabel(speed), label);
    }

    // Chapters at 0, 60 and 120 s.
    void chaptersAreFoundByPosition_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("current");
        QTest::addColumn<double>("next");
        // The chapter at 60 is 0.1 s away, too near to be worth a jump, so the next one is at 120.
        // The current chapter is still the first.
        QTest::newRow("just before the second") << 59.9 << QStringLiteral("a") << 120.0;
        // A chapter's start belongs to that chapter, not to the one before.
        QTest::newRow("at the second") << 60.0 << QStringLiteral("b") << 120.0;
        QTest::newRow("within a second of the next") << 59.5 << QStringLiteral("a") << 120.0;
        // 60 lies 1.1 s ahead, more than the one second needed, so it is offered.
        QTest::newRow("more than a second before") << 58.9 << QStringLiteral("a") << 60.0;
        // Here -1 stands for no next chapter, as value_or supplies it in the test below.
        QTest::newRow("in the last") << 130.0 << QStringLiteral("c") << -1.0;
        // No chapter holds this position, which the empty title stands for. The start at 0 is
        // exactly one second ahead, not more, so the next one is 60.
        QTest::newRow("before every start") << -1.0 << QString() << 60.0;
    }
    void chaptersAreFoundByPosition()
    {
        QFETCH(double, position);
        QFETCH(QString, current);
        QFETCH(double, next);
        // Title, start and end, the times in seconds.
        const QList<ChapterInfo> chapters{{QStringLiteral("a"), 0, 60}, {QStringLiteral("b"), 60, 120}, {QStringLiteral("c"), 120, 180}};
        const std::optional<ChapterInfo> chapter = PlayerChapterService::getCurrentChapter(chapters, position);
        QCOMPARE(chapter ? chapter->title : QString(), current);
        QCOMPARE(PlayerChapterService::getNextChapterStart(chapters, position).value_or(-1.0), next);
        // An empty list is allowed and has no current chapter at any of the positions tried.
        QVERIFY(!PlayerChapterService::getCurrentChapter({}, position));
    }
};

KORVEL_TEST_CLASS(PlayerPrefsTest);
#include "tst_player_prefs.moc"
