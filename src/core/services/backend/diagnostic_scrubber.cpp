#include "core/services/backend/diagnostic_scrubber.h"

#include "core/logging/pii_json_scrubber.h"
#include "core/logging/pii_scrubber.h"

namespace korvel {

DiagnosticScrubber DiagnosticScrubber::standard()
{
    return {&korvel::scrubString, &korvel::scrubStructuredJson, &korvel::scrubDiagnosticLog, &korvel::scrubMap};
}

} // namespace korvel
