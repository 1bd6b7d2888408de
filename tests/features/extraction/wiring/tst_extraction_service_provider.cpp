#include "../data/extraction_cache/extraction_cache_fixtures.h"
#include "../domain/usecases/extraction_fakes.h"
#include "core/providers/provider_container.h"
#include "features/extraction/data/extraction_cache/extraction_cache.h"
#include "features/extraction/wiring/extraction_history_providers.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/extraction/domain/usecases/extraction_service.h"
#include "features/extraction/wiring/extraction_service_provider.h"
#include "features/extraction/wiring/extraction_use_case_provider.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using korvel::test::ManualClock;
using korvel::test::waitTask;

namespace {

// A container whose use case is a new one at every build, as a rebuild of
// the engines gives, over one store of recent extractions in memory.
struct Rig {
    std::shared_ptr<ExtractionCache> cache =
        std::make_shared<ExtractionCache>(std::make_shared<test::MemoryExtractionCacheStore>(),
                                          std::make_shared<ManualClock>());
    std::weak_ptr<ExtractVideoInfoUseCase> built;
    ProviderContainer container{{extractionCacheProvider.overrideWithShared(cache),
                                 extractVideoInfoUseCaseProvider.overrideWith([this](ProviderRef&) {
                                     auto useCase = ExtractVideoInfoUseCase::create(test::scriptedDependencies());
                                     built = useCase;
                                     return useCase;
                                 })}};
};

} // namespace

class ExtractionServiceProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A rebuilt use case rebuilds the port over it, and the port from before
    // no longer keeps the old one once it is let go; what either remembered
    // stays in the one store, which outlives the rebuild.
    void followsTheUseCaseAcrossItsRebuilds() {
        Rig rig;
        waitTask(rig.cache->initialize());
        std::shared_ptr<ExtractionService> first = rig.container.readShared(extractionServiceProvider);
        const std::weak_ptr<ExtractVideoInfoUseCase> firstUseCase = rig.built;
        QVERIFY(!firstUseCase.expired());
        const QString url = QStringLiteral("https://vimeo.com/1");
        first->remember(url, test::extractedClip(url));

        rig.container.invalidate(extractVideoInfoUseCaseProvider);
        const auto second = rig.container.readShared(extractionServiceProvider);
        QVERIFY(second != first);
        QVERIFY(rig.built.lock() != firstUseCase.lock());
        QTRY_VERIFY(second->cached(url).has_value());
        QCOMPARE(second->cached(url)->title, QStringLiteral("Clip"));

        first.reset();
        QVERIFY(firstUseCase.expired());
    }
};

KORVEL_TEST_CLASS(ExtractionServiceProviderTest);
#include "tst_extraction_service_provider.moc"
