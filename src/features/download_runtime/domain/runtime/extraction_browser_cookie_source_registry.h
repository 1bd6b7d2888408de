#pragma once

#include "core/platform/clock.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

// Remembers, per page URL, which browser's cookies served its last successful
// extraction, so the download that follows reads the same browser's cookies.
// Entries serve for 900 s; the map is bounded and stale entries are swept
// whenever one is recorded.
class ExtractionBrowserCookieSourceRegistry final {
public:
    static constexpr std::chrono::seconds timeToLive{900};
    static constexpr int capacity = 512;

    explicit ExtractionBrowserCookieSourceRegistry(std::shared_ptr<const Clock> clock);

    // A blank or absent browser forgets the URL's entry.
    void remember(const QString& url, const std::optional<QString>& browser);
    std::optional<QString> lookup(const QString& url);
    int size() const { return int(m_entries.size()); }

    // The trimmed URL without its fragment when it has a scheme and a host,
    // else the trimmed text.
    static QString keyFor(const QString& url);

private:
    struct Entry {
        QString browser;
        Instant recordedAt;
    };

    bool isFresh(const Entry& entry, Instant now) const;
    void forget(const QString& key);

    std::shared_ptr<const Clock> m_clock;
    QHash<QString, Entry> m_entries;
    // Recording order, the order of eviction.
    QStringList m_order;
};

} // namespace korvel
