/*
 * Keeps one progress entry per download and extrapolates the time left from the pace so far. A
 * report stores its entry before it signals, and the signal carries just the running report count,
 * so the values are read back by download id. Clearing an entry sends no signal.
 */
#include "features/media_output/domain/media_output_progress.h"

#include <algorithm>
#include <cmath>

namespace korvel {

MediaOutputProgress::MediaOutputProgress(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock)) {}

void MediaOutputProgress::report(qint64 downloadId, Microseconds elapsed,
                                 const std::optional<QString>& encoder, double fraction) {
    fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    std::optional<Microseconds> remaining;
    // Below 1% the pace is too rough to extrapolate. At 0.25 after 30 s, 30 * 0.75 / 0.25 gives 90
    // s left.
    if (fraction >= 0.01 && fraction < 1)
        remaining = Microseconds(std::llround(double(elapsed.count()) * (1 - fraction) / fraction));
    const MediaOutputProgressEntry entry{m_clock->now(), encoder, fraction, remaining};
    auto it = std::find_if(m_byDownload.begin(), m_byDownload.end(),
                           [downloadId](const auto& e) { return e.first == downloadId; });
    if (it != m_byDownload.end()) {
        it->second = entry;
    } else {
        // Updates keep their place, so this drops the download that was added first, even if it
        // reported recently.
        if (m_byDownload.size() >= kMaxEntries)
            m_byDownload.removeFirst();
        m_byDownload.append({downloadId, entry});
    }
    Q_EMIT reportsChanged(++m_reports);
}

std::optional<MediaOutputProgressEntry> MediaOutputProgress::of(qint64 downloadId) const {
    for (const auto& [id, entry] : m_byDownload) {
        if (id == downloadId)
            return entry;
    }
    return std::nullopt;
}

void MediaOutputProgress::clear(qint64 downloadId) {
    m_byDownload.removeIf([downloadId](const auto& e) { return e.first == downloadId; });
}

} // namespace korvel
