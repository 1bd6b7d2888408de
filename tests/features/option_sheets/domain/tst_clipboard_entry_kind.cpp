/*
 * Checks how a link is sorted into video, playlist or channel and how such kinds are counted for
 * the tabs. entryKindForUrl works on the text alone, and whatever it can't place, plain words and
 * broken URLs included, comes out as video. clipboardTabCounts and tabMatches then work on the
 * kinds, with the "all" tab taking in every kind tested.
 */
#include "features/option_sheets/domain/clipboard_entry_kind.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

Q_DECLARE_METATYPE(korvel::ClipboardEntryKind)

// What a captured link is taken for, and the counts of the drawer's tabs.
class ClipboardEntryKindTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several rows pin precedence: a video path under a handle beats the handle, and a channel
    // path beats a playlist segment.
    void kinds_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<ClipboardEntryKind>("kind");
        const auto video = ClipboardEntryKind::video;
        const auto playlist = ClipboardEntryKind::playlist;
        const auto channel = ClipboardEntryKind::channel;
        QTest::newRow("handle") << "https://www.youtube.com/@name" << channel;
        QTest::newRow("handle's video") << "https://www.tiktok.com/@name/video/123" << video;
        QTest::newRow("handle's video, any case") << "https://www.tiktok.com/@Name/VIDEO/7" << video;
        QTest::newRow("channel live tab") << "https://www.youtube.com/channel/x/live" << channel;
        QTest::newRow("custom and user paths") << "https://www.youtube.com/c/x" << channel;
        QTest::newRow("user path") << "https://www.youtube.com/user/x" << channel;
        QTest::newRow("live video") << "https://www.youtube.com/live/abc" << video;
        QTest::newRow("watch with list") << "https://www.youtube.com/watch?v=1&list=PL1" << playlist;
        // The list value decodes to a single space, which counts as no list.
        QTest::newRow("watch with blank list") << "https://www.youtube.com/watch?v=1&list=%20" << video;
        // %E0%A4 is a cut-off UTF-8 sequence; the bad value of v must not stop list from being
        // read.
        QTest::newRow("bad escape in the query") << "https://www.youtube.com/watch?v=%E0%A4&list=PL2" << playlist;
        QTest::newRow("a channel path outweighs a playlist segment") << "https://vimeo.com/user/Playlist/5" << channel;
        QTest::newRow("playlist segment, any case") << "https://soundcloud.com/a/sets/x/PlayList" << playlist;
        QTest::newRow("shorts") << "https://www.youtube.com/shorts/abc" << video;
        QTest::newRow("no host") << "just some text" << video;
        QTest::newRow("javascript") << "javascript:alert(1)" << video;
        // The bracket of the IPv6 host is never closed, so this is no valid URL.
        QTest::newRow("unparsable") << "http://[::1" << video;
        QTest::newRow("8 KB") << QStringLiteral("https://example.com/") + QString(8192, u'a') << video;
        QTest::newRow("padded") << "  https://www.youtube.com/playlist?list=PL3  " << playlist;
    }
    void kinds() {
        QFETCH(QString, url);
        // QTEST fetches the "kind" column itself, so it needs no QFETCH.
        QTEST(entryKindForUrl(url), "kind");
    }

    void countsPerTab() {
        const std::array<int, 4> counts = clipboardTabCounts(
            {ClipboardEntryKind::video, ClipboardEntryKind::channel, ClipboardEntryKind::video,
             ClipboardEntryKind::playlist});
        // All four entries come first, then the two videos. The inner parentheses keep the macro
        // from splitting at the commas in the braces.
        QCOMPARE(counts, (std::array<int, 4>{4, 2, 1, 1}));
        QVERIFY(tabMatches(ClipboardHistoryTab::all, ClipboardEntryKind::channel));
        QVERIFY(!tabMatches(ClipboardHistoryTab::video, ClipboardEntryKind::playlist));
    }
};

KORVEL_TEST_CLASS(ClipboardEntryKindTest);
#include "tst_clipboard_entry_kind.moc"
