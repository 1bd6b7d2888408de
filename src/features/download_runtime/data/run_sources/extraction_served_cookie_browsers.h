#pragma once

#include "features/download_runtime/domain/orchestration/served_cookie_browsers.h"

#include <memory>

namespace korvel {

class ExtractionCookieBrowsers;

// The browsers the extractions of this process recorded, read by the start
// of the download that follows one.
class ExtractionServedCookieBrowsers final : public ServedCookieBrowsers {
public:
    explicit ExtractionServedCookieBrowsers(std::shared_ptr<ExtractionCookieBrowsers> record);
    std::optional<QString> browserFor(const QString& url) const override;

private:
    std::shared_ptr<ExtractionCookieBrowsers> m_record;
};

} // namespace korvel
