#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_status.h"
#include "features/download_model/domain/entities/optional_instant.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>

namespace korvel {

struct DownloadEntity;

// What the crash signals and incidents read of one download: a progress
// tick changes none of it, a change of status does.
struct DownloadStatusRow {
    qint64 id = 0;
    DownloadStatus status = DownloadStatus::pending;
    Instant createdAt{};
    // When it failed or completed; none while it is on its way.
    OptionalInstant settledAt;

    static DownloadStatusRow of(const DownloadEntity& download);
    bool operator==(const DownloadStatusRow&) const = default;
};

// A list of downloads as the watch reads it. A list of a known revision names
// the downloads added or changed since the revision before; every other
// download keeps the very record it had in that list.
struct ListedDownloads {
    ListedDownloads(DownloadRecords downloads) : downloads(std::move(downloads)) {}
    ListedDownloads(DownloadRecords downloads, quint64 revision, QSet<qint64> changedIds)
        : downloads(std::move(downloads)), revision(revision), changedIds(std::move(changedIds)) {}

    DownloadRecords downloads;
    std::optional<quint64> revision;
    QSet<qint64> changedIds;
};

// Where the watch reads the list of downloads.
class ListedDownloadsSource {
public:
    virtual ~ListedDownloadsSource() = default;
    // The list as it stands; shared, not copied.
    virtual ListedDownloads listed() const = 0;
};

// Follows a list of downloads and tells its listeners only when the status
// rows changed, so observers recompute on a status change and never on a
// progress tick. The list last read is kept: a list handed back as it is
// costs nothing, a record shared with it is not looked at again, and a list
// one revision on is read only where it names a change. A long first list
// is read on a worker while the loop goes on; `changed` follows that read.
class DownloadStatusWatch final : public QObject {
    Q_OBJECT
public:
    // A first list of this many downloads or more is read on a worker.
    static constexpr qsizetype readAsideFrom = 10000;

    explicit DownloadStatusWatch(std::shared_ptr<const ListedDownloadsSource> source,
                                 QObject* parent = nullptr);

    // The status rows of a list read whole. Touches nothing but `downloads`:
    // safe on any thread.
    static QList<DownloadStatusRow> rowsOf(const DownloadRecords& downloads);

    const QList<DownloadStatusRow>& rows() const { return m_rows; }
    DownloadRecords downloads() const { return m_source->listed().downloads; }
    // Re-reads the source; `changed` follows when the rows differ. Asked
    // while a first list is read on a worker, it reads again once that ends.
    void refresh();
    // `refresh` as a task of its own, behind the tasks of normal priority
    // posted meanwhile: asked while a long list is being published, it
    // lets the loop's other work that came in during the publish go first.
    void refreshSoon();

protected:
    bool event(QEvent* event) override;

Q_SIGNALS:
    void changed();

private:
    // Brings the rows to `listed`; whether any of them changed.
    bool follow(const ListedDownloads& listed);
    // Reads every record not in its place in the list read last time.
    bool followInPlace(const DownloadRecords& downloads, const DownloadRecords& read);
    // Walks the list read last time beside `listed`, one revision on, reading
    // only the records it names as changed; none when the kept records
    // changed their order, which only a whole read follows.
    std::optional<bool> followChanges(const ListedDownloads& listed, const DownloadRecords& read);
    // Reads `listed` whole on a worker and takes its rows up on this thread.
    QCoro::Task<> readAside(ListedDownloads listed);

    std::shared_ptr<const ListedDownloadsSource> m_source;
    bool m_refreshPosted = false;
    bool m_readingAside = false;
    bool m_refreshAgain = false;
    DownloadRecords m_read;
    std::optional<quint64> m_revision;
    QList<DownloadStatusRow> m_rows;
};

} // namespace korvel
