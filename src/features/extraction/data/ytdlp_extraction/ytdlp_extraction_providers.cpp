#include "features/extraction/data/ytdlp_extraction/ytdlp_extraction_providers.h"

#include "core/providers/provider_container.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/providers/application_service_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/extraction/data/ytdlp_extraction/ytdlp_extraction_source.h"

namespace korvel {
namespace {

class SiteCircuitBreaker final : public ports::CircuitBreakerService {
public:
    explicit SiteCircuitBreaker(std::shared_ptr<korvel::CircuitBreakerService> breaker)
        : m_breaker(std::move(breaker)) {}
    void recordSuccess(const QString& key) override { m_breaker->recordSuccess(key); }
    void recordFailure(const QString& key) override { m_breaker->recordFailure(key); }
    void recordParserFailure(const QString& key, const QString& reason) override {
        m_breaker->recordParserFailure(key, reason);
    }
    void releaseProbe(const QString& key) override { m_breaker->releaseProbe(key); }

private:
    std::shared_ptr<korvel::CircuitBreakerService> m_breaker;
};

} // namespace

const Provider<ports::YtDlpDataSource> extractionYtDlpProvider(
    QStringLiteral("extractionYtDlpProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ports::YtDlpDataSource> {
        return std::make_shared<YtDlpExtractionSource>(ref.watchShared(ytdlpDataSourceProvider));
    });

const Provider<ports::CircuitBreakerService> extractionCircuitBreakerProvider(
    QStringLiteral("extractionCircuitBreakerProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ports::CircuitBreakerService> {
        return std::make_shared<SiteCircuitBreaker>(ref.watchShared(circuitBreakerProvider));
    });

} // namespace korvel
