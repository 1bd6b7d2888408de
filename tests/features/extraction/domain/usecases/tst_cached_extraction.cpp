/*
 * Checks that CachedExtraction refuses a null use case or a null store at construction. Each data
 * row withholds one of the two, and the text of the resulting failure must name the port withheld.
 */
#include "extraction_fakes.h"
#include "features/extraction/domain/extraction/recent_extractions.h"
#include "features/extraction/domain/usecases/cached_extraction.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Finds nothing and keeps nothing. The test only builds a CachedExtraction, so it is enough that
// the store pointer is not null.
class NoRecentExtractions final : public RecentExtractions {
public:
    std::optional<VideoInfo> fresh(const QString&) override { return std::nullopt; }
    void remember(QString, VideoInfo) override {}
};

} // namespace

class CachedExtractionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Extraction without its use case or its store fails where it is built,
    // naming what is missing.
    void namesTheMissingPort_data() {
        QTest::addColumn<bool>("withUseCase");
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<QString>("port");
        QTest::newRow("no use case") << false << true << QStringLiteral("ExtractVideoInfoUseCase");
        QTest::newRow("no store") << true << false << QStringLiteral("RecentExtractions");
    }
    void namesTheMissingPort() {
        QFETCH(bool, withUseCase);
        QFETCH(bool, withStore);
        QFETCH(QString, port);
        const QString message = missingPortMessage([&] {
            // The other argument is filled in each row, so the message can only be about the port
            // the row leaves out.
            CachedExtraction extraction(withUseCase ? ExtractVideoInfoUseCase::create(scriptedDependencies()) : nullptr,
                                        withStore ? std::make_shared<NoRecentExtractions>() : nullptr);
        });
        QVERIFY2(namesMissingPort(message, port), qPrintable(message));
    }
};

KORVEL_TEST_CLASS(CachedExtractionTest);
#include "tst_cached_extraction.moc"
