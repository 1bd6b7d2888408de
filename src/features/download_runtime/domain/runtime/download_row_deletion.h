#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <variant>

namespace korvel {

// Deletes a download's row and leaves its file on disk, as the user's
// delete without the file does.
class DownloadRowDeletion {
public:
    virtual ~DownloadRowDeletion() = default;
    virtual QCoro::Task<Result<std::monostate>> deleteRow(qint64 id) = 0;
};

} // namespace korvel
