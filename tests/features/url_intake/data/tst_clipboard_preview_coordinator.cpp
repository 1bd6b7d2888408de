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

namespace {

// A fetch that waits one loop turn, so callers can meet while it runs, and
// fails while `failing` is set.
struct ScriptedFetch {
    int calls = 0;
    bool failing = false;

    ClipboardPreviewCoordinator::Fetch fetch()
    {
        return [this](QString url) -> QCoro::Task<std::optional<VideoPreview>> {
            ++calls;
            const bool fail = failing;
            QTimer turn;
            turn.setSingleShot(true);
            turn.start(0ms);
            co_await qCoro(&turn, &QTimer::timeout);
            if (fail)
                throw std::runtime_error("preview unavailable");
            VideoPreview preview;
            preview.title = url.section(u'/', -1);
            preview.hasFetchedMetadata = true;
            co_return preview;
        };
    }
};

} // namespace

class ClipboardPreviewCoordinatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Callers that meet while a fetch runs share it; a later one is answered
    // from the cache with its own text.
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
        QCOMPARE(script.calls, 1);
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
