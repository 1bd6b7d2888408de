#pragma once

#include "core/platform/clock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace korvel {

struct MediaOutputProgressEntry {
    Instant at;
    std::optional<QString> encoder;
    double fraction = 0;
    std::optional<Microseconds> remaining;
};

// The last encode report of each download whose media output is being made;
// one per process, bounded so entries that were never cleared cannot pile up.
class MediaOutputProgress final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 64;

    explicit MediaOutputProgress(std::shared_ptr<const Clock> clock);

    void report(qint64 downloadId, Microseconds elapsed, const std::optional<QString>& encoder,
                double fraction);
    std::optional<MediaOutputProgressEntry> of(qint64 downloadId) const;
    void clear(qint64 downloadId);
    // Raised by one on every report.
    qint64 reports() const { return m_reports; }

Q_SIGNALS:
    void reportsChanged(qint64 reports);

private:
    std::shared_ptr<const Clock> m_clock;
    QList<std::pair<qint64, MediaOutputProgressEntry>> m_byDownload;
    qint64 m_reports = 0;
};

} // namespace korvel
