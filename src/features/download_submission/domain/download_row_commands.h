#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

struct NewDownload;

// The download rows a start writes beside the queue's own: failure rows,
// half-done starts taken back, metadata filled in later.
class DownloadRowCommands {
public:
    virtual ~DownloadRowCommands() = default;

    virtual QCoro::Task<Result<DownloadEntity>> create(NewDownload row) = 0;
    virtual QCoro::Task<void> remove(qint64 id) = 0;
    // Stops a download and removes what it wrote.
    virtual QCoro::Task<void> cancel(qint64 id) = 0;
    // Deletes a row with its file and its history entry.
    virtual QCoro::Task<void> purge(qint64 id) = 0;
    // Fills the title, thumbnail and uploader given (the others stay).
    virtual QCoro::Task<void> enrichMetadata(qint64 id, std::optional<QString> title,
                                             std::optional<QString> thumbnail, std::optional<QString> uploader) = 0;
};

} // namespace korvel
