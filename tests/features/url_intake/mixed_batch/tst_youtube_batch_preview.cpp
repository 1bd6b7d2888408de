/*
 * Checks how a pasted YouTube link becomes a batch entry without a real lookup: the preview
 * function is injected, so tests choose its answer and can record which urls it was asked for.
 * Links go through prepare, which yields a media entry for a video, a source entry for a video
 * inside a playlist, and nothing for a link it does not handle. The id parsing behind this is also
 * tested alone through videoIdForUrl.
 */
#include "features/url_intake/presentation/youtube_batch_preview.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

BatchDirectMediaEntry previewInput(const QString& url)
{
    BatchDirectMediaEntry e;
    e.id = QStringLiteral("batch-entry-1");
    e.rawUrl = url;
    return e;
}

// Wraps a plain function as the asynchronous lookup. The inner lambda is a coroutine that reads
// its captures through the closure, so the preview holding it must live until the task is done,
// and asked must outlive the preview. The url is taken by value so that the coroutine frame owns
// it.
YouTubeBatchPreview previewAnswering(std::function<std::optional<VideoPreview>(const QString&)> answer,
                                     QStringList* asked = nullptr)
{
    return YouTubeBatchPreview([answer, asked](QString url) -> QCoro::Task<std::optional<VideoPreview>> {
        if (asked)
            *asked << url;
        co_return answer(url);
    });
}

} // namespace

class YouTubeBatchPreviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The accepted ids have 11 characters; the shorts link with 10 is refused. The host cannot be
    // tested by its ending alone, since "notyoutube.com" also ends in "youtube.com". The query key
    // matches in either case, and a further path segment after the id rules the link out.
    void video_ids_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");

        QTest::newRow("watch") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ" << "dQw4w9WgXcQ";
        QTest::newRow("watch key in capitals") << "https://m.youtube.com/watch?V=dQw4w9WgXcQ" << "dQw4w9WgXcQ";
        QTest::newRow("short link") << "https://youtu.be/dQw4w9WgXcQ?t=3" << "dQw4w9WgXcQ";
        QTest::newRow("short link with www") << "https://www.youtu.be/dQw4w9WgXcQ" << "dQw4w9WgXcQ";
        QTest::newRow("shorts") << "https://www.youtube.com/shorts/abcdefghijk" << "abcdefghijk";
        QTest::newRow("embed") << "https://www.youtube.com/embed/abcdefghij_" << "abcdefghij_";
        QTest::newRow("shorts id of 10") << "https://www.youtube.com/shorts/abcdefghij" << "";
        QTest::newRow("unrelated host") << "https://example.com/watch?v=dQw4w9WgXcQ" << "";
        QTest::newRow("lookalike host") << "https://notyoutube.com/watch?v=dQw4w9WgXcQ" << "";
        QTest::newRow("three segments") << "https://www.youtube.com/shorts/abcdefghijk/x" << "";
        QTest::newRow("playlist page") << "https://www.youtube.com/playlist?list=PL1234567890" << "";
        QTest::newRow("channel") << "https://www.youtube.com/@someone" << "";
    }
    void video_ids()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        // A link without an id gives nullopt, which becomes the empty string expected by the
        // refused rows.
        QCOMPARE(YouTubeBatchPreview::videoIdForUrl(url).value_or(QString()), id);
    }

    void fills_a_video_from_its_preview()
    {
        QStringList asked;
        const auto preview = previewAnswering(
            [](const QString& url) {
                VideoPreview p;
                p.rawUrl = url;
                p.title = QStringLiteral("A clip");
                p.uploader = QStringLiteral("Someone");
                return std::optional<VideoPreview>(p);
            },
            &asked);
        const auto prepared = waitTask(preview.prepare(previewInput(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"))));
        QVERIFY(prepared);
        // A reference into prepared, so that variable has to stay alive for the checks below.
        const auto& media = std::get<BatchDirectMediaEntry>(*prepared);
        const QString watch = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        // The short link is rewritten to the watch form before the lookup, and the entry then
        // carries that form as both its raw and canonical url. The batch id from the input is
        // kept.
        QCOMPARE(asked, QStringList{watch});
        QCOMPARE(media.id, QStringLiteral("batch-entry-1"));
        QCOMPARE(media.rawUrl, watch);
        QCOMPARE(media.canonicalUrl, watch);
        QCOMPARE(media.canonicalMediaId, QStringLiteral("dQw4w9WgXcQ"));
        QCOMPARE(media.title, QStringLiteral("A clip"));
        QCOMPARE(media.author, QStringLiteral("Someone"));
        QVERIFY(media.thumbnail->endsWith(QStringLiteral("/vi/dQw4w9WgXcQ/hqdefault.jpg")));
    }

    void a_failing_preview_still_gives_the_video()
    {
        // The lambda contains no co_ keyword, so it is no coroutine: it throws during the call
        // itself, before any task exists. prepare has to cover that call as well as the await.
        const YouTubeBatchPreview preview(
            [](QString) -> QCoro::Task<std::optional<VideoPreview>> { throw std::runtime_error("offline"); });
        const auto prepared =
            waitTask(preview.prepare(previewInput(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"))));
        QVERIFY(prepared);
        const auto& media = std::get<BatchDirectMediaEntry>(*prepared);
        // With no preview to name it, the video falls back to its id as title, and the author is
        // left unset.
        QCOMPARE(media.title, QStringLiteral("dQw4w9WgXcQ"));
        QVERIFY(!media.author);
    }

    void a_watch_link_in_a_playlist_becomes_an_anchored_source_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("sourceUrl");

        // Index 0 is dropped from the source url, while index 7 in the next row is kept. Both rows
        // expect the watch form, even when the input was a short link.
        QTest::newRow("short link with index 0")
            << "https://youtu.be/dQw4w9WgXcQ?list=PLabc_-1&index=0" << 0
            << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLabc_-1";
        QTest::newRow("watch with index 7")
            << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLabc&index=7" << 7
            << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLabc&index=7";
    }
    void a_watch_link_in_a_playlist_becomes_an_anchored_source()
    {
        QFETCH(QString, url);
        QFETCH(int, index);
        QFETCH(QString, sourceUrl);
        const auto preview = previewAnswering([](const QString&) { return std::optional<VideoPreview>(); });
        BatchSourceEntry input;
        input.id = QStringLiteral("batch-entry-2");
        input.hint.rawInput = url;
        const auto prepared = waitTask(preview.prepare(input));
        QVERIFY(prepared);
        const auto& source = std::get<BatchSourceEntry>(*prepared);
        QCOMPARE(source.id, QStringLiteral("batch-entry-2"));
        // The hint keeps the link as pasted, while browseResult holds the rewritten one.
        QCOMPARE(source.hint.rawInput, url);
        QVERIFY(source.hint.inputKind == SourceInputKind::collection);
        QCOMPARE(source.hint.anchor->videoId, QStringLiteral("dQw4w9WgXcQ"));
        // value_or(0) lets the first row pass whether the anchor has no index or holds 0.
        QCOMPARE(source.hint.anchor->index.value_or(0), index);
        QCOMPARE(source.browseResult->sourceUrl, sourceUrl);
        QVERIFY(source.needsSelection);
        QCOMPARE(source.directTwin->canonicalMediaId, QStringLiteral("dQw4w9WgXcQ"));
        // The twin shares the source's id, so both stand for the same batch entry.
        QCOMPARE(source.directTwin->id, QStringLiteral("batch-entry-2"));
    }

    void other_links_are_left_to_the_probe()
    {
        int asked = 0;
        const auto preview = previewAnswering([&asked](const QString&) {
            ++asked;
            return std::optional<VideoPreview>();
        });
        QVERIFY(!waitTask(preview.prepare(previewInput(QStringLiteral("https://vimeo.com/12345")))));
        // The foreign link is turned away before any lookup is made, not after an empty answer.
        QCOMPARE(asked, 0);
    }
};

KORVEL_TEST_CLASS(YouTubeBatchPreviewTest);
#include "tst_youtube_batch_preview.moc"
