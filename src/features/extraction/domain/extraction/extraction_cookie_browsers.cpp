#include "features/extraction/domain/extraction/extraction_cookie_browsers.h"

#include "core/utils/required_port.h"

#include <QUrl>

namespace korvel {

namespace {
QString keyFor(const QString& url) {
    const QString trimmed = url.trimmed();
    QUrl parsed(trimmed);
    if (parsed.isValid() && !parsed.scheme().isEmpty() && !parsed.host().isEmpty()) {
        parsed.setFragment(QString());
        return parsed.toString();
    }
    return trimmed;
}
} // namespace

ExtractionCookieBrowsers::ExtractionCookieBrowsers(std::shared_ptr<const Clock> clock)
    : m_clock(requiredPort(std::move(clock), "ExtractionCookieBrowsers", "clock")) {}

void ExtractionCookieBrowsers::remember(const QString& url, const std::optional<QString>& browser) {
    const QString key = keyFor(url);
    if (key.isEmpty()) {
        return;
    }
    const QString name = browser.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        m_entries.remove(key);
        return;
    }
    m_entries.insert(key, Entry{name, m_clock->now()});
}

std::optional<QString> ExtractionCookieBrowsers::lookup(const QString& url) {
    const QString key = keyFor(url);
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend()) {
        return std::nullopt;
    }
    if (m_clock->now() - found->recordedAt <= kFreshFor) {
        return found->browser;
    }
    m_entries.erase(found);
    return std::nullopt;
}

} // namespace korvel
