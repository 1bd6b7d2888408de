/*
 * Checks how addresses map to a platform, a key, a video id or a media type, and how platform
 * names map to display names, colours and icons. Two tests run from tables; the others compare
 * directly, and none shares state with another. Input that fits no platform has to come out as
 * "unknown", an empty value or a fallback.
 */
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/platform_style_helper.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

class PlatformDetectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detect_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("platform");
        // Host matching ignores case, the www and the trailing dot of a fully qualified name.
        QTest::newRow("trailing dot and case") << u"https://WWW.YouTube.com./watch?v=1"_s << u"youtube"_s;
        QTest::newRow("subdomain") << u"https://vm.tiktok.com/abc"_s << u"tiktok"_s;
        // notyoutube.com ends with the text youtube.com but is no subdomain of it, so a plain
        // comparison of endings would go wrong here.
        QTest::newRow("lookalike") << u"https://notyoutube.com/watch"_s << u"unknown"_s;
        QTest::newRow("scheme-less") << u"instagram.com/p/1"_s << u"instagram"_s;
        QTest::newRow("x") << u"https://x.com/u/status/1"_s << u"twitter"_s;
        QTest::newRow("short video") << u"https://fb.watch/abc/"_s << u"facebook"_s;
        QTest::newRow("threads") << u"https://www.threads.com/@a"_s << u"threads"_s;
        QTest::newRow("empty") << u"  "_s << u"unknown"_s;
    }
    void detect()
    {
        QFETCH(QString, url);
        QFETCH(QString, platform);
        QCOMPARE(name(PlatformDetector::detectPlatform(url)), platform);
    }

    void circuitKeys()
    {
        // A known platform gives its name, subdomain or not. Another site gives its host without
        // www, so both example.org addresses share one key. Text without a host, or with an
        // unclosed bracket, gives "unknown".
        QCOMPARE(PlatformDetector::circuitKey(u"https://music.youtube.com/x"_s), u"youtube"_s);
        QCOMPARE(PlatformDetector::circuitKey(u"https://www.example.org/a"_s), u"example.org"_s);
        QCOMPARE(PlatformDetector::circuitKey(u"https://example.org/b"_s), u"example.org"_s);
        QCOMPARE(PlatformDetector::circuitKey(u"not a url"_s), u"unknown"_s);
        QCOMPARE(PlatformDetector::circuitKey(u"http://[::1"_s), u"unknown"_s);
    }

    void youtubeIds_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        // An id has 11 characters: the longer run is cut to its first 11, while "short" has 5 and
        // gives nothing.
        QTest::newRow("longer run") << u"https://youtube.com/watch?v=dQw4w9WgXcQextra"_s << u"dQw4w9WgXcQ"_s;
        QTest::newRow("too short") << u"https://youtube.com/watch?v=short"_s << QString();
        QTest::newRow("v wins over path") << u"https://youtube.com/shorts/AAAAAAAAAAA?v=BBBBBBBBBBB"_s
                                          << u"BBBBBBBBBBB"_s;
        QTest::newRow("short link") << u"https://youtu.be/dQw4w9WgXcQ"_s << u"dQw4w9WgXcQ"_s;
        QTest::newRow("live") << u"https://www.youtube.com/live/dQw4w9WgXcQ"_s << u"dQw4w9WgXcQ"_s;
    }
    void youtubeIds()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        // No id becomes an empty string, which the table writes as QString().
        QCOMPARE(PlatformDetector::extractYouTubeVideoId(url).value_or(QString()), id);
    }

    void siteShapes()
    {
        // photo or photos has to be a whole path segment, so photography does not count, and the
        // host has to be TikTok's.
        QVERIFY(PlatformDetector::isTikTokPhotoUrl(u"https://www.tiktok.com/@a/photo/123"_s));
        QVERIFY(PlatformDetector::isTikTokPhotoUrl(u"https://www.tiktok.com/@a/photos"_s));
        QVERIFY(!PlatformDetector::isTikTokPhotoUrl(u"https://www.tiktok.com/@a/photography"_s));
        QVERIFY(!PlatformDetector::isTikTokPhotoUrl(u"https://example.com/photo/1"_s));
        // Here /photo/ stands only in the query, so it must not turn the video into an image.
        QCOMPARE(toString(PlatformDetector::detectFacebookMediaType(u"https://facebook.com/watch/?v=1&x=/photo/"_s)),
                 u"FacebookMediaType.video"_s);
        QCOMPARE(toString(PlatformDetector::detectFacebookMediaType(u"https://facebook.com/media/set/?x"_s)),
                 u"FacebookMediaType.image"_s);
        QCOMPARE(toString(PlatformDetector::detectFacebookMediaType(u"https://facebook.com/groups/1"_s)),
                 u"FacebookMediaType.unknown"_s);
        // The ending is compared without regard to case and with query and fragment set aside. In
        // x.m3u8.txt the m3u8 is not the last ending.
        QVERIFY(PlatformDetector::isHlsStream(u"https://a.com/Live/INDEX.M3U8?token=1#t"_s));
        QVERIFY(!PlatformDetector::isHlsStream(u"https://a.com/x.m3u8.txt"_s));
        // This check takes the text as it stands: a leading blank or a scheme in capitals is
        // enough for a no.
        QVERIFY(!PlatformDetector::isDirectUrl(u" https://a.com"_s));
        QVERIFY(!PlatformDetector::isDirectUrl(u"HTTP://a.com"_s));
        QCOMPARE(PlatformDetector::getLoginUrl(VideoPlatform::twitter), u"https://twitter.com/i/flow/login"_s);
        // Not every platform has a login address, so the result must be tested before it is used.
        QVERIFY(!PlatformDetector::getLoginUrl(VideoPlatform::vimeo));
    }

    void names()
    {
        // Stored names are matched exactly: "YouTube" with capitals is not recognised.
        QCOMPARE(name(VideoPlatformX::fromDbString(u"YouTube"_s)), u"unknown"_s);
        QCOMPARE(name(VideoPlatformX::fromDbString(u"douyin"_s)), u"douyin"_s);
        QCOMPARE(toString(VideoPlatform::reddit), u"VideoPlatform.reddit"_s);
        // The callback returns the key it is given, which shows the key that is looked up.
        QCOMPARE(VideoPlatformX::displayName(VideoPlatform::unknown, [](const QString& k) { return k; }),
                 u"platforms.unknown"_s);
        // A blank name and the word unknown, in any case, both give the fallback passed as second
        // argument.
        QCOMPARE(VideoPlatformX::properName(u"  "_s, u"fb"_s), u"fb"_s);
        QCOMPARE(VideoPlatformX::properName(u"UNKNOWN"_s, u"fb"_s), u"fb"_s);
        QCOMPARE(VideoPlatformX::properName(u"x"_s), u"X"_s);
        // twitter:123 loses what follows the colon, whereas vk:123 keeps it and only gets a
        // capital first letter.
        QCOMPARE(VideoPlatformX::properName(u"twitter:123"_s), u"Twitter"_s);
        QCOMPARE(VideoPlatformX::properName(u"vk:123"_s), u"Vk:123"_s);
        QCOMPARE(PlatformStyleHelper::getNameForPlatform(u"MySite"_s), u"MySite"_s);
        QCOMPARE(PlatformStyleHelper::getNameForPlatform(u"X"_s), u"X"_s);
        QCOMPARE(PlatformStyleHelper::getColorForPlatform(u"Reddit"_s), quint32(0xFFFF4500));
        // A name without a colour of its own gets a fallback value, just as it gets the icon
        // "public" below.
        QCOMPARE(PlatformStyleHelper::getColorForPlatform(u"other"_s), quint32(0xFF757575));
        // The icon file is named after x although the platform key is twitter.
        QCOMPARE(PlatformStyleHelper::getSvgPathForPlatform(u"twitter"_s), u"assets/icons/platforms/x.svg"_s);
        QVERIFY(!PlatformStyleHelper::hasSvgIcon(u"vimeo"_s));
        QCOMPARE(PlatformStyleHelper::getIconForPlatform(u"other"_s), u"public"_s);
    }
};

KORVEL_TEST_CLASS(PlatformDetectorTest);
#include "tst_platform_detector.moc"
