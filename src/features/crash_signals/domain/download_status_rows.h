#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_status.h"

#include <QList>
#include <QObject>
#include <functional>

namespace korvel {

struct DownloadEntity;

// What the crash signals and incidents read of one download: a progress
// tick changes none of it, a change of status does.
struct DownloadStatusRow {
    qint64 id = 0;
    DownloadStatus status = DownloadStatus::pending;
    Instant createdAt{};
    // When it failed or completed; none while it is on its way.
    std::optional<Instant> settledAt;

    static DownloadStatusRow of(const DownloadEntity& download);
    bool operator==(const DownloadStatusRow&) const = default;
};

// Follows a list of downloads and tells its listeners only when the status
// rows changed, so observers recompute on a status change and never on a
// progress tick. The list last read is kept: a list handed back as it is
// costs nothing, and a record shared with it is not looked at again.
class DownloadStatusWatch final : public QObject {
    Q_OBJECT
public:
    // The list as it stands; shared, not copied.
    using Source = std::function<DownloadRecords()>;

    explicit DownloadStatusWatch(Source source, QObject* parent = nullptr);

    const QList<DownloadStatusRow>& rows() const { return m_rows; }
    DownloadRecords downloads() const { return m_source(); }
    // Re-reads the source; `changed` follows when the rows differ.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    // Brings the rows to `downloads`; whether any of them changed.
    bool follow(const DownloadRecords& downloads);

    Source m_source;
    DownloadRecords m_read;
    QList<DownloadStatusRow> m_rows;
};

} // namespace korvel
