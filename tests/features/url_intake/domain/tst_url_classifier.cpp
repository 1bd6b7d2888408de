/*
 * Checks how pasted text is sorted into a source hint (input kind, source kind, platform, scope
 * and whether it can be probed) and into the coarser type returned by classify. Text without an
 * http(s) URL becomes a search, several URLs become a batch, and a single URL is judged by its
 * host, path and query. The tests share one constant classifier, which carries no state from one
 * call to the next; one test builds another with its own platform detector. The matching of a host
 * against a site name is tested separately through hostNamesSite.
 */
#include "features/url_intake/domain/site_match.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {
// Being constexpr, it needs a constructor usable at compile time, and the tests can call only its
// const methods.
constexpr UrlClassifierService kClassifier;
}

class UrlClassifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classifies_data() {
        // Expected values are given as names, so the table reads without the enums and a failure
        // shows the words.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("canProbe");
        QTest::addColumn<QString>("smart");

        QTest::newRow("blank") << "  \t " << "empty" << "unknown" << "unknown" << "defaultScope" << false
                               << "SmartInputType.empty";
        QTest::newRow("two lines") << "https://a.example.com/v/1\nhttps://b.example.com/v/2" << "multipleUrls"
                                   << "unknown" << "unknown" << "defaultScope" << false
                                   << "SmartInputType.multipleUrls";
        // Repeats are not merged at this stage: the same URL on two lines is still a batch, not a
        // single video.
        QTest::newRow("same url twice") << "https://a.example.com/v/1\nhttps://a.example.com/v/1"
                                        << "multipleUrls" << "unknown" << "unknown" << "defaultScope" << false
                                        << "SmartInputType.multipleUrls";
        // Plain words have no host to take a platform from; a search is assigned to youtube and
        // can be probed.
        QTest::newRow("words") << "cats and dogs" << "search" << "search" << "youtube" << "defaultScope" << true
                               << "SmartInputType.searchKeyword";
        // A results page is turned back into the search it shows. The parameter name matches in
        // any letter case.
        QTest::newRow("results query") << "https://www.youtube.com/results?Search_Query=%20cats%20" << "search"
                                       << "search" << "youtube" << "defaultScope" << true
                                       << "SmartInputType.searchKeyword";
        // A plus sign in a query means a space, so this search is blank. The platform is still
        // recognised, but there is nothing to probe.
        QTest::newRow("results blank") << "https://www.youtube.com/results?search_query=+" << "unsupported"
                                       << "unknown" << "youtube" << "defaultScope" << false
                                       << "SmartInputType.unsupportedUrl";
        QTest::newRow("results without query") << "https://www.youtube.com/results/" << "unsupported" << "unknown"
                                               << "youtube" << "defaultScope" << false
                                               << "SmartInputType.unsupportedUrl";
        // An empty list value counts as no list. The address stays unsupported instead of becoming
        // a collection without an id.
        QTest::newRow("playlist without list") << "https://www.youtube.com/playlist?list=" << "unsupported"
                                               << "unknown" << "youtube" << "defaultScope" << false
                                               << "SmartInputType.unsupportedUrl";
        // A channel address without a tab gets the videos scope, not the default one.
        QTest::newRow("handle") << "https://www.youtube.com/@name" << "channel" << "channel" << "youtube"
                                << "videos" << true << "SmartInputType.channel";
        // The mobile host and the trailing slash make no difference; the tab after the handle
        // picks the scope.
        QTest::newRow("handle shorts") << "https://m.youtube.com/@name/shorts/" << "channel" << "channel"
                                       << "youtube" << "shorts" << true << "SmartInputType.channel";
        // The live tab points to one stream and not to a listing, so the address becomes a single
        // item although it starts like a channel.
        QTest::newRow("handle live") << "https://www.youtube.com/@name/live" << "singleMedia" << "singleMedia"
                                     << "youtube" << "liveAlias" << true << "SmartInputType.singleVideo";
        QTest::newRow("channel streams") << "https://music.youtube.com/channel/UC1/streams" << "channel"
                                         << "channel" << "youtube" << "streams" << true
                                         << "SmartInputType.channel";
        // An about tab lists nothing, so the channel falls back to the videos scope.
        QTest::newRow("user about") << "https://www.youtube.com/user/x/about" << "channel" << "channel"
                                    << "youtube" << "videos" << true << "SmartInputType.channel";
        // The prefix needs a name after it. Without one the path is not a channel and is handled
        // as a single item.
        QTest::newRow("c alone") << "https://www.youtube.com/c" << "singleMedia" << "singleMedia" << "youtube"
                                 << "defaultScope" << true << "SmartInputType.singleVideo";
        // The short host is not read by the channel tab rules: the handle is still a channel, but
        // with an author source and the default scope.
        QTest::newRow("short link handle") << "https://youtu.be/@name" << "channel" << "author" << "youtube"
                                           << "defaultScope" << true << "SmartInputType.channel";
        // A list parameter outweighs the video id in the same address, and its name too matches in
        // any case. The video survives as the anchor checked in anchorsPlaylists.
        QTest::newRow("watch in list") << "https://www.youtube.com/watch?v=abc&LIST=PL1&index=5" << "collection"
                                       << "fixedCollection" << "youtube" << "defaultScope" << true
                                       << "SmartInputType.playlist";
        // The list rule does not depend on a known platform.
        QTest::newRow("unknown site list") << "https://videos.example.org/watch?list=L9" << "collection"
                                           << "fixedCollection" << "unknown" << "defaultScope" << true
                                           << "SmartInputType.playlist";
        QTest::newRow("unknown site user") << "https://videos.example.org/user/bob" << "channel" << "author"
                                           << "unknown" << "defaultScope" << true << "SmartInputType.channel";
        // Unsupported but still open to probing, unlike the unsupported youtube rows, where
        // canProbe is false.
        QTest::newRow("unknown site") << "https://videos.example.org/clip.mp4" << "unsupported" << "unknown"
                                      << "unknown" << "defaultScope" << true << "SmartInputType.unsupportedUrl";
        QTest::newRow("tiktok creator") << "https://www.tiktok.com/@user" << "channel" << "author" << "tiktok"
                                        << "defaultScope" << true << "SmartInputType.channel";
        // Something after the creator name turns the address from an author into a single post.
        QTest::newRow("tiktok post") << "https://www.tiktok.com/@user/video/123" << "singleMedia"
                                     << "singleMedia" << "tiktok" << "defaultScope" << true
                                     << "SmartInputType.singleVideo";
        QTest::newRow("instagram profile") << "https://www.instagram.com/some.user/" << "channel" << "author"
                                           << "instagram" << "defaultScope" << true << "SmartInputType.channel";
        // The reels tab still belongs to the profile, while the tagged tab in a later row does not
        // count as one.
        QTest::newRow("instagram reels tab") << "https://www.instagram.com/some.user/reels/" << "channel"
                                             << "author" << "instagram" << "defaultScope" << true
                                             << "SmartInputType.channel";
        // The first path part is a reserved word here, not a user name, and must not be taken for
        // a profile.
        QTest::newRow("instagram post") << "https://www.instagram.com/p/abc/" << "singleMedia" << "singleMedia"
                                        << "instagram" << "defaultScope" << true << "SmartInputType.singleVideo";
        QTest::newRow("instagram tagged") << "https://www.instagram.com/some.user/tagged/" << "singleMedia"
                                          << "singleMedia" << "instagram" << "defaultScope" << true
                                          << "SmartInputType.singleVideo";
        // One character over the 30 that Instagram allows in a user name, so this cannot be a
        // profile and falls through to a single item.
        QTest::newRow("instagram 31 chars") << "https://www.instagram.com/" + QString(31, QLatin1Char('a'))
                                            << "singleMedia" << "singleMedia" << "instagram" << "defaultScope"
                                            << true << "SmartInputType.singleVideo";
        // Instagram names have letters, digits, dots and underscores; a hyphen rules out a profile
        // just as the length does.
        QTest::newRow("instagram hyphen") << "https://www.instagram.com/some-user" << "singleMedia"
                                          << "singleMedia" << "instagram" << "defaultScope" << true
                                          << "SmartInputType.singleVideo";
        // Schemes other than http(s) never count as URLs: such text is words.
        QTest::newRow("javascript") << "javascript:alert(1)" << "search" << "search" << "youtube"
                                    << "defaultScope" << true << "SmartInputType.searchKeyword";
        QTest::newRow("file") << "file:///etc/passwd" << "search" << "search" << "youtube" << "defaultScope"
                              << true << "SmartInputType.searchKeyword";
    }
    void classifies() {
        QFETCH(QString, text);
        const SourceInputHint hint = kClassifier.classifySource(text);
        QTEST(toString(hint.inputKind), "kind");
        QTEST(toString(hint.sourceKind), "sourceKind");
        QTEST(name(hint.platform), "platform");
        QTEST(toString(hint.scopeOverride), "scope");
        QTEST(hint.canProbe, "canProbe");
        // Both entry points get the same text, so the coarse type cannot drift away from the
        // detailed hint.
        QTEST(toString(kClassifier.classify(text)), "smart");
    }

    void fillsTheTextFields() {
        const auto words = kClassifier.classifySource(QStringLiteral("  cats and dogs "));
        QCOMPARE(words.rawInput, QStringLiteral("cats and dogs"));
        QCOMPARE(words.searchText, QStringLiteral("cats and dogs"));

        const auto results = kClassifier.classifySource(QStringLiteral("https://www.youtube.com/results?search_query=%20cats%20"));
        // The query is decoded first and trimmed afterwards: %20cats%20 becomes " cats " and then
        // "cats".
        QCOMPARE(results.searchText, QStringLiteral("cats"));

        const QString twoLines = QStringLiteral("https://a.example.com/v/1\r\nhttps://b.example.com/v/2");
        // A batch keeps its text whole, including the carriage return, so that all its URLs can
        // still be read from rawInput.
        QCOMPARE(kClassifier.classifySource(twoLines).rawInput, twoLines);

        // One URL with words around it is reduced to the URL and classified alone.
        const auto embedded = kClassifier.classifySource(QStringLiteral("look at https://www.youtube.com/@name now"));
        QCOMPARE(embedded.rawInput, QStringLiteral("https://www.youtube.com/@name"));
        QVERIFY(embedded.inputKind == SourceInputKind::channel);
    }

    void anchorsPlaylists_data() {
        QTest::addColumn<QString>("url");
        // An empty id marks a row where no anchor is expected.
        QTest::addColumn<QString>("videoId");
        QTest::addColumn<int>("index");
        QTest::newRow("index 5") << "https://www.youtube.com/watch?v=abc&list=PL1&index=5" << "abc" << 5;
        // Positions count from 1, so 0 is dropped like the non-numeric x in the next row. The
        // anchor stays, with its video id but without an index; -1 expresses that in the table.
        QTest::newRow("index 0") << "https://www.youtube.com/watch?v=abc&list=PL1&index=0" << "abc" << -1;
        QTest::newRow("index x") << "https://www.youtube.com/watch?v=abc&list=PL1&index=x" << "abc" << -1;
        // The video id sits in the path of a short link and not in the v parameter. The list still
        // makes it a collection, but without an anchor.
        QTest::newRow("short link") << "https://youtu.be/abcdefghijk?list=PL1" << "" << -1;
    }
    void anchorsPlaylists() {
        QFETCH(QString, url);
        QFETCH(QString, videoId);
        QFETCH(int, index);
        const auto hint = kClassifier.classifySource(url);
        QVERIFY(hint.inputKind == SourceInputKind::collection);
        if (videoId.isEmpty()) {
            QVERIFY(!hint.anchor);
            // Leaves before the checks below, which dereference the anchor.
            return;
        }
        QVERIFY(hint.anchor);
        QCOMPARE(hint.anchor->videoId, videoId);
        QCOMPARE(hint.anchor->index.value_or(-1), index);
    }

    void usesTheGivenDetector() {
        constexpr UrlClassifierService everythingIsVimeo([](const QString&) { return VideoPlatform::vimeo; });
        // The same address is unsupported in the table above, where its platform is unknown. Only
        // the detector differs, so a known platform is what makes it a single item.
        const auto hint = everythingIsVimeo.classifySource(QStringLiteral("https://videos.example.org/clip.mp4"));
        QVERIFY(hint.inputKind == SourceInputKind::singleMedia);
        QVERIFY(hint.platform == VideoPlatform::vimeo);
    }

    // Hostile pastes end in a fallback result at once; none of them is a URL to start.
    void classifiesBadInputQuickly() {
        QString binary;
        for (int i = 0; i < 4096; ++i) {
            // Runs from U+0001 at i = 0 to U+1000 at i = 4095, so it includes control characters
            // and line breaks. The formula never yields a null character or a surrogate.
            binary.append(QChar(char16_t(i % 0xD7FF + 1)));
        }
        // Just the dangerous outcome is ruled out; which fallback the text ends in is left open.
        QVERIFY(kClassifier.classify(binary) != SmartInputType::singleVideo);
        QVERIFY(kClassifier.classify(QStringLiteral("https://exa\u0001mple.com/\u0007v")) != SmartInputType::singleVideo);
        // An internationalised host is a URL like any other.
        QVERIFY(kClassifier.classify(QStringLiteral("https://bücher.example/video/1")) == SmartInputType::unsupportedUrl);
        QString thousands;
        for (int i = 0; i < 3000; ++i) {
            // The addresses all differ, and the last line break leaves an empty line at the end
            // that must not upset the result.
            thousands += QStringLiteral("https://example.com/v/%1\n").arg(i);
        }
        QVERIFY(kClassifier.classify(thousands) == SmartInputType::multipleUrls);
    }
    void sitesMatchAtLabelBoundaries_data() {
        QTest::addColumn<QString>("host");
        // A fragment may be a whole domain, a label with its dot for any ending, or a bare word.
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<bool>("matches");
        QTest::newRow("x.com") << "x.com" << "x.com" << true;
        QTest::newRow("mobile x") << "mobile.x.com" << "x.com" << true;
        // The letters x.com do occur in dropbox.com, but in the middle of a label. A match has to
        // start at the beginning of the host or right after a dot.
        QTest::newRow("dropbox") << "www.dropbox.com" << "x.com" << false;
        QTest::newRow("fb short") << "fb.watch" << "fb." << true;
        // Here fb. begins at the second letter of the label, so it is refused for the same reason.
        QTest::newRow("not fb") << "mfb.example" << "fb." << false;
        // A bare word may match a label in the middle of the host, with other labels on both
        // sides.
        QTest::newRow("word") << "m.youtube.com" << "youtube" << true;
    }
    void sitesMatchAtLabelBoundaries() {
        QFETCH(QString, host);
        QFETCH(QString, fragment);
        // The Latin-1 view does not own its bytes, so they are held in a local for the length of
        // the call.
        const QByteArray latin = fragment.toLatin1();
        QTEST(hostNamesSite(host, QLatin1StringView(latin)), "matches");
    }
};

KORVEL_TEST_CLASS(UrlClassifierTest);
#include "tst_url_classifier.moc"
