#include "features/download_submission/data/clipboard_preview_coordinator.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimer>
#include <qcorosignal.h>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<> oneTurn()
{
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0ms);
    co_await qCoro(&turn, &QTimer::timeout);
}

// A fetch that waits one loop turn, so callers can meet while it runs, fails
// while `failing` is set and answers a rich preview unless `minimal` is set.
struct ScriptedFetch {
    int calls = 0;
    bool failing = false;
    bool minimal = false;

    ClipboardPreviewCoordinator::Fetch fetch()
    {
        return [this](QString url) -> QCoro::Task<VideoPreview> {
            ++calls;
            const bool fail = failing;
            const bool bare = minimal;
            co_await oneTurn();
            if (fail)
                throw std::runtime_error("preview unavailable");
            VideoPreview preview;
            preview.rawUrl = url;
            if (bare)
                co_return preview;
            preview.title = url.section(u'/', -1);
            preview.thumbnailUrl = u"https://example.com/thumb.jpg"_s;
            preview.hasFetchedMetadata = true;
            co_return preview;
        };
    }
};

// What the extraction history was asked to record, in order.
struct RecordedHistory {
    QStringList entries;
    bool failing = false;

    ClipboardPreviewCoordinator::History history()
    {
        return {
            [this](QString url) -> QCoro::Task<> {
                co_await oneTurn();
                if (failing)
                    throw std::runtime_error("history unavailable");
                entries.append(u"url "_s + url);
            },
            [this](VideoPreview preview) -> QCoro::Task<> {
                if (failing)
                    throw std::runtime_error("history unavailable");
                entries.append(u"preview "_s + preview.title.value_or(QString()));
                co_return;
            },
        };
    }
};

} // namespace

class ClipboardPreviewCoordinatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Callers that meet while a fetch runs share it; a later one is answered
    // from the cache with its own text, also for another form of the address.
    void callersShareOneFetchThenTheCache()
    {
        ScriptedFetch script;
        const auto coordinator = std::make_shared<ClipboardPreviewCoordinator>(script.fetch());
        auto first = coordinator->resolve(QStringLiteral("https://example.com/clip"));
        auto second = coordinator->resolve(QStringLiteral("  https://example.com/clip "));
        QCOMPARE(waitTask(std::move(first)).title, QStringLiteral("clip"));
        QCOMPARE(waitTask(std::move(second)).title, QStringLiteral("clip"));
        QCOMPARE(script.calls, 1);

        const VideoPreview cached = waitTask(coordinator->resolve(QStringLiteral("https://example.com/clip ")));
        QCOMPARE(cached.rawUrl, QStringLiteral("https://example.com/clip"));
        const VideoPreview tracked = waitTask(coordinator->resolve(u"https://example.com/clip?utm_source=x"_s));
        QCOMPARE(tracked.rawUrl, u"https://example.com/clip?utm_source=x"_s);
        QCOMPARE(tracked.title, u"clip"_s);
        QCOMPARE(script.calls, 1);
    }

    // Only a preview with a title, a thumbnail and fetched metadata is kept:
    // the next copy of a URL that gave less asks again.
    void aMinimalPreviewIsNotKept()
    {
        ScriptedFetch script;
        script.minimal = true;
        RecordedHistory recorded;
        const auto coordinator = std::make_shared<ClipboardPreviewCoordinator>(script.fetch(), recorded.history());
        QVERIFY(!waitTask(coordinator->resolve(u"https://example.com/bare"_s)).hasFetchedMetadata);
        QVERIFY(!waitTask(coordinator->resolve(u"https://example.com/bare"_s)).hasFetchedMetadata);
        QCOMPARE(script.calls, 2);
        QTRY_COMPARE(recorded.entries, QStringList({u"url https://example.com/bare"_s, u"url https://example.com/bare"_s}));
    }

    // The URL is recorded before its rich preview; a failing history never
    // reaches the caller.
    void theHistoryRecordsUrlThenPreviewAndNeverFails()
    {
        ScriptedFetch script;
        RecordedHistory recorded;
        const auto coordinator = std::make_shared<ClipboardPreviewCoordinator>(script.fetch(), recorded.history());
        QCOMPARE(waitTask(coordinator->resolve(u"https://example.com/rich"_s)).title, u"rich"_s);
        QTRY_COMPARE(recorded.entries, QStringList({u"url https://example.com/rich"_s, u"preview rich"_s}));

        recorded.failing = true;
        QCOMPARE(waitTask(coordinator->resolve(u"https://example.com/other"_s)).title, u"other"_s);
    }

    // A failed fetch reaches every caller that shared it with its own error,
    // and is not kept: the next call fetches again.
    void aFailureReachesEveryCallerAndIsNotKept()
    {
        ScriptedFetch script;
        script.failing = true;
        const auto coordinator = std::make_shared<ClipboardPreviewCoordinator>(script.fetch());
        auto first = coordinator->resolve(QStringLiteral("https://example.com/gone"));
        auto second = coordinator->resolve(QStringLiteral("https://example.com/gone"));
        for (std::exception_ptr failure : {failureOf(std::move(first)), failureOf(std::move(second))}) {
            QVERIFY(failure);
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(failure));
        }
        QCOMPARE(script.calls, 1);

        script.failing = false;
        QCOMPARE(waitTask(coordinator->resolve(QStringLiteral("https://example.com/gone"))).title,
                 QStringLiteral("gone"));
        QCOMPARE(script.calls, 2);
    }
};

KORVEL_TEST_CLASS(ClipboardPreviewCoordinatorTest);
#include "tst_clipboard_preview_coordinator.moc"
