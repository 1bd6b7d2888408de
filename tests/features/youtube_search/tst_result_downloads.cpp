#include "features/youtube_search/presentation/result_download_index.h"
#include "features/youtube_search/presentation/youtube_result_list_model.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

DownloadEntity held(qint64 id, const QString& url, const QString& sourceUrl = {}) {
    DownloadEntity download;
    download.id = id;
    download.url = url;
    download.sourceUrl = sourceUrl;
    download.status = DownloadStatus::downloading;
    return download;
}

YouTubeSearchResult found(const QString& id, const QString& url) {
    YouTubeSearchResult result;
    result.id = id;
    result.title = id;
    result.url = url;
    result.durationSeconds = 30;
    return result;
}

const QString kWatch = u"https://www.youtube.com/watch?v=abcdefghijk"_s;

} // namespace

class ResultDownloadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matches_data() {
        QTest::addColumn<QList<DownloadEntity>>("downloads");
        QTest::addColumn<QString>("resultId");
        QTest::addColumn<QString>("resultUrl");
        QTest::addColumn<qint64>("matched");
        QTest::newRow("same url") << QList{held(3, kWatch)} << u"abcdefghijk"_s << kWatch << qint64(3);
        QTest::newRow("newest of two") << QList{held(3, kWatch), held(9, u"https://youtu.be/abcdefghijk"_s),
                                                held(5, kWatch)}
                                       << u"abcdefghijk"_s << kWatch << qint64(9);
        QTest::newRow("only through its source url")
            << QList{held(4, u"https://cdn.example/file.mp4"_s, kWatch)} << u"zz"_s << kWatch << qint64(4);
        QTest::newRow("by video id of the source url")
            << QList{held(6, u"https://cdn.example/file.mp4"_s, u"https://youtu.be/abcdefghijk"_s)}
            << u"abcdefghijk"_s << u"https://example.org/other"_s << qint64(6);
        QTest::newRow("id not 11 long matches by url only")
            << QList{held(7, u"https://youtu.be/abcdefghij"_s)} << u"abcdefghij"_s
            << u"https://example.org/other"_s << qint64(0);
        QTest::newRow("staged deletion left out") << QList{held(2, kWatch), held(8, kWatch)} << u"abcdefghijk"_s
                                                  << kWatch << qint64(2);
        QTest::newRow("nothing alike") << QList{held(1, u"https://example.org/a"_s)} << u"abcdefghijk"_s << kWatch
                                       << qint64(0);
    }
    void matches() {
        QFETCH(QList<DownloadEntity>, downloads);
        QFETCH(QString, resultId);
        QFETCH(QString, resultUrl);
        QFETCH(qint64, matched);
        ResultDownloadIndex::KeyCache keys;
        const YouTubeSearchResult result = found(resultId, resultUrl);
        const ResultDownloadIndex index({result}, downloads, {8}, keys);
        const ResultDownloadIndex::Entry* match = index.match(result);
        QCOMPARE(match ? match->id : 0, matched);
    }

    // A download whose address changed is read again, not from the cache.
    void changedAddressesAreReadAgain() {
        ResultDownloadIndex::KeyCache keys;
        const YouTubeSearchResult result = found(u"abcdefghijk"_s, kWatch);
        QVERIFY(!ResultDownloadIndex({result}, {held(1, u"https://example.org/a"_s)}, {}, keys).match(result));
        QVERIFY(ResultDownloadIndex({result}, {held(1, kWatch)}, {}, keys).match(result));
    }

    void channelsMatchNothing() {
        YouTubeSearchResult channel;
        channel.id = u"UCabcdefghi"_s;
        channel.url = u"https://www.youtube.com/channel/UCabcdefghi"_s;
        ResultDownloadIndex::KeyCache keys;
        const ResultDownloadIndex index({channel}, {held(1, channel.url)}, {}, keys);
        QVERIFY(!index.match(channel));
    }

    // A new revision tells only the rows whose download changed; a progress
    // tick of an unrelated download tells none.
    void rowsHearOnlyOfTheirDownload() {
        YouTubeResultListModel model({}, [](const QString& key) { return key; });
        model.setResults({found(u"abcdefghijk"_s, kWatch), found(u"other000001"_s, u"https://example.org/b"_s)});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setDownloads({held(1, kWatch), held(2, u"https://example.org/unrelated"_s)});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<QModelIndex>().row(), 0);
        QCOMPARE(model.data(model.index(0), YouTubeResultListModel::DownloadText).toString(), u"0%"_s);
        QCOMPARE(model.data(model.index(1), YouTubeResultListModel::DownloadState).toString(), QString());

        changed.clear();
        QList<qint64> asked;
        model.refreshProgress([&](qint64 id) -> std::optional<double> {
            asked.append(id);
            return id == 1 ? std::optional(0.5) : std::optional(0.9);
        });
        QCOMPARE(asked, QList<qint64>{1});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.data(model.index(0), YouTubeResultListModel::DownloadText).toString(), u"50%"_s);
        changed.clear();
        model.refreshProgress([](qint64) { return std::optional(0.5); });
        QCOMPARE(changed.size(), 0);

        DownloadEntity done = held(1, kWatch);
        done.status = DownloadStatus::completed;
        model.setDownloads({done});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.data(model.index(0), YouTubeResultListModel::DownloadState).toString(), u"completed"_s);
    }

    void onlyWebImagesLoad_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loads");
        QTest::newRow("https") << u"https://i.ytimg.com/vi/x/hq.jpg"_s << true;
        QTest::newRow("http") << u"http://127.0.0.1:8080/t.jpg"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("data") << u"data:image/png;base64,AAAA"_s << false;
        QTest::newRow("no host") << u"https:///x.jpg"_s << false;
    }
    void onlyWebImagesLoad() {
        QFETCH(QString, url);
        QFETCH(bool, loads);
        QCOMPARE(!YouTubeResultListModel::loadableImage(url).isEmpty(), loads);
    }
};

KORVEL_TEST_CLASS(ResultDownloadsTest);

#include "tst_result_downloads.moc"
