#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/extraction/domain/usecases/continue_test.h"
#include "features/extraction/domain/usecases/extraction_request.h"
#include "features/extraction/domain/usecases/site_breaker_wait.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

class CookieLeases;
class ExtractionService;

// The extraction of a URL as a start runs it: once the site's extraction
// breaker lets it run, with the URL's cookie lease held for its run.
class LeasedExtraction final {
public:
    struct Ports {
        std::shared_ptr<ExtractionService> extraction;
        std::shared_ptr<CookieLeases> cookies;
        std::shared_ptr<CircuitBreakerService> breaker;
        std::shared_ptr<TimerSource> timers;
    };

    // Every port is required: a missing one throws std::invalid_argument naming it.
    explicit LeasedExtraction(Ports ports);

    // The site is detected once when the request names none, and carried on
    // to the media. Cookies that could not be leased leave the extraction
    // without them. None when the wait was given up or `canContinue` failed
    // before the extraction began.
    QCoro::Task<std::optional<Result<VideoInfo>>> extract(ExtractionRequest request,
                                                          ContinueTest canContinue) const;

private:
    std::shared_ptr<ExtractionService> m_extraction;
    std::shared_ptr<CookieLeases> m_cookies;
    SiteBreakerWait m_breakerWait;
};

} // namespace korvel
