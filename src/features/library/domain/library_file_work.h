#pragma once

#include "core/errors/result.h"
#include "features/library/domain/library_media.h"

#include <QCoroTask>
#include <QList>
#include <optional>
#include <variant>

namespace korvel {

// The work on library files the explorer starts: moves of media between
// collections and the reconcile of the database with the folders on disk.
class LibraryFileWork {
public:
    virtual ~LibraryFileWork() = default;
    // None is the Library Root itself (Unsorted).
    virtual QCoro::Task<Result<std::monostate>> moveMedia(std::optional<QString> targetCollectionId,
                                                         QList<LibraryMediaItem> items, QString root) = 0;
    virtual QCoro::Task<> reconcile(QString root) = 0;
};

} // namespace korvel
