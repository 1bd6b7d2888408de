#pragma once

#include "features/download_list/domain/shared_record.h"
#include "features/downloads/domain/entities/download_entity.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <optional>
#include <unordered_map>

namespace korvel {

// The revision of the downloads state that records come from, with the
// downloads it added or changed since the revision before.
struct DownloadRecordRevision {
    quint64 number = 0;
    QSet<qint64> changedIds;
};

// The download records a list handed out at its last assembly, by id, with
// what the list derives from each record alone. An unchanged download gets
// the record it had, so the next comparison with the shown items ends at the
// pointer, and keeps its group keys and identity instead of working them out
// again. A changed download is derived afresh.
class DownloadRecordCache final {
public:
    struct Entry {
        SharedRecord<DownloadEntity> record;
        std::optional<QString> tiktokPost;
        std::optional<QString> sourceGroup;
        bool galleryImage = false;
        QString identity; // of the download's single row
    };

    // Starts an assembly of records of `revision`; none when their revision
    // is unknown, and every record is compared with the one kept.
    void begin(std::optional<DownloadRecordRevision> revision);
    // The entry stays where it is until the next `sweep`.
    const Entry& share(const DownloadEntity& download);
    // Ends an assembly: records not handed out during it are let go.
    void sweep();
    // The single row identity of a download handed out at the last assembly.
    std::optional<QString> identityOf(qint64 id) const;
    // The downloads of one group, of records handed out during this
    // assembly: a group whose members all kept their records since the last
    // assembly gets the list it had, so copying and comparing it cost a pointer.
    QList<DownloadEntity> groupMembers(const QString& group, const QList<SharedRecord<DownloadEntity>>& records);

private:
    // Node based, so an entry handed out stays put while others are added.
    using Entries = std::unordered_map<qint64, Entry>;
    // Whether the kept record of `id` is the one the assembly is given,
    // known from the revisions without comparing the records.
    bool keptIsCurrent(qint64 id) const;

    Entries m_previous;
    Entries m_current;
    struct Group {
        QList<SharedRecord<DownloadEntity>> records;
        QList<DownloadEntity> members;
    };
    QHash<QString, Group> m_previousGroups;
    QHash<QString, Group> m_currentGroups;
    std::optional<quint64> m_previousRevision;
    std::optional<DownloadRecordRevision> m_revision;
    std::deque<Entry> m_conflicts;
};

} // namespace korvel
