#pragma once

#include "features/library/data/library_sync.h"
#include "features/library/domain/library_media.h"
#include "features/library/domain/library_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class AppDatabase;
class LibraryWorkQueue;
class PlaybackFileUse;

// Moves library media into a collection (none: the Library Root). Items of
// a download go through the repository's journaled move; files without one
// are moved here, journaled too: renamed on one file system, else copied
// through a part file, published under a free name, recorded, and only then
// is the source deleted. A kill at any point leaves the move finished or
// undone by the start-up recovery, with one file.
class LibraryMediaMoveService final {
public:
    LibraryMediaMoveService(std::shared_ptr<AppDatabase> database, std::shared_ptr<LibraryRepository> repository,
                            std::shared_ptr<LibraryWorkQueue> queue, std::shared_ptr<const PlaybackFileUse> playback,
                            std::shared_ptr<LibrarySync> sync = systemLibrarySync());

    // Items are moved one after the other; a failure leaves the ones before
    // it moved and the ones after it untouched.
    QCoro::Task<Result<LibraryRepository::Done>> move(std::optional<QString> targetCollectionId,
                                                       QList<LibraryMediaItem> items, QString root);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<LibraryRepository> m_repository;
    std::shared_ptr<LibraryWorkQueue> m_queue;
    std::shared_ptr<const PlaybackFileUse> m_playback;
    std::shared_ptr<LibrarySync> m_sync;
};

namespace LibraryMediaMove {
inline const QString moveFolderPrefix = QStringLiteral(".dunvale-library-move-");
// The working folder of one move, inside its destination folder.
QString moveFolder(const QString& destination, const QString& operationId);
QString partFile(const QString& moveFolder);
// Names tried for a published file: the name itself, then "stem (1).ext"
// up to "stem (9999).ext".
inline constexpr int kNameAttempts = 10000;
QString candidateName(const QString& name, int attempt);
} // namespace LibraryMediaMove

} // namespace korvel
