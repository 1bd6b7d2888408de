#pragma once

#include "core/platform/clock.h"
#include "features/extraction/domain/extraction/extraction_ports.h"

#include <QHash>
#include <chrono>
#include <memory>

namespace korvel {

// Which browser's cookies served the last successful extraction of each URL,
// kept in memory for 900 s. A URL differing only by its fragment or by
// surrounding blanks shares its record.
class ExtractionCookieBrowsers final : public ports::ExtractionCookieSources {
public:
    static constexpr std::chrono::seconds kFreshFor{900};

    explicit ExtractionCookieBrowsers(std::shared_ptr<const Clock> clock);

    // A blank or absent browser forgets the URL's record.
    void remember(const QString& url, const std::optional<QString>& browser) override;
    // The browser recorded for the URL while at most 900 s old; an older
    // record is dropped.
    std::optional<QString> lookup(const QString& url);

private:
    struct Entry {
        QString browser;
        Instant recordedAt;
    };

    std::shared_ptr<const Clock> m_clock;
    QHash<QString, Entry> m_entries;
};

} // namespace korvel
