#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QList>
#include <variant>

namespace korvel {

// What slot admission needs of the downloads repository: list every row and
// write one row's status. Failures come back as failure results.
class DownloadRows {
public:
    virtual ~DownloadRows() = default;
    virtual QCoro::Task<Result<QList<DownloadEntity>>> getAllDownloads() = 0;
    virtual QCoro::Task<Result<std::monostate>> updateDownloadStatus(qint64 id, DownloadStatus status,
                                                                     std::optional<QString> errorMessage = {}) = 0;
};

} // namespace korvel
