#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_runtime/domain/runtime/user_text.h"

namespace korvel {

// The list of downloads the queue works for, and where it tells the user why
// a start did not happen.
class DownloadQueueView {
public:
    virtual ~DownloadQueueView() = default;
    // Every row in list order.
    virtual const DownloadRecords& rows() const = 0;
    virtual void showError(UserText text) = 0;
};

} // namespace korvel
