/*
 * Keeps at most one failed URL and drops it when the field moves to another URL or a foreground
 * start begins; changed() follows each real change.
 */
#include "features/url_intake/presentation/url_field_browser_fallback.h"

#include "core/utils/url/url_normalizer.h"
#include "features/url_intake/presentation/start_reports.h"
#include "features/url_intake/presentation/url_field.h"

namespace korvel {

UrlFieldBrowserFallback::UrlFieldBrowserFallback(UrlField& field, StartReports& starts, QObject* parent)
    : BrowserFallback(parent) {
    connect(&field, &UrlField::textChanged, this, [this, &field] {
        // An emptied field differs from the kept URL too, so it clears the offer; a mere
        // respelling of that URL keeps it.
        if (m_url && !UrlNormalizer::same(*m_url, field.text())) {
            set(std::nullopt);
        }
    });
    connect(&starts, &StartReports::reported, this, [this](HomeStartEvent event) {
        if (event == HomeStartEvent::foregroundBegun) {
            set(std::nullopt);
        }
    });
}

void UrlFieldBrowserFallback::noteFailure(const QString& url, DownloadErrorCode kind) {
    // Other kinds leave an earlier offer untouched.
    if (offersBrowserFallback(kind)) {
        set(url);
    }
}

void UrlFieldBrowserFallback::set(std::optional<QString> url) {
    if (url == m_url) {
        return;
    }
    m_url = std::move(url);
    Q_EMIT changed();
}

} // namespace korvel
