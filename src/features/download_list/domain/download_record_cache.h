#pragma once

#include "features/download_list/domain/shared_record.h"
#include "features/downloads/domain/entities/download_entity.h"

#include <QHash>
#include <deque>
#include <optional>
#include <unordered_map>

namespace korvel {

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

    // The entry stays where it is until the next `sweep`.
    const Entry& share(const DownloadEntity& download);
    // Ends an assembly: records not handed out during it are let go.
    void sweep();
    // The single row identity of a download handed out at the last assembly.
    std::optional<QString> identityOf(qint64 id) const;

private:
    // Node based, so an entry handed out stays put while others are added.
    using Entries = std::unordered_map<qint64, Entry>;
    Entries m_previous;
    Entries m_current;
    std::deque<Entry> m_conflicts;
};

} // namespace korvel
