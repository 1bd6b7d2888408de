#include "features/downloads/presentation/extraction_history_notifier.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

CacheEntry entry(const QString& url, const QString& method, bool keep = false) {
    CacheEntry e;
    e.videoInfo.url = url;
    e.videoInfo.downloadMethod = method;
    e.keepAfterDownload = keep;
    return e;
}

} // namespace

class ExtractionHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placeholderTitles_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::newRow("watch") << "https://www.youtube.com/watch?v=abc&t=5" << "youtube.com/watch?v=abc";
        QTest::newRow("segments") << "https://example.com/a/b/c" << "example.com/a/b";
        QTest::newRow("host only") << "https://www.example.com/" << "example.com";
        QTest::newRow("no host") << "not a url" << "not a url";
    }
    void placeholderTitles() {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QCOMPARE(clipboardPlaceholderTitle(url), title);
    }

    void clipboardPlaceholderIsNeverDownloadable() {
        const VideoInfo placeholder = clipboardPlaceholder("https://www.youtube.com/watch?v=abc");
        QCOMPARE(placeholder.downloadMethod, QStringLiteral("clipboard"));
        QCOMPARE(placeholder.platform, std::optional<QString>("youtube"));
        QVERIFY(!hasDownloadableExtractionMedia(placeholder));
        VideoInfo gallery;
        GalleryItem item;
        item.resources.append(Resource{std::nullopt, QStringLiteral("  ")});
        gallery.galleryItems = QList<GalleryItem>{item};
        QVERIFY(!hasDownloadableExtractionMedia(gallery));
        (*gallery.galleryItems)[0].resources.append(Resource{std::nullopt, QStringLiteral("gallerydl:1")});
        QVERIFY(hasDownloadableExtractionMedia(gallery));
    }

    void pendingEntriesLeaveDownloadedAndAcceptedUrls() {
        const QList<CacheEntry> history{entry("https://a.example/1", "clipboard"),
                                        entry("https://a.example/2", "clipboard", true),
                                        entry("https://a.example/3", "clipboard"),
                                        entry("https://a.example/4", "ytdlp")};
        const auto downloads = DownloadUrlIdentityIndex::fromUrls({"https://a.example/1", "https://a.example/2"});
        const auto accepted = DownloadUrlIdentityIndex::fromUrls({"https://a.example/3"});
        const QList<CacheEntry> pending = pendingExtractionHistoryEntries(history, downloads, accepted);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].videoInfo.url, QStringLiteral("https://a.example/2"));
        QVERIFY(!DownloadUrlIdentityIndex::fromUrls({}).contains(""));
    }
};

KORVEL_TEST_CLASS(ExtractionHistoryTest);
#include "tst_extraction_history.moc"
