#pragma once

#include "features/library/data/library_sync.h"
#include "features/library/domain/library_recovery_report.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class AppDatabase;

// Completes or forgets the library changes a crash left in the journal,
// from what the disk and the database show. It moves no file and renames
// no folder; it only makes a created collection's missing folder, removes
// an unused provisional collection's empty one, and of a media move cut
// short removes its working folder and, once the copy is in place, the source.
class LibraryFileOperationRecoveryService final {
public:
    explicit LibraryFileOperationRecoveryService(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<LibrarySync> sync = systemLibrarySync());

    // Never fails for one row: a row it cannot decide stays, counted unresolved.
    QCoro::Task<LibraryRecoveryReport> recover(QString root) const;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<LibrarySync> m_sync;
};

} // namespace korvel
