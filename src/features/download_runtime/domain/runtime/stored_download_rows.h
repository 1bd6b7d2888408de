#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

// A download's row read whole from the database: the list's record holds
// its long texts cut (listed_download.h); the detail view and the export
// read them whole.
class StoredDownloadRows {
public:
    virtual ~StoredDownloadRows() = default;
    // None once the row is gone or could not be read.
    virtual QCoro::Task<std::optional<DownloadEntity>> wholeRow(qint64 id) = 0;
};

} // namespace korvel
