#pragma once

#include "features/browser/data/download_inbox_handler.h"

#include <memory>

namespace korvel::browser {

class DirectFileMaterializer;
class EnvelopeInboxRoute;

// The roads of a claimed request as this build has them: a direct file or
// a V2 envelope becomes its row; a request of a road this build does not
// take is refused in its acknowledgement, so the companion hears why
// nothing was queued.
class CompanionInboxRoutes final : public DownloadInboxRoutes {
public:
    CompanionInboxRoutes(std::shared_ptr<DirectFileMaterializer> directFiles,
                         std::shared_ptr<EnvelopeInboxRoute> envelopes);

    QCoro::Task<> directFile(DownloadInboxHandling handling) override;
    QCoro::Task<> envelope(DownloadInboxHandling handling) override;
    QCoro::Task<> legacy(DownloadInboxHandling handling) override;

private:
    static QCoro::Task<> refuse(DownloadInboxHandling handling, QString code);

    std::shared_ptr<DirectFileMaterializer> m_directFiles;
    std::shared_ptr<EnvelopeInboxRoute> m_envelopes;
};

} // namespace korvel::browser
