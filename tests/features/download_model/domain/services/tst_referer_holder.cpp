/*
 * Checks how a DownloadRefererHolder remembers the page context stamped on media URLs. Each test
 * stamps or scopes contexts on a holder of its own, then reads them back through the lookup calls.
 * The tests cover the fixed capacity and its eviction order, how closely a URL must match for a
 * referer or for headers, the priority of a scope passed with the call, and the choice between a
 * stamped and an extracted title.
 */
#include "features/download_model/domain/services/download_referer_holder.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class RefererHolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundedOldestFirst()
    {
        DownloadRefererHolder holder;
        for (int i = 0; i < DownloadRefererHolder::capacity; ++i)
            holder.stamp(QStringLiteral("https://cdn.example/%1.mp4").arg(i), "https://page.example/", std::nullopt);
        // Re-stamping replaces the context in place and evicts nothing.
        holder.stamp("https://cdn.example/0.mp4", "https://page.example/again", std::nullopt);
        // Capacity URLs were stamped and 0.mp4 twice, so an append would have pushed the size past
        // the limit or evicted an entry.
        QCOMPARE(holder.size(), DownloadRefererHolder::capacity);
        QCOMPARE(holder.lookup("https://cdn.example/0.mp4"), std::optional<QString>("https://page.example/again"));
        holder.stamp("https://cdn.example/new.mp4", "https://page.example/", std::nullopt);
        QCOMPARE(holder.size(), DownloadRefererHolder::capacity);
        // 0.mp4 is the victim although it was stamped again last: re-stamping does not renew an
        // entry's age, so the first insertion decides.
        QCOMPARE(holder.lookup("https://cdn.example/0.mp4"), std::optional<QString>());
        QCOMPARE(holder.lookup("https://cdn.example/1.mp4"), std::optional<QString>("https://page.example/"));
        // An empty referer is refused, and the refusal evicts nothing.
        QVERIFY(!holder.stamp("https://cdn.example/x.mp4", "", std::nullopt));
        QCOMPARE(holder.size(), DownloadRefererHolder::capacity);
    }

    void tolerantAndExactMatches()
    {
        DownloadRefererHolder holder;
        holder.stamp("https://CDN.example/v.mp4?sig=1", "https://page/", QStringLiteral("T"), std::nullopt,
                     HeaderMap{{"Cookie", "a"}}, std::nullopt, true);
        // The referer is found despite another scheme, host case, port, query and fragment; host
        // and path are what still agree.
        QCOMPARE(holder.lookup("http://cdn.example:8080/v.mp4?sig=2#t"), std::optional<QString>("https://page/"));
        // Headers are stricter: sig=2 instead of sig=1 is enough to withhold the stamped Cookie.
        QCOMPARE(holder.lookupHeaders("https://cdn.example/v.mp4?sig=2"), std::optional<HeaderMap>());
        QVERIFY(holder.isHlsManifest("https://CDN.example/v.mp4?sig=1"));
        QVERIFY(!holder.isHlsManifest("https://never.example/x"));
        QCOMPARE(holder.lookup("not a url"), std::optional<QString>());
    }

    void scopedContextComesFirst()
    {
        DownloadRefererHolder holder;
        const SniffContext context{"https://scoped/", QStringLiteral("S"), std::nullopt, HeaderMap{{"Referer", "x"}}, std::nullopt, true};
        const SniffScope scope = DownloadRefererHolder::scopeFor("https://m/a.m3u8", context);
        QCOMPARE(holder.lookup("https://m/a.m3u8", scope), std::optional<QString>("https://scoped/"));
        QCOMPARE(holder.lookupHeaders("https://m/a.m3u8", scope)->value("Referer"), "x");
        QVERIFY(holder.isHlsManifest("https://m/a.m3u8", scope));
        // The scope carries its own context, so removing the URL from the holder leaves the scoped
        // answer as it was.
        holder.remove("https://m/a.m3u8");
        QVERIFY(holder.isHlsManifest("https://m/a.m3u8", scope));
        QVERIFY(!DownloadRefererHolder::scopeFor("", context));
    }

    void extractedTitles_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extracted");
        QTest::addColumn<QString>("title");
        // A generic word such as "master" says nothing about the clip, so the stamped title wins.
        QTest::newRow("generic word") << "https://h/x/stream.mp4" << "master" << "My clip";
        // An extracted title that only repeats the file's base name, in whatever case, also loses
        // to the stamped one.
        QTest::newRow("file name") << "https://h/x/clip.mp4" << "CLIP" << "My clip";
        QTest::newRow("real title") << "https://h/x/clip.mp4" << " Real title " << "Real title";
        QTest::newRow("empty") << "https://h/x/clip.mp4" << "" << "My clip";
        // For an .m3u8 URL even a plausible extracted title gives way to the stamped one.
        QTest::newRow("manifest") << "https://h/x/a.m3u8" << "Something" << "My clip";
        // "%zz" is no valid percent escape; it must not keep a real title from being accepted.
        QTest::newRow("stray percent") << "https://h/x/50%25%zz.mp4" << "Real" << "Real";
    }
    void extractedTitles()
    {
        QFETCH(QString, url);
        QFETCH(QString, extracted);
        QFETCH(QString, title);
        DownloadRefererHolder holder;
        holder.stamp(url, "https://page/", QStringLiteral(" My clip "));
        QCOMPARE(holder.resolveExtractedTitle(url, extracted), title);
        // With nothing stamped there is no title to prefer, so the extracted one comes back,
        // trimmed, for every row.
        QCOMPARE(DownloadRefererHolder().resolveExtractedTitle(url, " raw "), "raw");
    }
};

KORVEL_TEST_CLASS(RefererHolderTest);
#include "tst_referer_holder.moc"
