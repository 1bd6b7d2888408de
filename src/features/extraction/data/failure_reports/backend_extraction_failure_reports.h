#pragma once

#include "features/extraction/domain/extraction/extraction_ports.h"

#include <memory>

namespace korvel {

class BackendService;

// The backend's download-error report for a failed extraction: the code's
// name, the message, the phase, the metadata as JSON and the site's name,
// sent without waiting.
class BackendExtractionFailureReports final : public ports::ExtractionFailureReports {
public:
    explicit BackendExtractionFailureReports(std::shared_ptr<BackendService> backend);

    void report(const ports::ExtractionFailureReport& failure) override;

private:
    std::shared_ptr<BackendService> m_backend;
};

} // namespace korvel
