/*
 * Looks the URL up in the shared extraction record at each call and keeps no copy, so what is
 * recorded after construction can still be found by a later start.
 */
#include "features/download_runtime/data/run_sources/extraction_served_cookie_browsers.h"

#include "core/utils/required_port.h"
#include "features/extraction/domain/extraction/extraction_cookie_browsers.h"

namespace korvel {

ExtractionServedCookieBrowsers::ExtractionServedCookieBrowsers(
    std::shared_ptr<ExtractionCookieBrowsers> record)
    : m_record(
          requiredPort(std::move(record), "ExtractionServedCookieBrowsers", "extraction cookie record")) {}

std::optional<QString> ExtractionServedCookieBrowsers::browserFor(const QString& url) const {
    return m_record->lookup(url);
}

} // namespace korvel
