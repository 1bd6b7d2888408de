#pragma once

#include "features/browser/data/download_inbox_handler.h"

#include <memory>

namespace korvel::browser {

class DirectFileMaterializer;
class EnvelopeInboxRoute;
class LegacyInboxRoute;

// The three roads of a claimed request: a direct file, a V2 envelope and a
// flat request of an older companion.
class CompanionInboxRoutes final : public DownloadInboxRoutes {
public:
    CompanionInboxRoutes(std::shared_ptr<DirectFileMaterializer> directFiles,
                         std::shared_ptr<EnvelopeInboxRoute> envelopes, std::shared_ptr<LegacyInboxRoute> legacy);

    QCoro::Task<> directFile(DownloadInboxHandling handling) override;
    QCoro::Task<> envelope(DownloadInboxHandling handling) override;
    QCoro::Task<> legacy(DownloadInboxHandling handling) override;

private:
    std::shared_ptr<DirectFileMaterializer> m_directFiles;
    std::shared_ptr<EnvelopeInboxRoute> m_envelopes;
    std::shared_ptr<LegacyInboxRoute> m_legacy;
};

} // namespace korvel::browser
