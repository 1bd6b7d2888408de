/*
 * Remembers a browser name per page URL for a limited time, with a hash for lookup and a list of
 * the same keys in recording order for eviction. Recording and lookup both reduce the URL through
 * one key function, so addresses that differ only in their fragment share an entry. Hash and list
 * must change together, or eviction would miss entries.
 */
#include "features/download_runtime/domain/runtime/extraction_browser_cookie_source_registry.h"

#include "core/utils/url/uri.h"

namespace korvel {

ExtractionBrowserCookieSourceRegistry::ExtractionBrowserCookieSourceRegistry(
    std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock)) {}

QString ExtractionBrowserCookieSourceRegistry::keyFor(const QString& url) {
    const QString trimmed = url.trimmed();
    const auto uri = Uri::tryParse(trimmed);
    if (uri && !uri->scheme().isEmpty() && !uri->host().isEmpty())
        return uri->withoutFragment().toString();
    return trimmed;
}

bool ExtractionBrowserCookieSourceRegistry::isFresh(const Entry& entry, Instant now) const {
    // An entry from the future means the clock was set back: its age is unknown.
    const auto age = now - entry.recordedAt;
    return age >= Microseconds::zero() && age <= timeToLive;
}

void ExtractionBrowserCookieSourceRegistry::forget(const QString& key) {
    if (m_entries.remove(key) > 0)
        m_order.removeOne(key);
}

void ExtractionBrowserCookieSourceRegistry::remember(const QString& url,
                                                     const std::optional<QString>& browser) {
    const QString key = keyFor(url);
    if (key.isEmpty())
        return;
    // Removing the old entry first keeps a key in m_order once and moves a re-recorded URL to the
    // newest end.
    forget(key);
    const QString name = browser.value_or(QString()).trimmed();
    if (name.isEmpty())
        return;
    const Instant now = m_clock->now();
    // Loops over a copy because forget() edits m_order.
    for (const QString& old : QStringList(m_order))
        if (!isFresh(m_entries.value(old), now))
            forget(old);
    m_entries.insert(key, Entry{name, now});
    m_order.append(key);
    // The new key is last, so a 513th entry pushes out the oldest.
    while (m_order.size() > capacity)
        m_entries.remove(m_order.takeFirst());
}

std::optional<QString> ExtractionBrowserCookieSourceRegistry::lookup(const QString& url) {
    const QString key = keyFor(url);
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    if (isFresh(*it, m_clock->now()))
        return it->browser;
    forget(key);
    return std::nullopt;
}

} // namespace korvel
