#pragma once

#include "features/library/domain/library_collection.h"
#include "features/library/domain/playback_file_use.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class AppDatabase;
class LibrarySync;

// The collection changes that move or remove a folder: each database step
// is a short job of its own and every disk step runs on a pool thread, with
// the journal row written before the disk changes and deleted after the
// commit. They throw what fails.
namespace LibraryCollectionChanges {
QCoro::Task<LibraryCollection> rename(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync,
                                      QString collectionId, QString root,
                                      QString newName, PlaybackFileUseNow playback);
QCoro::Task<LibraryCollection> move(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync,
                                    QString collectionId, QString root,
                                    std::optional<QString> newParentId, std::optional<qint64> siblingPosition,
                                    PlaybackFileUseNow playback);
QCoro::Task<> deleteEmpty(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync, QString collectionId,
                          QString root);
QCoro::Task<> recreateFolder(std::shared_ptr<AppDatabase> db, QString collectionId, QString root);
QCoro::Task<bool> isFolderAvailable(std::shared_ptr<AppDatabase> db, QString collectionId, QString root);
} // namespace LibraryCollectionChanges

} // namespace korvel
