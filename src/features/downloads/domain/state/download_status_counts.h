#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/download_status.h"

#include <array>

namespace korvel {

// How many downloads of a list are in each status: a reader that asks
// whether any row is failed, or how many are live, reads these instead of
// walking a long history for the few rows that are not completed.
class DownloadStatusCounts final {
public:
    DownloadStatusCounts() = default;
    explicit DownloadStatusCounts(const DownloadRecords& downloads);

    qsizetype count(DownloadStatus status) const { return m_counts[std::size_t(status)]; }
    bool any(DownloadStatus status) const { return count(status) > 0; }
    // Whether a download is in a status `holds` of.
    template <class Predicate> bool anyWhere(Predicate holds) const {
        for (std::size_t status = 0; status < m_counts.size(); ++status) {
            if (m_counts[status] > 0 && holds(DownloadStatus(status)))
                return true;
        }
        return false;
    }

    // How many downloads are in a status `holds` of.
    template <class Predicate> qsizetype countWhere(Predicate holds) const {
        qsizetype total = 0;
        for (std::size_t status = 0; status < m_counts.size(); ++status) {
            if (m_counts[status] > 0 && holds(DownloadStatus(status)))
                total += m_counts[status];
        }
        return total;
    }

    bool operator==(const DownloadStatusCounts&) const = default;

private:
    std::array<qsizetype, std::size_t(DownloadStatus::waitingForNetwork) + 1> m_counts{};
};

} // namespace korvel
