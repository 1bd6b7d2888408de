#include "features/browser/data/companion_inbox_routes.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "features/browser/data/browser_rejection_codes.h"
#include "features/browser/data/direct_file_materializer.h"
#include "features/browser/data/envelope_inbox_route.h"
#include "features/browser/data/legacy_inbox_route.h"

#include <stdexcept>

namespace korvel::browser {

CompanionInboxRoutes::CompanionInboxRoutes(std::shared_ptr<DirectFileMaterializer> directFiles,
                                           std::shared_ptr<EnvelopeInboxRoute> envelopes,
                                           std::shared_ptr<LegacyInboxRoute> legacy)
    : m_directFiles(std::move(directFiles))
    , m_envelopes(std::move(envelopes))
    , m_legacy(std::move(legacy)) {
    if (!m_directFiles || !m_envelopes || !m_legacy)
        throw std::invalid_argument("CompanionInboxRoutes needs its direct-file, envelope and legacy roads");
}

QCoro::Task<> CompanionInboxRoutes::directFile(DownloadInboxHandling handling) {
    bool acknowledged = false;
    auto materializing = m_directFiles->materialize(handling.request(), [&]() -> QCoro::Task<> {
        acknowledged = true;
        co_await handling.acknowledge(QStringLiteral("accepted"), QStringLiteral("queue_created"));
    });
    const Caught<bool> outcome = co_await caught(std::move(materializing));
    if (outcome.isFailure()) {
        appLogger().error(handling.logPrefix() + QStringLiteral(" direct file failed for ") + handling.handoffId());
        // Once accepted, the row stands: a later failure is the row's own.
        if (!acknowledged)
            co_await handling.acknowledge(QStringLiteral("rejected"), rejectionCodeFor(outcome.exceptionOrNull()));
    }
    co_await handling.complete();
}

QCoro::Task<> CompanionInboxRoutes::envelope(DownloadInboxHandling handling) {
    return m_envelopes->handle(std::move(handling));
}

QCoro::Task<> CompanionInboxRoutes::legacy(DownloadInboxHandling handling) {
    return m_legacy->handle(std::move(handling));
}

} // namespace korvel::browser
