#pragma once

#include "features/download_list/domain/shared_record.h"
#include "features/downloads/domain/entities/download_entity.h"

#include <QHash>

namespace korvel {

// The download records a list handed out at its last assembly, by id. An
// unchanged download gets the record it had, so the next comparison with
// the shown items ends at the pointer and the record is neither copied nor
// freed again.
class DownloadRecordCache final {
public:
    SharedRecord<DownloadEntity> share(const DownloadEntity& download);
    // Ends an assembly: records not handed out during it are let go.
    void sweep();

private:
    QHash<qint64, SharedRecord<DownloadEntity>> m_previous;
    QHash<qint64, SharedRecord<DownloadEntity>> m_current;
};

} // namespace korvel
